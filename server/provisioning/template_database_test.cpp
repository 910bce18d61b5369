#include "server/provisioning/template_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <pugixml.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "server/provisioning/reference_test_lists.h"
#include "server/provisioning/template_print_forms.h"
#include "server/provisioning/testing/new_company.h"

namespace vz {
namespace {

using testing_support::NewCompanyTest;
using testing_support::Rows;
using testing_support::SelectRows;
using testing_support::Server;
using testing_support::TempFolder;
using testing_support::Value;

using Cells = std::vector<std::string>;

std::string Trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// "| a | b\|c |" -> {"a", "b|c"}
Cells TableCells(const std::string& line) {
  Cells cells;
  std::string cell;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(Trimmed(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

std::vector<std::string> Entries(std::string_view list) {
  std::string joined;
  for (const auto& line : Lines(list)) joined += (joined.empty() ? "" : " ") + line;
  if (!joined.empty() && joined.back() == '.') joined.pop_back();
  std::vector<std::string> entries;
  for (std::size_t start = 0; start <= joined.size();) {
    const std::size_t end = joined.find("; ", start);
    entries.push_back(joined.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return entries;
}

// "name (hint (x))" -> {"name", "hint (x)"}; no trailing parenthesis -> {"name", ""}.
std::pair<std::string, std::string> SplitParenthesised(const std::string& text) {
  if (text.empty() || text.back() != ')') return {text, ""};
  int depth = 0;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) {
      if (i == 0 || text[i - 1] != ' ') break;
      return {text.substr(0, i - 1), text.substr(i + 1, text.size() - i - 2)};
    }
  }
  return {text, ""};
}

Cells CellTexts(const std::vector<std::optional<std::string>>& row) {
  Cells texts;
  for (const auto& value : row) texts.push_back(value.value_or("(NULL)"));
  return texts;
}

std::vector<Cells> TextRows(MysqlConnection& db, const std::string& sql) {
  std::vector<Cells> rows;
  for (const auto& row : SelectRows(db, sql)) rows.push_back(CellTexts(row));
  return rows;
}

using FixedDataTest = NewCompanyTest;

TEST_F(FixedDataTest, TablesKeepTheTemplateIds) {
  const std::pair<std::string, std::vector<int>> ranges[] = {
      {"klb", {1, 42}}, {"kjkm", {1, 284}}, {"zdylm", {1, 328}}, {"cd", {1, 53}}, {"dylb", {1, 13, 16, 25}}};
  for (const auto& [table, bounds] : ranges) {
    Cells expected;
    for (std::size_t i = 0; i < bounds.size(); i += 2) {
      for (int id = bounds[i]; id <= bounds[i + 1]; ++id) expected.push_back(std::to_string(id));
    }
    Cells ids;
    for (const auto& row : TextRows(db_, "select ID from " + table + " order by ID")) ids.push_back(row[0]);
    EXPECT_EQ(ids, expected) << table;
  }
}

TEST_F(FixedDataTest, DocumentKindsWithTheirOptions) {
  std::map<std::string, std::string> options;
  for (const auto& line : Lines(reference_lists::kDocumentKindOptions)) {
    const auto colon = line.find(": ");
    std::string value = line.substr(colon + 2);
    value = value == "(empty)" ? "" : value.substr(1, value.size() - 2);
    options[line.substr(2, colon - 2)] = value;
  }
  const auto rows = TextRows(
      db_, "select ID, MC, KMC, DM, BMFS, FGF, CD, XS, FX, XT, PX, NO, RQ, SHWL from klb order by ID");
  const auto expected = Lines(reference_lists::kDocumentKinds);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Cells want = TableCells(expected[i]);
    want.push_back(options[want[0]]);
    EXPECT_EQ(rows[i], want);
  }
  // Row 42 holds NULL in CD, XS and RQ of the template: they arrive as empty texts.
  EXPECT_EQ(
      Value(db_, "select count(*) from klb where CD is null or XS is null or RQ is null or SHWL is null"),
      "0");
}

TEST_F(FixedDataTest, ChartOfAccountsFollowsItsCodes) {
  const auto entries = Entries(reference_lists::kAccounts);
  ASSERT_EQ(entries.size(), 284u);
  std::map<std::string, int> id_of_code;
  std::map<int, int> children_seen;
  std::map<std::string, int> accounts_by_level;
  const auto rows =
      TextRows(db_, "select ID, BH, MC, FX, XMBH, FXMBH, PX, YE, QC, BZ, XT, XS from kjkm order by ID");
  ASSERT_EQ(rows.size(), 284u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::istringstream in(entries[i]);
    std::string id, code, name, side;
    in >> id >> code >> name >> side;
    const int number = std::stoi(id);
    id_of_code[code] = number;
    const int parent = code.size() == 4 ? 0 : id_of_code.at(code.substr(0, code.size() - 3));
    ++accounts_by_level[std::to_string(code.size())];
    int order = ++children_seen[parent] + (parent == 0 ? 1 : 0);
    if (parent == 104 && order > 1) order += 9;  // 应交税费: 1, then 11 to 21
    if (number == 284) order = 284;
    const Cells want = {id,
                        code,
                        name,
                        side + "方",
                        id,
                        std::to_string(parent),
                        std::to_string(order),
                        "0",
                        "",
                        "",
                        number == 284 ? "" : "1",
                        ""};
    EXPECT_EQ(rows[i], want);
  }
  EXPECT_EQ(accounts_by_level, (std::map<std::string, int>{{"4", 163}, {"7", 112}, {"10", 9}}));
  const std::map<std::string, std::string> named = {
      {"19", "应收账款"},  {"101", "应付账款"}, {"39", "库存商品"}, {"212", "维修收入"},
      {"213", "销售收入"}, {"228", "维修成本"}, {"231", "优惠"},    {"257", "工资"}};
  for (const auto& [id, name] : named) EXPECT_EQ(Value(db_, "select MC from kjkm where ID=" + id), name);
}

TEST_F(FixedDataTest, ColumnSettingsOfEveryGroup) {
  std::vector<Cells> expected;
  for (const auto& line : Lines(reference_lists::kColumnSettings)) {
    const auto colon = line.find(": ");
    const std::string kid = line.substr(0, colon);
    for (const auto& entry : Entries(line.substr(colon + 2))) {
      std::istringstream in(entry);
      std::string id, column;
      in >> id >> column;
      std::string rest;
      std::getline(in, rest);
      auto [caption, set_caption] = SplitParenthesised(Trimmed(rest));
      if (caption.empty()) caption = column;  // a row listed without a caption is captioned by its column
      expected.push_back({id, kid, column, caption, set_caption.empty() ? caption : set_caption});
    }
  }
  std::sort(expected.begin(), expected.end(),
            [](const Cells& a, const Cells& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
  const auto rows = TextRows(db_, "select ID, KID, LM, YMC, SZMC from zdylm order by ID");
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i]);

  for (const auto& line : Lines(reference_lists::kLineAndPriceColumns)) {
    const Cells c = TableCells(line);
    EXPECT_EQ(
        TextRows(db_, "select ID, KID, LM, YMC, LK, XS, LPZXS, DYXS, PX, XT, FZ, XSBJ from zdylm where ID=" +
                          c[0]),
        (std::vector<Cells>{{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], ""}}));
  }
  std::map<std::string, int> widths;
  for (const auto& row : TextRows(db_, "select LK from zdylm")) ++widths[row[0]];
  EXPECT_EQ(widths["80"], 199);
  EXPECT_EQ(widths[""], 115);
  for (const auto& [width, count] : widths) {
    EXPECT_TRUE(
        std::set<std::string>({"80", "", "140", "100", "90", "50", "40", "180", "120", "0"}).count(width))
        << width;
  }
  EXPECT_EQ(TextRows(db_, "select KID, LM, YMC, SZMC from zdylm where ID=79"),
            (std::vector<Cells>{{"", "0", "0", "0"}}));
}

TEST_F(FixedDataTest, MenuDefinitions) {
  const auto entries = Entries(reference_lists::kMenus);
  const auto rows = TextRows(db_, "select ID, CDSZ, MC, RDTS, MXXS, CZ, FCDSZ, FQXSZ from cd order by ID");
  ASSERT_EQ(rows.size(), entries.size());
  const std::set<std::string> flag_sets = {"1,0,0,0,0,0,0,0", "1,1,1,1,1,1,1,1", "1,1,1,1,1,1,0,0",
                                           "1,0,0,1,0,0,0,0"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::istringstream in(entries[i]);
    std::string id, code, rest;
    in >> id >> code;
    std::getline(in, rest);
    const auto [name, hint] = SplitParenthesised(Trimmed(rest));
    const Cells& row = rows[i];
    EXPECT_EQ(Cells(row.begin(), row.begin() + 4), (Cells{id, code, name, hint.empty() ? name : hint}));
    const bool group_or_delete = id == "1" || id == "2" || id == "51";
    EXPECT_EQ(row[4], group_or_delete ? "0" : "1") << "MXXS of " << id;
    if (id == "1" || id == "51") {
      EXPECT_EQ(row[5], "") << "CZ of " << id;
    } else {
      EXPECT_TRUE(flag_sets.count(row[5])) << "CZ of " << id << ": " << row[5];
    }
    EXPECT_TRUE(std::set<std::string>({"0", "1", "2", "3", "4"}).count(row[6])) << "FCDSZ of " << id;
    EXPECT_TRUE(std::set<std::string>({"1", "2", "3", "5"}).count(row[7])) << "FQXSZ of " << id;
  }
}

// The title cell of a print template ("a2 fb"), or "" when the text is no such template.
std::string PrintTemplateTitle(const std::string& xml) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8)) return {};
  return document.select_node("/root/table/body/tr/td[@class='a2 fb ']").node().text().as_string();
}

