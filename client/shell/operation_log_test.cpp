// The operation log's one writer against the built host: the row it appends (the operator and the
// workstation's address, the date to the minute, the action text as typed, the document), and every
// answer of the insert other than a new row reported as a failure.
#include "client/shell/operation_log.h"

#include <regex>

#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/shell/local_address.h"
#include "client/shell/testing/desk_host.h"
#include "common/text.h"

namespace vz {
namespace {

class OperationLogTest : public testing_support::DeskHostTest<::testing::Test> {
 protected:
  void SetUp() override { SetUpAsAdministrator(); }
  // The rows of czjl for an action, "BH|MC|RQ|SZ|DJID" each.
  std::vector<std::string> RowsOf(const std::string& action) {
    MysqlConnection db;
    if (!host_->Connect(db)) return {"no connection"};
    const auto found = db.Query("select BH, MC, RQ, SZ, DJID from czjl where SZ='" + db.Escape(action) + "'");
    if (!found) return {"query failed"};
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < found->rows.size(); ++i) {
      std::string row = found->Get(i, "BH").value_or("NULL");
      for (const char* column : {"MC", "RQ", "SZ", "DJID"})
        row += "|" + found->Get(i, column).value_or("NULL");
      rows.push_back(row);
    }
    return rows;
  }
};

TEST(OperationLogRecordTest, TheOperatorTheAddressAndTheDateToTheMinute) {
  const DateTime day{2026, 3, 5, 1, 2, 3};
  const OperationLogRecord with =
      MakeOperationLogRecord("张三", "192.168.1.20", day, "数据备份：/b/x.zip", "");
  EXPECT_EQ(with.operator_text, "张三(192.168.1.20)");
  EXPECT_EQ(with.date_text, "2026-03-05 01:02") << "the date and time of the one reading given";
  EXPECT_EQ(with.action, "数据备份：/b/x.zip");
  EXPECT_EQ(with.document_id, "");
  EXPECT_EQ(MakeOperationLogRecord("张三", "", day, "x", "12").operator_text, "张三()")
      << "a workstation without an address keeps the parentheses";
}

TEST_F(OperationLogTest, AnActionIsAppendedAsTheOperatorsRowWithItsTextAsTyped) {
  const std::string action = "删除【来电日志数据】电话号码为：{13'8\\%_}";
  ASSERT_EQ(WriteOperationLog(action, "12"), "");
  const std::vector<std::string> rows = RowsOf(action);
  ASSERT_EQ(rows.size(), 1u);
  const std::string expected_start = "|" + session_->staff_name + "(" + FirstLocalAddress() + ")|";
  EXPECT_TRUE(rows[0].starts_with(expected_start)) << rows[0];
  EXPECT_TRUE(std::regex_search(rows[0], std::regex("\\|\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\\|"))) << rows[0];
  EXPECT_TRUE(rows[0].ends_with("|" + action + "|12")) << rows[0];

  ASSERT_EQ(WriteOperationLog("系统重建：完成"), "");
  ASSERT_EQ(RowsOf("系统重建：完成").size(), 1u);
  EXPECT_TRUE(RowsOf("系统重建：完成")[0].ends_with("|系统重建：完成|")) << "no document: DJID stays empty";
}

TEST_F(OperationLogTest, AFailedInsertIsReportedAndWritesNothing) {
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("rename table czjl to czjl_away"));
  }
  const std::string refused = WriteOperationLog("批量删除单据：单号{W9}", "9");
  {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db));
    ASSERT_TRUE(db.Execute("rename table czjl_away to czjl"));
  }
  EXPECT_NE(refused, "") << "the server's error answers the caller";
  EXPECT_TRUE(RowsOf("批量删除单据：单号{W9}").empty());

  session_->data_client().Disconnect();
  EXPECT_NE(WriteOperationLog("批量删除单据：单号{W9}", "9"), "") << "no link: not written";
  EXPECT_TRUE(RowsOf("批量删除单据：单号{W9}").empty());
}


// A save's own log row: inserted by the save's batch, naming the record the batch makes by its
// placeholder, dated by the stamp the save read, and cut to its column so that a long log stores the
// save rather than refusing it.
TEST_F(OperationLogTest, ASavesLogRowGoesInItsBatchNamingTheNewRecordAndCutToItsColumn) {
  std::string long_action = "修改：{WX1}";
  for (int i = 0; i < 40000; ++i) long_action += "备";
  SaveBatch batch;
  batch.AddRegisteredInsert(kInvoiceIdPlaceholder, "insert into wxsj (KID, BH) values ('1', 'LOG1')");
  batch.Add(OperationLogInsert("新增：{[自动]}客户名称:{>>O'Neil}", kInvoiceIdPlaceholder, "2031-06-15 23:55"));
  batch.Add(OperationLogInsert(long_action, "77", "2031-06-15 23:55"));
  DocumentService documents(session_->data_client());
  const SaveBatchResult result = documents.SendBatch(batch);
  ASSERT_TRUE(result.ok()) << result.error;
  const std::string id = result.GetId(kInvoiceIdPlaceholder);
  const std::vector<std::string> rows = RowsOf("新增：{[自动]}客户名称:{>>O'Neil}");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "|" + session_->staff_name + "(" + FirstLocalAddress() +
                         ")|2031-06-15 23:55|新增：{[自动]}客户名称:{>>O'Neil}|" + id);

  MysqlConnection db;
  ASSERT_TRUE(host_->Connect(db));
  const auto cut = db.Query("select char_length(SZ) as n, left(SZ, 10) as start from czjl where DJID = '77'");
  ASSERT_TRUE(cut && cut->rows.size() == 1) << db.error();
  // As many characters as 65,535 bytes of gbk hold: the start's 8 characters take 11 bytes (three
  // Chinese, five ASCII), each 备 two.
  EXPECT_EQ(LeadingInteger(cut->Get(0, "n").value_or("")), 8 + (65535 - 11) / 2);
  EXPECT_EQ(cut->Get(0, "start").value_or(""), "修改：{WX1}备备");
}

}  // namespace
}  // namespace vz
