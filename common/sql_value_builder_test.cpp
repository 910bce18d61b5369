/*
 * Compares the builder's clauses with exact expected strings, so column order, commas, blanks and
 * quoting are all fixed here. The tests cover the choice between insert and update, escaping, the
 * changed-columns clause and the parsing of assignment text. A table of member function pointers
 * then runs the table operations on an empty row and checks the shape of each column list. No
 * database is involved: the tests look only at the text produced.
 */
#include "common/sql_value_builder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vz {
namespace {

// Builds a row from name and value pairs. A column not named here stays absent, which the builder
// writes as ''.
Row RowOf(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  Row row;
  for (const auto& [name, value] : values) row.Set(name, value);
  return row;
}

// IDs of 0, below 0, empty or absent all mean a new record; 1 and 12 mean a stored one.
TEST(SqlValueBuilderTest, IdChoosesInsertOrUpdate) {
  struct Case {
    const char* id;  // nullptr: the row has no ID
    const char* expected;
  };
  const Case cases[] = {
      {"0", "(MC,BZ) values ('a','')"},
      {"", "(MC,BZ) values ('a','')"},
      {nullptr, "(MC,BZ) values ('a','')"},
      {"-2", "(MC,BZ) values ('a','')"},
      {"1", "MC = 'a',BZ = ''"},
      {"12", "MC = 'a',BZ = ''"},
  };
  const SqlValueBuilder builder;
  for (const Case& c : cases) {
    // BZ is left unset in every case, so each expected clause also shows that an absent column is
    // still written, as ''.
    Row row = RowOf({{"MC", "a"}});
    // A null id leaves the field out altogether, which is a different case from setting it to an
    // empty string.
    if (c.id != nullptr) row.Set("ID", c.id);
    EXPECT_EQ(builder.BuildClause(row, {"MC", "BZ"}), c.expected) << "ID " << (c.id ? c.id : "absent");
  }
}

TEST(SqlValueBuilderTest, RowValuesAreEscapedExactlyOnce) {
  const SqlValueBuilder builder;
  Row row = RowOf({{"MC", "O'Brien \"A\""}, {"BZ", "c:\\qvpic\\"}});
  EXPECT_EQ(builder.BuildClause(row, {"MC", "BZ"}),
            "(MC,BZ) values ('O\\'Brien \\\"A\\\"','c:\\\\qvpic\\\\')");
  // The same row with an ID goes through the update form, which must escape in the same way.
  row.Set("ID", "7");
  EXPECT_EQ(builder.BuildClause(row, {"MC", "BZ"}), "MC = 'O\\'Brien \\\"A\\\"',BZ = 'c:\\\\qvpic\\\\'");
}

// With no columns the insert form keeps its brackets and the update form is empty.
TEST(SqlValueBuilderTest, EmptyColumnListGivesEmptyClauses) {
  const SqlValueBuilder builder;
  EXPECT_EQ(builder.BuildClause(Row(), {}), "() values ()");
  EXPECT_EQ(builder.BuildClause(RowOf({{"ID", "3"}}), {}), "");
}

TEST(SqlValueBuilderTest, ChangedClauseAssignsOnlyTheListedColumnsThatDiffer) {
  const SqlValueBuilder builder;
  // The record as first read; each call below compares another row against it.
  const Row shown = RowOf({{"MC", "a"}, {"BZ", "b"}, {"JE", "1"}});
  // The row's ID plays no part: a row without one still gives assignments.
  EXPECT_EQ(builder.BuildChangedClause(RowOf({{"MC", "a"}, {"BZ", "O'B"}, {"JE", "2"}}), shown, {"MC", "BZ"}),
            "BZ = 'O\\'B'")
      << "JE differs but is not listed";
  // ID 0 would select the insert form in BuildClause, yet assignments are expected here. MC was
  // emptied and JE is absent, which reads as empty against the shown "1", so both are written as
  // ''; BZ is equal and left out.
  EXPECT_EQ(
      builder.BuildChangedClause(RowOf({{"ID", "0"}, {"MC", ""}, {"BZ", "b"}}), shown, {"MC", "BZ", "JE"}),
      "MC = '',JE = ''");
  // XS is in neither row, so both sides read the same and it does not count as a change.
  EXPECT_EQ(builder.BuildChangedClause(shown, shown, {"MC", "BZ", "JE", "XS"}), "");
}

TEST(SqlValueBuilderTest, AssignmentTextBecomesInsertClause) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // In the expected strings the quoted values keep their quotes and escapes, while unquoted ones
  // such as KID=1 stay bare. The pairs mix both kinds in either order, because the comma after a
  // value is consumed at a different point for each kind.
  const Case cases[] = {
      {"MC='分类', FXMBH='5', PX='2'", "(MC,FXMBH,PX) values ('分类','5','2')"},
      {"KID=1,MC='x'", "(KID,MC) values (1,'x')"},
      {"MC='x', KID=1", "(MC,KID) values ('x',1)"},
      // A quoted value holds commas and "=" signs.
      {"MC='a,b=c', BZ='d'", "(MC,BZ) values ('a,b=c','d')"},
      // An unquoted value runs from right after "=" (blanks kept) to the next comma.
      {"KID= 1 ,PX=2", "(KID,PX) values ( 1 ,2)"},
      // An escaped quote stays inside the value, escapes kept.
      {"MC='O\\'Brien', PX='2'", "(MC,PX) values ('O\\'Brien','2')"},
      // An escaped backslash before the closing quote still ends the value.
      {"LJ='c:\\\\qvpic\\\\', PX='2'", "(LJ,PX) values ('c:\\\\qvpic\\\\','2')"},
      // A value without a closing quote runs to the end of the text.
      {"MC='open, PX=2", "(MC) values ('open, PX=2')"},
      {"no assignment here", "() values ()"},
      {"", "() values ()"},
  };
  const SqlValueBuilder builder;
  for (const Case& c : cases) EXPECT_EQ(builder.BuildInsertFromAssignments(c.text), c.expected) << c.text;
}