TEST_F(FixedDataTest, PrintTemplateRowsReceiveTheirTemplates) {
  const auto rows =
      TextRows(db_, "select ID, MC, KID, LBBM, WJM, HLX, XT, FKID, BBWB, BZ from dylb order by ID");
  const auto expected = Lines(reference_lists::kPrintTemplateRows);
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Cells want = TableCells(expected[i]);
    if (want[5] == "(two double-quote characters)") want[5] = "\"\"";
    const std::string title = want[9];
    want.resize(8);
    EXPECT_EQ(Cells(rows[i].begin(), rows[i].begin() + 8), want);
    EXPECT_EQ(PrintTemplateTitle(rows[i][8]), title) << "BBWB of " << want[0];
    // The report-file bytes are not part of our data: every BZ stays empty.
    EXPECT_EQ(rows[i][9], "(NULL)") << "BZ of " << want[0];
  }
  // Single quotes of the templates were escaped on the way in and are stored as they are.
  EXPECT_NE(
      Value(db_, "select BBWB from dylb where MC='批量派工单'").find("pagesetup=\"{paper:'2',papername:''"),
      std::string::npos);
}

TEST_F(FixedDataTest, TemplateFileStaysInTheProgramFolder) {
  std::ifstream in(program_folder() / kTemplateFileName, std::ios::binary);
  ASSERT_TRUE(in);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, TemplateDatabaseBytes());
}

