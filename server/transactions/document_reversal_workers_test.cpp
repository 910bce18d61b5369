// The cancel-audit, delete and send-goods workers on one connection inside a transaction that each
// test rolls back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using DocumentReversalWorkersTest = testing_support::BillWorkerTest;

TEST_F(DocumentReversalWorkersTest, CancellingTheAuditOfAKindWithDraftsPutsItsLinesBackAsDrafts) {
  Run("insert into khsj (ID, MC, YE) values (9101, '供应商', 100), (9102, '客户', 0)");
  Run("insert into wxsj (ID, KID, BH, SH, SHYG, SHRQ) values (9100, '21', 'FY-1', '3', '王五', "
      "'2024-03-05')");
  // Partner lines without partner or without amount move no balance.
  Run("insert into djfygl (DJID, ZHID, DWID, YGID, KFID, RQ, JE, KID, MDID, BZ, FYLX) values"
      " ('9100', '101', '9101', '2', '1', '2024-03-05 09:00', '-40', '21', '1', 'it''s fuel', '油费'),"
      " ('9100', '19', '0', '', '', '2024-03-05 09:00', '25', '21', '1', '', ''),"
      " ('9100', '19', '9102', '', '', '2024-03-05 09:00', '0', '21', '1', '', ''),"
      " ('9100', '7', '9101', '', '', '2024-03-05 09:00', '40', '21', '1', '', '')");
  Run("insert into sfkmx (DWID, DJID, RQ, SFKDID, SFKDKID, JE, BZ, MDID, TYPE, KID, ZHID) values"
      " (9101, 9100, '2024-03-05 09:00', 9100, '21', '-40', 'it''s fuel', '1', '出', '21', 7)");

  EXPECT_EQ(handler_.CancelWorkOrderAudit("9100", db_), "");
  EXPECT_EQ(Value("select concat_ws('/', SH, SHYG, SHRQ) from wxsj where ID=9100"), "1//");
  EXPECT_EQ(Value("select concat(YE, ' ', (select YE from khsj where ID=9102)) from khsj where ID=9101"),
            "60 0");
  EXPECT_EQ(Value("select count(*) from djfygl where DJID='9100'") +
                Value("select count(*) from sfkmx where DJID='9100'"),
            "00");
  EXPECT_EQ(
      Value("select group_concat(concat_ws('/', ZHID, DWID, YGID, KFID, RQ, JE, KID, MDID, BZ, FYLX) order "
            "by ID separator ' | ') from cg_djfygl where DJID='9100'"),
      "101/9101/2/1/2024-03-05 09:00/-40/21/1/it's fuel/油费 | 19/0///2024-03-05 09:00/25/21/1// | "
      "19/9102///2024-03-05 09:00/0/21/1// | 7/9101///2024-03-05 09:00/40/21/1//");
  EXPECT_EQ(
      Value("select concat_ws('/', DWID, RQ, SFKDID, SFKDKID, JE, BZ, MDID, TYPE, KID, ZHID) from cg_sfkmx "
            "where DJID='9100'"),
      "9101/2024-03-05 09:00/9100/21/-40/it's fuel/1/出/21/7");
}

// A deleted work order takes the old-part intake its save made with it, and the old parts the intake
// counted leave the old-part warehouse; another order's intake stays.
TEST_F(DocumentReversalWorkersTest, ADeletedOrderTakesItsOldPartIntakeAndTheOldPartsItCounted) {
  Run("insert into kfsj (ID, MC, SX2) values (9301, '旧件库', '1')");
  Run("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('9302', '9301', 0, 5, 0)");
  Run("insert into wxsj (ID, KID, BH, SH, FPKFID) values (9300, '1', 'WX-i', '1', '9301')");
  Run("insert into wxsj (ID, KID, BH, SH, ZDYGID, KFID) values (9310, '37', 'JR-i', '3', '9300', '9301'), "
      "(9320, '37', 'JR-o', '3', '9399', '9301')");
  Run("insert into wxmx (DJID, KID, KFID, PJID, SL, KCSL, ZT) values ('9310', '37', '9301', '9302', '2', 2, "
      "'旧件')");
  EXPECT_EQ(handler_.DeleteWorkOrder(db_, "9300"), "");
  EXPECT_EQ(Value("select count(*) from wxsj where ID in (9300, 9310)") +
                Value("select count(*) from wxmx where DJID='9310'"),
            "00");
  EXPECT_EQ(Value("select JJSL from pjkc where PJID='9302' and KFID='9301'"), "3");
  EXPECT_EQ(Value("select count(*) from wxsj where ID=9320"), "1");
}

TEST_F(DocumentReversalWorkersTest, AFailedReadEndsTheOperationBeforeAnythingIsChanged) {
  Run("insert into khsj (ID, MC, YE) values (9201, '客户', 30)");
  Run("insert into wxsj (ID, KID, BH, SH) values (9200, '1', 'WX-read', '3')");
  Run("insert into djfygl (DJID, ZHID, DWID, JE) values ('9200', '19', '9201', '30')");
  Run("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('9200', '77', '1', -2, '3', 5)");
  // A temporary table of the same name hides the real one from this connection only, without ending
  // the transaction, so that its reads fail.
  struct Case {
    std::string what, hidden;
    std::function<std::string()> run;
  } cases[] = {
      {"cancel audit: the partner lines", "djfygl",
       [&] { return handler_.CancelWorkOrderAudit("9200", db_); }},
      // The reversal of the audit runs first and succeeds; the delete fails after it.
      {"delete: the document lines", "wxmx", [&] { return handler_.DeleteWorkOrder(db_, "9200"); }},
      {"send goods: a line's stock", "pjkc",
       [&] { return handler_.SendGoods(db_, R"(sign=billsendgoods&sql={"H":{"ID":"9200"}}&0xfe=1)"); }},
  };
  for (const Case& c : cases) {
    Run("create temporary table " + c.hidden + " (ID int)");
    const std::string answer = c.run();
    Run("drop temporary table " + c.hidden);
    EXPECT_NE(answer.find("Unknown column"), std::string::npos) << c.what << ": " << answer;
  }
  // Nothing the failed operations queued was run; the delete's reversal ran inside the transaction,
  // which the wrapper rolls back.
  EXPECT_EQ(Value("select count(*) from wxmx where DJID='9200'"), "1");
  EXPECT_EQ(Value("select concat_ws('/', SL, XSL) from wxmx where DJID='9200'"), "-2/3");
  EXPECT_EQ(Value("select count(*) from wxsj where ID=9200"), "1");
}

}  // namespace
}  // namespace vz
