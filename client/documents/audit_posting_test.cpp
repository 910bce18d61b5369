// Auditing a document against the host: the postings row by row, their edge cases, the statement-list
// mode, and the same rows as the host's own posting of an audited bill.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "client/data/data_service.h"
#include "client/documents/audit_posting.h"
#include "client/documents/testing/posting_fixture.h"
#include "client/documents/unaudit_delete.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

class AuditPosting : public testing_support::PostingFixture {
 protected:
  // The fixture's sale, audited by the logged-in employee.
  AuditArguments Sale(const std::string& document, const std::string& partner) {
    AuditArguments audit = SaleAudit(document, partner);
    audit.employee = login_.Get("ID");
    return audit;
  }
  // The rows of a document as a sorted list, amounts compared as numbers (the host writes some without
  // decimals) and without the document's own id and time.
  static std::vector<std::string> PostedRows(const std::string& document) {
    std::vector<std::string> rows;
    for (const auto& [table, columns] :
         {std::pair<std::string, std::string>{"djfygl", "'djfygl',ZHID,DWID,YGID,KFID,KID,JE+0,MDID"},
          {"sfkmx", "'sfkmx',ZHID,DWID,KID,SFKDKID,JE+0,BZ,MDID,JSLB,TYPE,SFKDID=DJID"}}) {
      const RowSet set = client_->Select("select concat_ws('/'," + columns + ") as r from " + table +
                                         " where DJID='" + document + "'");
      for (int i = 1; i <= set.GetCount(); ++i) rows.push_back(set.GetItem(i).Get("r"));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
};

TEST_F(AuditPosting, AnAuditedSaleBooksEachRowAndRaisesThePartnersBalance) {
  const std::string partner = MakePartner("sale-12", 5);
  const std::string sale = MakeHead("KID='3',BH='XS-1',SH='1'");
  ASSERT_EQ(AuditDocument(*service_, Sale(sale, partner)), "");

  EXPECT_EQ(MoneyLines(sale), "7/" + partner + "/60.00/进/2");
  EXPECT_EQ(Rows("sfkmx", "DJID,SFKDID,KID,SFKDKID,BZ", "DJID='" + sale + "'"), sale + "/" + sale + "/3/3/");
  EXPECT_EQ(Postings(sale), "7/" + partner + "/60.00 231/" + partner + "/10.00 213/" + partner +
                                "/100.00 39/" + partner + "/-55.00 19/" + partner + "/30.00");
  EXPECT_EQ(
      Count("djfygl where DJID='" + sale + "' and YGID='" + login_.Get("ID") + "' and KFID='1' and KID='3'"),
      5);
  EXPECT_DOUBLE_EQ(Balance(partner), 35);
  const Row head = service_->GetHeadById(sale);
  EXPECT_EQ(head.Get("SH"), "3");
  EXPECT_EQ(head.Get("SHYG"), login_.Get("MC"));
  EXPECT_EQ(head.Get("SHRQ"), PostingTime().substr(0, 10));
}

// A document is posted once: audited again as it was shown before the first audit (two desks that
// both showed it unaudited), the audit is refused and posts nothing more; one deleted meanwhile posts
// nothing.
TEST_F(AuditPosting, ASecondAuditOfOneDocumentIsRefusedAndPostsNothing) {
  const std::string partner = MakePartner("sale-twice", 0);
  const std::string sale = MakeHead("KID='3',BH='XS-TWICE',SH='1'");
  const Row shown = service_->GetHeadById(sale);
  AuditArguments first = Sale(sale, partner);
  first.shown = &shown;
  ASSERT_EQ(AuditDocument(*service_, first), "");
  const std::string posted = Postings(sale) + "|" + MoneyLines(sale);
  const double balance = Balance(partner);

  AuditArguments again = Sale(sale, partner);
  again.shown = &shown;
  EXPECT_EQ(AuditDocument(*service_, again), "当前单据已审核，不能更改！") << "as shown before the first";
  EXPECT_EQ(Postings(sale) + "|" + MoneyLines(sale), posted);
  EXPECT_DOUBLE_EQ(Balance(partner), balance);

  const std::string gone = MakeHead("KID='3',BH='XS-GONE',SH='1'");
  const Row gone_shown = service_->GetHeadById(gone);
  Exec("delete from wxsj where ID='" + gone + "'");
  AuditArguments late = Sale(gone, partner);
  late.shown = &gone_shown;
  EXPECT_EQ(AuditDocument(*service_, late), "此单据已被删除，不能保存！");
  EXPECT_EQ(Postings(gone) + MoneyLines(gone), "");
  EXPECT_DOUBLE_EQ(Balance(partner), balance);
}

// Desk A shows a sale; desk B deletes its partner or its money account before A audits (nothing posted
// on them yet, so B's guard lets the delete go). The audit is refused naming what is gone and posts
// nothing. An audited sale whose partner goes afterwards is not taken back: the reversal would move
// no one's balance, so the postings and the audit stay.
TEST_F(AuditPosting, AnAuditOrUnauditOfAPartnerOrAccountDeletedMeanwhileIsRefusedAndPostsNothing) {
  const std::string partner = MakePartner("sale-gone-partner", 0);
  const std::string sale = MakeHead("KID='3',BH='XS-GONE-P',SH='1'");
  Row shown = service_->GetHeadById(sale);
  shown.Set("DWID", partner);
  shown.Set("KHXM", "被删客户");
  AuditArguments audit = Sale(sale, partner);
  audit.shown = &shown;
  Exec("delete from khsj where ID='" + partner + "'");
  EXPECT_EQ(AuditDocument(*service_, audit), "此单据所选的往来单位【被删客户】已被删除，不能保存！");
  EXPECT_EQ(Postings(sale) + MoneyLines(sale), "");
  EXPECT_EQ(service_->GetHeadById(sale).Get("SH"), "1");

  Exec(
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (8401, '被删现金', '1001401', 8401, 1, "
      "'借方', '假')");
  const std::string kept = MakePartner("sale-gone-account", 0);
  const std::string cash_sale = MakeHead("KID='3',BH='XS-GONE-A',SH='1'");
  AuditArguments cash = Sale(cash_sale, kept);
  cash.account = "8401";
  Exec("delete from kjkm where ID='8401'");
  EXPECT_EQ(AuditDocument(*service_, cash), "此单据所选的帐户【8401】已被删除，不能保存！");
  EXPECT_EQ(Postings(cash_sale) + MoneyLines(cash_sale), "");
  EXPECT_DOUBLE_EQ(Balance(kept), 0);

  ASSERT_EQ(AuditDocument(*service_, Sale(cash_sale, kept)), "") << "audited on an account that is there";
  const std::string posted = Postings(cash_sale) + "|" + MoneyLines(cash_sale);
  Exec("delete from khsj where ID='" + kept + "'");
  // The refusal names the partner as the document stored it, and the action it refuses.
  Exec("update wxsj set DWID='" + kept + "', KHXM='已删客户' where ID='" + cash_sale + "'");
  EXPECT_EQ(UnauditDocument(*service_, cash_sale, true),
            "此单据所选的往来单位【已删客户】已被删除，不能反审核！");
  std::vector<std::string> statements;
  EXPECT_EQ(DeleteDocument(*service_, cash_sale, statements),
            "此单据所选的往来单位【已删客户】已被删除，不能删除！");
  EXPECT_EQ(Postings(cash_sale) + "|" + MoneyLines(cash_sale), posted);
  EXPECT_EQ(service_->GetHeadById(cash_sale).Get("SH"), "3");
  // A document that stored no name shows the partner's ID.
  Exec("update wxsj set KHXM='' where ID='" + cash_sale + "'");
  EXPECT_EQ(UnauditDocument(*service_, cash_sale, true),
            "此单据所选的往来单位【" + kept + "】已被删除，不能反审核！");
}

TEST_F(AuditPosting, EdgeCasesOfDirectionAccountCostAndPartner) {
  struct Case {
    const char* what;
    std::function<void(AuditArguments&)> change;
    std::string postings;  // with P for the partner
    std::string money;
    double balance;
  } cases[] = {
      {"incoming, nothing paid",
       [](AuditArguments& a) {
         a.options = Options("1", "i,o", "3");
         a.paid = "0";
         a.discount = "0";
       },
       "39/P/100.00 101/P/100.00", "", -100},
      {"outgoing lines without cost",
       [](AuditArguments& a) {
         a.lines = Lines({{"", "-2"}, {"0", "-1"}});
       },
       "7/P/60.00 231/P/10.00 213/P/100.00 19/P/30.00", "7/P/60.00/进/2", 30},
      {"no money account: the payment still counts as paid", [](AuditArguments& a) { a.account = "-1"; },
       "231/P/10.00 213/P/100.00 39/P/-55.00 19/P/30.00", "", 30},
      {"a sale of nothing still books its income",
       [](AuditArguments& a) {
         a.total = a.paid = a.discount = "0";
         a.lines = RowSet();
       },
       "213/P/0.00", "", 0},
      {"a kind that does not post", [](AuditArguments& a) { a.options = Options("0", "o,i", "1"); }, "", "",
       0},
      // Settled beyond the total the remainder is negative: the partner line carries the amount its
      // balance moves by, as the un-audit reads it back.
      {"outgoing, paid and discounted beyond the total", [](AuditArguments& a) { a.discount = "50"; },
       "7/P/60.00 231/P/50.00 213/P/100.00 39/P/-55.00 19/P/-10.00", "7/P/60.00/进/2", -10},
      {"incoming, paid and discounted beyond the total",
       [](AuditArguments& a) {
         a.options = Options("1", "i,o", "3");
         a.discount = "50";
       },
       "7/P/-60.00 231/P/-50.00 39/P/100.00 101/P/-10.00", "7/P/-60.00/出/2", 10},
      {"no partner: rows but no balance", [](AuditArguments& a) { a.partner = "0"; },
       "7/0/60.00 231/0/10.00 213/0/100.00 39/0/-55.00 19/0/30.00", "7/0/60.00/进/2", 0},
  };
  for (const Case& c : cases) {
    const std::string partner = MakePartner(c.what);
    const std::string document = MakeHead("KID='3',SH='1'");
    AuditArguments audit = Sale(document, partner);
    c.change(audit);
    ASSERT_EQ(AuditDocument(*service_, audit), "") << c.what;
    const std::string shown = audit.partner == "0" ? "0" : partner;
    auto named = [&](std::string text) {
      for (std::size_t at; (at = text.find("/P/")) != std::string::npos;)
        text.replace(at, 3, "/" + shown + "/");
      return text;
    };
    EXPECT_EQ(Postings(document), named(c.postings)) << c.what;
    EXPECT_EQ(MoneyLines(document), named(c.money)) << c.what;
    EXPECT_DOUBLE_EQ(Balance(partner), c.balance) << c.what;
    EXPECT_EQ(service_->GetHeadById(document).Get("SH"), "3") << c.what;
  }
}

TEST_F(AuditPosting, AStatementListReceivesTheAuditAndNothingIsSent) {
  const std::string partner = MakePartner("listed");
  const std::string order = MakeHead("KID='1',SH='1'");
  AuditArguments audit = Sale(order, partner);
  audit.state = "已审核";
  std::vector<std::string> statements{"earlier order's statement"};
  ASSERT_EQ(AuditDocument(*service_, audit, &statements), "");
  // Kept, then the account's hold, a money line, 5 posting lines, the partner's hold and balance, and
  // the head.
  ASSERT_EQ(statements.size(), 11u);
  EXPECT_EQ(statements.front(), "earlier order's statement");
  EXPECT_EQ(statements[1], ExistenceHoldStatement("kjkm", 7, "此单据所选的帐户【7】已被删除，不能保存！"));
  EXPECT_EQ(statements[8], PostingRows::PartnerHold(partner));
  EXPECT_EQ(statements[9],
            "update khsj set YE= if ( YE is null ,+30,ROUND(YE+30,4)) where ID ='" + partner + "'");
  EXPECT_EQ(statements.back(), "update wxsj set SHYG='" + login_.Get("MC") + "',SHRQ='" +
                                   PostingTime().substr(0, 10) + "',SH='3' ,HHZT = '已审核' where ID='" +
                                   order + "'");
  EXPECT_EQ(Count("djfygl where DJID='" + order + "'") + Count("sfkmx where DJID='" + order + "'"), 0);
  EXPECT_EQ(service_->GetHeadById(order).Get("SH"), "1");
  EXPECT_DOUBLE_EQ(Balance(partner), 0);
}

TEST_F(AuditPosting, PartnerBalanceStatementsCarryTheirSignHoldTheirPartnerAndNeedOne) {
  std::vector<std::string> statements;
  PostingRows::AppendPartnerBalanceUpdate(statements, "12", 30, "王五");
  PostingRows::AppendPartnerBalanceUpdate(statements, "12", -12.5, "王五");
  PostingRows::AppendPartnerBalanceUpdate(statements, "13", 5);
  const std::string held = HoldStatement(
      {.table = "khsj", .id = 12, .gone_message = "此单据所选的往来单位【王五】已被删除，不能保存！"});
  EXPECT_EQ(
      statements,
      (std::vector<std::string>{
          held, "update khsj set YE= if ( YE is null ,+30,ROUND(YE+30,4)) where ID ='12'",
          "update khsj set YE= if ( YE is null ,-12.5,ROUND(YE-12.5,4)) where ID ='12'",
          HoldStatement(
              {.table = "khsj", .id = 13, .gone_message = "此单据所选的往来单位【13】已被删除，不能保存！"}),
          "update khsj set YE= if ( YE is null ,+5,ROUND(YE+5,4)) where ID ='13'"}))
      << "one hold for each partner, before its first change; its ID names a partner shown without a name";
  EXPECT_EQ(PostingRows::PartnerHold("12", "王五"), held);
  for (const char* no_partner : {"0", "", "x", "-3"}) {
    std::vector<std::string> none;
    PostingRows::AppendPartnerBalanceUpdate(none, no_partner, 30);
    EXPECT_TRUE(none.empty()) << no_partner;
    EXPECT_EQ(PostingRows::PartnerHold(no_partner), "") << no_partner;
  }
}

TEST_F(AuditPosting, AnOrderAuditedHereWritesTheRowsTheHostWritesForTheSameBill) {
  const std::string customer = MakePartner("bill-customer");
  const std::string manufacturer = MakePartner("bill-maker");
  const long long part = MakePart("bill-part");
  SetStock(1, part, 10, 55);
  // The work order kind's layout with the options the audit below is given: the host saves by them.
  const std::string options = R"({"B":{"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"5"}}})";
  Exec("insert into sysinfo (BH,MC,SZ) values ('wxsj','','" + EscapeSqlText(options) + "')");
  struct DropLayout {
    ~DropLayout() { Exec("delete from sysinfo where BH='wxsj'"); }
  } drop_layout;
  auto bill = [&](const char* audited) {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + customer + R"(","JSDWID":")" +
           manufacturer + R"(","ZHID":"7","YGID":")" + login_.Get("ID") + R"(","KFID":"1","MDID":")" +
           login_.Get("MDID") + R"(","CJHJ":"80","BCJS":"50","YHHJ":"100","YHJS":"60","YHJE":"10",)" +
           // The shares as billsave forms them: the line and a fee the customer's, the check fee the maker's.
           R"("HJJE":"180","JCF":"80","JCFJSLX":"真","HJFXX":"上门费-30-用户结算","SH":")" + audited +
           R"("},"pjlist":[{"PJID":")" + Id(part) +
           R"(","SL":"1","DJ":"70","JE":"70","CBDJ":"55"}],"log":{"CZR":"测试"}})";
  };
  DataService data(*client_);
  JsonObject by_host;
  ASSERT_TRUE(by_host.Parse(data.CallService("billsave", "sql=" + bill("3"))));
  ASSERT_EQ(by_host.GetValue("code"), "200") << by_host.GetValue("message");
  const std::string host_posted = by_host.GetValue("data[0].id");
  EXPECT_DOUBLE_EQ(Balance(customer), 30);
  EXPECT_DOUBLE_EQ(Balance(manufacturer), 30);

  JsonObject saved;
  ASSERT_TRUE(saved.Parse(data.CallService("billsave", "sql=" + bill("1"))));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.GetValue("message");
  const std::string order = saved.GetValue("data[0].id");
  ASSERT_EQ(PostedRows(order).size(), 0u);

  // The same money as the fixture's sale, on a work order of a manufacturer's repair.
  AuditArguments audit = Sale(order, customer);
  audit.lines = service_->QueryLines("select * from wxmx where DJID='" + order + "'");
  ASSERT_EQ(audit.lines.GetCount(), 1);
  ASSERT_EQ(audit.lines.GetItem(1).Get("SL"), "-1");  // stored as what leaves stock
  audit.kind = "1";
  audit.options = Options("1", "o,i", "5");
  audit.settling_unit = manufacturer;
  audit.unit_paid = "50";
  audit.unit_total = "80";
  ASSERT_EQ(AuditDocument(*service_, audit), "");

  const std::vector<std::string> host_rows = PostedRows(host_posted);
  EXPECT_EQ(host_rows.size(), 10u);
  EXPECT_EQ(PostedRows(order), host_rows);
  EXPECT_NE(std::find(host_rows.begin(), host_rows.end(),
                      "djfygl/39/" + customer + "/" + login_.Get("ID") + "/1/1/-55/" + login_.Get("MDID")),
            host_rows.end());
  EXPECT_DOUBLE_EQ(Balance(customer), 60);
  EXPECT_DOUBLE_EQ(Balance(manufacturer), 60);
}

}  // namespace
}  // namespace vz