// The copy's failures, on a scratch database without the company tables.
class FixedDataFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem();
    ASSERT_TRUE(root_.Execute("create database " + name_ + " default character set gbk")) << root_.error();
    ASSERT_TRUE(root_.Execute("use " + name_)) << root_.error();
    ASSERT_TRUE(
        root_.Execute("create table ztk (ID int auto_increment primary key, MC varchar(100) default '')"))
        << root_.error();
  }
  void TearDown() override { (void)root_.Execute("drop database if exists " + name_); }

  // An SQLite file made by `sql`, as bytes.
  std::string SqliteBytes(const std::string& sql) {
    const auto file = folder_.path() / "made.sqlite";
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  MysqlConnection root_;
  std::string name_ = TestDatabaseServer::UniqueName("fixed_data");
  TempFolder folder_{"fixed_data"};
};

TEST_F(FixedDataFailureTest, EachFailureAnswersItsReason) {
  std::ofstream(folder_.path() / "a_file") << "x";
  struct Case {
    const char* name;
    std::filesystem::path program_folder;
    std::string bytes;
    std::string last_error;  // start of it
    std::string message;
  };
  const Case cases[] = {
      {"file can't be written", folder_.path() / "a_file", "", "没有找到恢复固定数据文件！", ""},
      {"no SQLite database", folder_.path(), std::string(4096, 'x'), "", "模板文件连接失败！"},
      {"no table", folder_.path(), "", "", "没有找到固定表"},
      {"no such MySQL table", folder_.path(), SqliteBytes("create table nosuch (ID INTEGER PRIMARY KEY);"),
       "nosuch|Table '" + name_ + ".nosuch' doesn't exist", ""},
      {"name that is no identifier", folder_.path(),
       SqliteBytes("create table \"z k\" (ID INTEGER PRIMARY KEY);"), "z k|未能正常打开", ""},
      {"insert fails", folder_.path(),
       SqliteBytes(
           "create table ztk (ID INTEGER PRIMARY KEY, NOPE TEXT(150)); insert into ztk values (1, 'a');"),
       "ztk|Unknown column 'NOPE'", ""},
  };
  for (const auto& c : cases) {
    const FixedDataOutcome outcome = LoadFixedData(root_, c.program_folder, c.bytes);
    EXPECT_FALSE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.last_error.substr(0, c.last_error.size()), c.last_error)
        << c.name << ": " << outcome.last_error;
    EXPECT_EQ(c.last_error.empty(), outcome.last_error.empty()) << c.name << ": " << outcome.last_error;
    EXPECT_EQ(outcome.message, c.message) << c.name;
  }
}