// Each table operation writes its table's column list: the count, the first and the last column.
TEST(SqlValueBuilderTest, TableOperationsWriteTheirColumnLists) {
  // The operation's name serves only the failure messages; build is the member function that is
  // called.
  struct Case {
    const char* operation;
    std::string (SqlValueBuilder::*build)(const Row&) const;
    std::size_t count;
    const char* first;
    const char* last;
  };
  // A column added to or removed from a list changes its count here, and one added at either end
  // also changes the first or last name. A swap in the middle passes this test.
  const Case cases[] = {
      {"BuildKhlbsjClause", &SqlValueBuilder::BuildKhlbsjClause, 5, "MC", "PX"},
      {"BuildKhsjClause", &SqlValueBuilder::BuildKhsjClause, 33, "BH", "WLBZ"},
      {"BuildDqppClause", &SqlValueBuilder::BuildDqppClause, 7, "BH", "BZ"},
      {"BuildDqlbClause", &SqlValueBuilder::BuildDqlbClause, 6, "BH", "DQCS"},
      {"BuildDqxhClause", &SqlValueBuilder::BuildDqxhClause, 16, "BH", "BZ"},
      {"BuildCgDjfyglClause", &SqlValueBuilder::BuildCgDjfyglClause, 11, "DJID", "FYLX"},
      {"BuildDjfyglClause", &SqlValueBuilder::BuildDjfyglClause, 11, "DJID", "FYLX"},
      {"BuildCgSfkmxClause", &SqlValueBuilder::BuildCgSfkmxClause, 10, "DWID", "KID"},
      {"BuildSfkmxClause", &SqlValueBuilder::BuildSfkmxClause, 13, "DWID", "ZHID"},
      {"BuildCzjlClause", &SqlValueBuilder::BuildCzjlClause, 5, "BH", "DJID"},
      {"BuildDxsjClause", &SqlValueBuilder::BuildDxsjClause, 12, "HM", "S2"},
      {"BuildDylbClause", &SqlValueBuilder::BuildDylbClause, 8, "MC", "BZ"},
      {"BuildFwxmClause", &SqlValueBuilder::BuildFwxmClause, 8, "BH", "XS"},
      {"BuildJcxxClause", &SqlValueBuilder::BuildJcxxClause, 5, "BM", "LBBM"},
      {"BuildKfsjClause", &SqlValueBuilder::BuildKfsjClause, 11, "BH", "SXYGID"},
      {"BuildKjkmClause", &SqlValueBuilder::BuildKjkmClause, 11, "BH", "XS"},
      {"BuildPartnerFlagClause", &SqlValueBuilder::BuildPartnerFlagClause, 3, "BH", "WLBZ"},
      {"BuildKhlxClause", &SqlValueBuilder::BuildKhlxClause, 11, "RQ", "TXSZ"},
      {"BuildMdxxClause", &SqlValueBuilder::BuildMdxxClause, 6, "BH", "XS"},
      {"BuildGzmxClause", &SqlValueBuilder::BuildGzmxClause, 16, "DJID", "KQKK"},
      {"BuildHfmxClause", &SqlValueBuilder::BuildHfmxClause, 3, "DJID", "RQ"},
      {"BuildKctzClause", &SqlValueBuilder::BuildKctzClause, 20, "BH", "SHRQ"},
      {"BuildKctzmxClause", &SqlValueBuilder::BuildKctzmxClause, 13, "DJID", "MDID"},
      {"BuildKqdkClause", &SqlValueBuilder::BuildKqdkClause, 8, "YGID", "S2"},
      {"BuildKqszClause", &SqlValueBuilder::BuildKqszClause, 5, "MC", "LX"},
      {"BuildLdrzClause", &SqlValueBuilder::BuildLdrzClause, 10, "LDHM", "S2"},
      {"BuildPicClause", &SqlValueBuilder::BuildPicClause, 5, "MC", "S1"},
      {"BuildPjlbsjClause", &SqlValueBuilder::BuildPjlbsjClause, 5, "MC", "PX"},
      {"BuildPjsjClause", &SqlValueBuilder::BuildPjsjClause, 30, "BH", "HW"},
      {"BuildQcClause", &SqlValueBuilder::BuildQcClause, 14, "DJID", "MDID"},
      {"BuildTcgsClause", &SqlValueBuilder::BuildTcgsClause, 5, "BH", "S2"},
      {"BuildTctxClause", &SqlValueBuilder::BuildTctxClause, 11, "BH", "S1"},
      {"BuildWxfwxmClause", &SqlValueBuilder::BuildWxfwxmClause, 6, "DJID", "BZ"},
      {"BuildWxxmClause", &SqlValueBuilder::BuildWxxmClause, 7, "BH", "APP"},
      {"BuildWxygClause", &SqlValueBuilder::BuildWxygClause, 11, "DJID", "I2"},
      {"BuildWxmxClause", &SqlValueBuilder::BuildWxmxClause, 35, "DJID", "TYDID"},
      {"BuildYgsjClause", &SqlValueBuilder::BuildYgsjClause, 34, "BH", "SPYM"},
      {"BuildYzmxClause", &SqlValueBuilder::BuildYzmxClause, 10, "GH", "NY"},
      {"BuildHfxxClause", &SqlValueBuilder::BuildHfxxClause, 8, "isgroup", "BZ"},
      {"BuildXxClause", &SqlValueBuilder::BuildXxClause, 9, "BH", "XS"},
      {"BuildTsClause", &SqlValueBuilder::BuildTsClause, 25, "BH", "S1"},
      {"BuildYgjlcfClause", &SqlValueBuilder::BuildYgjlcfClause, 7, "DJID", "WXID"},
      {"BuildZdylmClause", &SqlValueBuilder::BuildZdylmClause, 12, "KID", "FZ"},
      {"BuildZtkClause", &SqlValueBuilder::BuildZtkClause, 9, "MC", "I1"},
      {"BuildWxzlClause", &SqlValueBuilder::BuildWxzlClause, 9, "BH", "S2"},
      {"BuildWxsjClause", &SqlValueBuilder::BuildWxsjClause, 126, "BH", "S1"},
      {"BuildPjkcClause", &SqlValueBuilder::BuildPjkcClause, 8, "PJID", "Total"},
      {"BuildDygxbClause", &SqlValueBuilder::BuildDygxbClause, 9, "DJID", "S2"},
      {"BuildSysinfoClause", &SqlValueBuilder::BuildSysinfoClause, 4, "BH", "XS"},
  };
  const SqlValueBuilder builder;
  for (const Case& c : cases) {
    // The empty row has no ID, so every operation returns its insert form with '' for each column.
    const std::string clause = (builder.*c.build)(Row());
    const std::size_t split = clause.find(") values (");
    // Stops the test at once, since the cuts below make no sense without the separator.
    ASSERT_NE(split, std::string::npos) << c.operation;
    const std::string names = clause.substr(1, split - 1);
    // The separator ") values (" is 10 characters long, and one more is taken off for the closing
    // bracket. In "(MC,BZ) values ('','')" split is 6 and the size 22, so the values start at 16
    // and run for 5 characters.
    const std::string values = clause.substr(split + 10, clause.size() - split - 11);
    std::vector<std::string> columns;
    // The name is added before the check for the end, so the last one is not lost. With no comma
    // left the length passed to substr is huge, and substr cuts it at the end of the string.
    for (std::size_t from = 0;;) {
      const std::size_t comma = names.find(',', from);
      columns.push_back(names.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    EXPECT_EQ(columns.size(), c.count) << c.operation;
    EXPECT_EQ(columns.front(), c.first) << c.operation;
    EXPECT_EQ(columns.back(), c.last) << c.operation;
    // Starts with one value and adds count - 1 more, so a count of 3 gives '','',''. Equality
    // proves that there are as many values as names.
    std::string empty_values = "''";
    for (std::size_t i = 1; i < c.count; ++i) empty_values += ",''";
    EXPECT_EQ(values, empty_values) << c.operation;
  }
}

// The stock-take tables are written as Rows: a column the table lacks would fail every insert.
TEST(SqlValueBuilderTest, ABuildersColumnsAreTheOnesItsClauseWrites) {
  const SqlValueBuilder builder;
  EXPECT_EQ(builder.ClauseColumns(&SqlValueBuilder::BuildKjkmClause),
            (std::vector<std::string>{"BH", "MC", "XMBH", "FXMBH", "FX", "PX", "YE", "QC", "BZ", "XT", "XS"}));
  // The head update leaves out the columns others own.
  const std::vector<std::string> head = builder.ClauseColumns(&SqlValueBuilder::BuildWxsjHeadUpdateClause);
  // The full list has 126 columns, so the head update must have 124.
  EXPECT_EQ(head.size() + 2, builder.ClauseColumns(&SqlValueBuilder::BuildWxsjClause).size());
  // The count alone does not tell which columns are gone; this confirms that DYCS is one of them.
  EXPECT_EQ(std::count(head.begin(), head.end(), "DYCS"), 0);
}

// Spells out both lists in full, so unlike the count check this one also catches a renamed or
// moved column in the middle.
TEST(SqlValueBuilderTest, StockTakeListsNameTheTablesColumns) {
  const SqlValueBuilder builder;
  const std::string head = builder.BuildKctzClause(Row());
  // The cut falls before the closing bracket, so the expected text opens with a bracket that it
  // does not close.
  EXPECT_EQ(head.substr(0, head.find(") values")),
            "(BH,RQ,DWID,YGID,ZHID,KFID,HJJE,BCJS,YE,JSFS,BZ,SH,ZDYGID,MDID,PJID,SL,ZDYG,ZDRQ,SHYG,SHRQ");
  const std::string line = builder.BuildKctzmxClause(Row());
  EXPECT_EQ(line.substr(0, line.find(") values")), "(DJID,BH,YGID,RQ,DWID,ZHID,PJID,JE,SL,DJ,KFID,ZDYGID,MDID");
}

// Follows a stored row through a table operation: the ID selects the update form but is not
// assigned itself, BH keeps its leading zero as text, and the unset MC and XS are written as ''.
TEST(SqlValueBuilderTest, TableOperationWritesUpdateClauseForSavedRow) {
  const SqlValueBuilder builder;
  const Row row = RowOf({{"ID", "5"}, {"BH", "0101"}, {"SZ", "it's"}});
  EXPECT_EQ(builder.BuildSysinfoClause(row), "BH = '0101',MC = '',SZ = 'it\\'s',XS = ''");
}

}  // namespace
}  // namespace vz
