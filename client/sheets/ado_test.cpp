// The connection and recordset calls over workbooks the tests write: opening by connection text, the
// tables schema, the sheet statements and their fields F1..Fn, and what fails to open.
#include "client/sheets/ado.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "client/sheets/spreadsheet_transfer.h"
#include "client/sheets/testing/workbook_fixtures.h"

namespace vz {
namespace {

using testing::FixtureSheet;

// Gives each test a workbook of its own on disk; the process ID in the folder name keeps test
// processes running side by side out of each other's files.
class AdoTest : public ::testing::Test {
 protected:
  AdoTest()
      : folder_(std::filesystem::temp_directory_path() / ("vz_sheets_ado_" + std::to_string(::getpid()))),
        book_((folder_ / "book.xlsx").string()) {
    std::filesystem::create_directories(folder_);
    // An empty answer means the fixture was written. The first sheet has uneven rows and a blank
    // third row to show padding and row numbering, "Beta" has one cell, and "Alpha" has no rows.
    EXPECT_EQ(testing::WriteXlsxFixture(
                  book_, {{"销售", {{"日期", "金额", "备注"}, {"2024-03-05", "12"}, {}, {"x"}}, {}},
                          {"Beta", {{"b"}}, {}},
                          {"Alpha", {}, {}}}),
              "");
  }
  ~AdoTest() override {
    // The error_code form of remove_all reports a failure through its argument, so no file system
    // error is thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The connection text the import hands over.
  static std::string Connection(const std::string& path) {
    return SpreadsheetTransfer().GetConnectionPrefix() + path;
  }

  // Must stay declared before book_, whose initializer reads it: members are initialized in order
  // of declaration.
  std::filesystem::path folder_;
  std::string book_;
};

TEST_F(AdoTest, AFailedOpenLeavesTheConnectionReadyForAnother) {
  std::ofstream(folder_ / "notes.txt") << "not a workbook";
  const std::string texts[] = {
      Connection((folder_ / "missing.xlsx").string()),
      Connection(""),
      Connection(folder_.string()),                                     // a folder
      Connection((folder_ / "notes.txt").string()),                     // no workbook
      "provider=x;" + book_,                                            // no data source
      "Extended Properties='Excel 12.0;HDR=YES';data source=" + book_,  // a header row is not offered
  };
  // One connection goes through all the failures, so each attempt, and the good one at the end,
  // starts from what the last failure left.
  AdoConnection connection;
  for (const std::string& text : texts) {
    connection.SetConnectionString(text);
    EXPECT_FALSE(connection.Open()) << text;
    EXPECT_EQ(connection.GetState(), kAdoStateClosed) << text;
  }
  connection.SetConnectionString(Connection(book_));
  EXPECT_TRUE(connection.Open());
  EXPECT_EQ(connection.GetState(), kAdoStateOpen);
  EXPECT_EQ(connection.GetConnectionString(), Connection(book_));
  connection.Close();
  EXPECT_EQ(connection.GetState(), kAdoStateClosed);
  // Opening again after Close shows that the connection can be reused, this time through the call
  // that sets the text and opens in one step.
  EXPECT_EQ(connection.OpenWith(Connection(book_), 0, 0), kAdoStateOpen);
}

TEST_F(AdoTest, TheTablesSchemaNamesEverySheetWithDollarInWorkbookOrder) {
  AdoConnection connection;
  ASSERT_EQ(connection.OpenWith(Connection(book_), 0, 0), kAdoStateOpen);
  AdoRecordset schema = connection.OpenSchema(kAdoSchemaTables);
  std::vector<std::string> names;
  // The sheet without rows is listed as well, because the schema is built from the names alone.
  for (schema.MoveFirst(); !schema.IsEof(); schema.MoveNext()) names.push_back(schema.GetText("TABLE_NAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"销售$", "Beta$", "Alpha$"}));
  // A schema that did not open reports its end at once, so a loop like the one above would run
  // zero times.
  EXPECT_TRUE(connection.OpenSchema(4).IsEof()) << "other schemas do not open";
  connection.Close();
  EXPECT_TRUE(connection.OpenSchema(kAdoSchemaTables).IsEof()) << "nor does a closed connection's";
}

TEST_F(AdoTest, ASheetReadsRecordByRecordWithFieldsF1ToFnFromRowOne) {
  AdoConnection connection;
  ASSERT_EQ(connection.OpenWith(Connection(book_), 0, 0), kAdoStateOpen);
  AdoRecordset records;
  records.SetActiveConnection(connection.GetComObject());
  records.SetSource("Select * From [销售$]");
  ASSERT_TRUE(records.Open());
  EXPECT_EQ(records.GetStatus(), kAdoStatusOk);
  ASSERT_EQ(records.GetFieldCount(), 3);
  EXPECT_EQ(records.GetFieldName(0), "F1");
  EXPECT_EQ(records.GetFieldName(2), "F3");
  EXPECT_EQ(records.GetFieldName(3), "");
  // Four records: the captions, the dated row, the blank row and the "x" row.
  EXPECT_EQ(records.GetRecordCount(), 4);

  std::vector<std::vector<std::string>> seen;
  for (; !records.IsEof(); records.MoveNext()) {
    // Reads the three fields in three ways: by name in the other letter case, by position, and by
    // a name looked up first.
    seen.push_back({records.GetText("f1"), records.GetTextAt(1), records.GetText(records.GetFieldName(2))});
  }
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                      {"日期", "金额", "备注"}, {"2024-03-05", "12", ""}, {"", "", ""}, {"x", "", ""}}))
      << "record n is sheet row n, captions included";
  EXPECT_EQ(records.GetTextAt(0), "") << "past the end";
  // The position already stands at 4, one past the last record, and a further step leaves it
  // there.
  records.MoveNext();
  EXPECT_TRUE(records.IsEof());
  records.MoveLast();
  EXPECT_EQ(records.GetTextAt(0), "x");
  records.MovePrevious();
  // MoveLast went to record 3 and MovePrevious to 2; five back would be -3, which is held at -1,
  // where every field reads empty.
  records.Move(-5);
  EXPECT_EQ(records.GetTextAt(0), "") << "before the first record";
  records.MoveFirst();
  EXPECT_EQ(records.GetText("F2"), "金额");