TEST_F(FixedDataFailureTest, CopiesTemplateRowsWithTheirIdsAndNullsAsEmptyTexts) {
  const std::string bytes = SqliteBytes(
      "create table ztk (ID INTEGER PRIMARY KEY, MC TEXT(150));"
      "insert into ztk values (3, 'a''b\\c'); insert into ztk values (7, NULL);");
  ASSERT_TRUE(root_.Execute("insert into ztk set MC='stale'"));
  const FixedDataOutcome outcome = LoadFixedData(root_, folder_.path(), bytes);
  ASSERT_TRUE(outcome.ok) << outcome.last_error << outcome.message;
  EXPECT_EQ(TextRows(root_, "select ID, MC from ztk order by ID"),
            (std::vector<Cells>{{"3", "a'b\\c"}, {"7", ""}}));
}

TEST_F(FixedDataFailureTest, PrintTemplateRowGetsItsFormAndBytes) {
  for (const TableDefinition& table : CompanySchema()) {
    if (table.name == "dylb") {
      ASSERT_TRUE(root_.Execute(CreateTableStatement(table))) << root_.error();
    }
  }
  const std::string bytes = SqliteBytes(
      "create table dylb (ID INTEGER PRIMARY KEY, MC TEXT(150), BZ BLOB);"
      "insert into dylb values (4, '收入单', x'53445457005C27FF'); insert into dylb values (9, '其它', "
      "NULL);");
  const FixedDataOutcome outcome = LoadFixedData(root_, folder_.path(), bytes);
  ASSERT_TRUE(outcome.ok) << outcome.last_error << outcome.message;
  EXPECT_EQ(TextRows(root_, "select ID, MC, hex(BZ), BBWB = '" +
                                root_.Escape(BuiltInPrintTemplate("收入单")) + "' from dylb order by ID"),
            (std::vector<Cells>{{"4", "收入单", "53445457005C27FF", "1"}, {"9", "其它", "(NULL)", "0"}}));
  EXPECT_EQ(Value(root_, "select BBWB from dylb where ID=9"), BuiltInPrintTemplate("其它"));
}

}  // namespace
}  // namespace vz
