// The spreadsheet import's worker and its wrapper, called directly on a company database.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using SpreadsheetImportTest = testing_support::BillWorkerTest;

TEST_F(SpreadsheetImportTest, TheWorkerAcceptsSheetsThatParseAndWritesNothing) {
  const struct {
    const char* text;
    const char* answer;
  } cases[] = {
      {"", "参数解析错误！"},
      {"{KMC:", "参数解析错误！"},
      {R"({"KMC":"wxsj"})", "解析JS excel 失败"},
      {R"({"KMC":"wxsj","excel":"no sheet"})", "解析JS excel 失败"},
      {R"({"KMC":"wxsj","excel":{"BH":"1"}})", "解析JS excel 失败"},
      {R"({"KMC":"wxsj","excel":[]})", ""},
      {R"({"KMC":"wxsj","excel":[{"BH":"1","HHZT":"2"},{"BH":"2","MC":"extra"}]})", ""},
      {R"({"KMC":"wxsj","excel":"[{\"BH\":\"1\",\"RQ\":\"2024-03-05\"}]"})", ""},
  };
  const std::string before = Value("select count(*) from wxsj");
  for (const auto& c : cases) EXPECT_EQ(handler_.ImportSpreadsheetBills(db_, c.text), c.answer) << c.text;
  EXPECT_EQ(Value("select count(*) from wxsj"), before);
}

TEST_F(SpreadsheetImportTest, TheWrapperAnswersTheWorkersMessageWithCode300) {
  ConnectionRecord record;
  record.mysql = std::make_shared<MysqlConnection>();
  ASSERT_TRUE(database_->Connect(*record.mysql)) << database_->problem();
  BillSqlHandler handler(testing_support::FixedNow);
  EXPECT_EQ(handler.ImportBills(record, R"(sign=import&sql={"KMC":"wxsj","excel":[{"BH":"1"}]}&0xfe=1)"),
            R"({"code":"200","message":"","data":[]})");
  EXPECT_EQ(handler.ImportBills(record, "sign=import&sql={KMC&0xfe=1"),
            R"({"code":"300","message":"参数解析错误！","data":[]})");
  EXPECT_EQ(handler.ImportBills(ConnectionRecord{}, R"(sign=import&sql={"excel":[]}&0xfe=1)"),
            R"({"code":"300","message":"没有连接到Mysql数据库！","data":[]})");
}

}  // namespace
}  // namespace vz