  AdoRecordset count;
  // The count includes the caption row and the blank row, hence 4, and comes as one record with
  // one field.
  ASSERT_TRUE(count.OpenQuery("select count(*) from [销售$]", connection.GetComObject()));
  EXPECT_EQ(count.GetFieldCount(), 1);
  EXPECT_EQ(count.GetTextAt(0), "4");
  // The same recordset is opened again without a Close, and the sheet's row takes the place of the
  // count.
  ASSERT_TRUE(count.OpenQuery("  SELECT * FROM [beta$] ", connection.GetComObject()))
      << "statement words and sheet names in any letter case";
  EXPECT_EQ(count.GetTextAt(0), "b");
}

TEST_F(AdoTest, OtherStatementsAndMissingSheetsDoNotOpen) {
  AdoConnection connection;
  ASSERT_EQ(connection.OpenWith(Connection(book_), 0, 0), kAdoStateOpen);
  struct Case {
    std::string source;
    int status;
  };
  // The status tells how far a statement got: a well-formed one with a wrong name fails at the
  // sheet lookup, so "[Beta$A1:B2]" counts as an unknown sheet. Text after the "]" already fails
  // in parsing.
  const Case cases[] = {
      {"Select * From [Gamma$]", kAdoStatusNoSuchSheet},
      {"Select * From [Beta]", kAdoStatusNoSuchSheet},  // a sheet is named with its "$"
      {"Select * From [Beta$A1:B2]", kAdoStatusNoSuchSheet},
      {"Select f1 From [Beta$]", kAdoStatusUnsupportedStatement},
      {"insert into [Beta$] (f1) values ('x')", kAdoStatusUnsupportedStatement},
      {"update [Beta$] set f1='x'", kAdoStatusUnsupportedStatement},
      {"Select * From [Beta$]; drop table x", kAdoStatusUnsupportedStatement},
      {"", kAdoStatusUnsupportedStatement},
  };
  for (const Case& c : cases) {
    // A new recordset for each case, so no status or records carry over from the one before.
    AdoRecordset records;
    EXPECT_FALSE(records.OpenQuery(c.source, connection.GetComObject())) << c.source;
    EXPECT_EQ(records.GetStatus(), c.status) << c.source;
    EXPECT_TRUE(records.IsEof()) << c.source;
    EXPECT_EQ(records.GetFieldCount(), 0) << c.source;
  }
  AdoRecordset without_connection;
  without_connection.SetSource("Select * From [Beta$]");
  EXPECT_FALSE(without_connection.Open());
  // The missing connection is found before the statement is looked at, so a valid source does not
  // change the status.
  EXPECT_EQ(without_connection.GetStatus(), kAdoStatusNoConnection);
  const AdoConnectionHandle shared = connection.GetComObject();
  // Copying the connection copies its handle and not the workbook, so closing the copy also closes
  // the original and leaves the handle taken above without a workbook.
  AdoConnection copy = connection;
  copy.Close();
  EXPECT_EQ(connection.GetState(), kAdoStateClosed) << "a copy is the same connection";
  AdoRecordset after_close;
  EXPECT_FALSE(after_close.OpenQuery("Select * From [Beta$]", shared));
  EXPECT_EQ(after_close.GetStatus(), kAdoStatusNoConnection);
}

// Close, moves and reads on objects that were never opened must change nothing and answer with
// empty values; dropping both objects at the end runs their destructors in that state.
TEST(AdoObjectsTest, ObjectsThatNeverOpenedAnswerEmptyAndFreeCleanly) {
  auto connection = std::make_unique<AdoConnection>();
  auto records = std::make_unique<AdoRecordset>();
  connection->Close();
  records->Close();
  records->MoveNext();
  EXPECT_EQ(connection->GetState(), kAdoStateClosed);
  EXPECT_TRUE(records->IsEof());
  EXPECT_EQ(records->GetRecordCount(), 0);
  EXPECT_EQ(records->GetFieldName(0), "");
  EXPECT_EQ(records->GetText("F1"), "");
  connection.reset();
  records.reset();
}

}  // namespace
}  // namespace vz
