// Who may settle what over the wire: a receipt's money lines settle only documents of the receipt's
// own partner, within that partner's share, however receipts meet; and an audit a peer sends without
// its stamps is stamped by the host, so that a receipt can settle it and the books count it by date.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

class SettlementProtocolTest : public BillProtocolTest {
 protected:
  // A receipt of `partner` (new, audited) whose one money line settles `amount` of `document`.
  static std::string Receipt(const std::string& partner, const std::string& document,
                             const std::string& amount, const std::string& id = "0",
                             const std::string& number = "[自动]") {
    return BillRequest(
        "billsave", R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":"4","DWID":")" + partner +
                        R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","HJJE":")" + amount + R"(","BCJS":")" +
                        amount + R"(","YHJE":"0"},"sfklist":[{"SFKDID":")" + document +
                        R"(","SFKDKID":"1","JE":")" + amount + R"(","TYPE":"进","JSLB":"1","ZHID":"7"}]})");
  }
  std::string Partner(const std::string& name) {
    return Insert("insert into khsj (MC, YE) values ('" + name + "', 0)");
  }
  // An audited work order of customer `customer` and settling unit `unit` with these shares.
  std::string Order(const std::string& number, const std::string& customer, const std::string& unit,
                    const std::string& total, const std::string& customer_share,
                    const std::string& unit_share) {
    return Insert("insert into wxsj (KID, BH, DWID, JSDWID, HJJE, YHHJ, CJHJ, SH, SHYG) values ('1', '" +
                  number + "', '" + customer + "', '" + unit + "', '" + total + "', '" + customer_share +
                  "', '" + unit_share + "', '3', '王五')");
  }
  std::string Settled(const std::string& document) {
    return Value("select ifnull(sum(JE + XJE), 0) from sfkmx where SFKDID = '" + document + "'");
  }
};

// A receipt settles a document only as its customer (its share YHHJ, or the total where the document
// has no shares) or its settling unit (CJHJ): a third partner's line, or a line beyond the partner's own
// share, is refused naming the document, and nothing of the receipt is stored or moved.
TEST_F(SettlementProtocolTest, AReceiptSettlesOnlyItsOwnPartnersDocumentsWithinItsShare) {
  const std::string customer = Partner("客户甲");
  const std::string unit = Partner("厂家乙");
  const std::string stranger = Partner("路人丙");
  // Charged 41: 20 the customer's, 21 the manufacturer's.
  const std::string shared = Order("WX-shared", customer, unit, "41", "20", "21");
  // All the customer's: the manufacturer named on it owes nothing.
  const std::string customers = Order("WX-customers", customer, unit, "30", "30", "0");
  // A sale: no shares, its total its customer's.
  const std::string sale =
      Insert("insert into wxsj (KID, BH, DWID, HJJE, SH, SHYG) values ('3', 'XS-sale', '" + customer +
             "', 25, '3', '王五')");
  const std::string stored =
      "select (select count(*) from wxsj where KID = '4') + (select count(*) from sfkmx) + "
      "(select count(*) from djfygl) + (select sum(abs(YE)) from khsj)";
  auto client = LoggedIn();
  const std::string not_theirs = "】不是本单往来单位的单据，不能结算，不能保存！";
  struct Case {
    std::string what, partner, document, amount, answer;
  } const cases[] = {
      {"a stranger on the customer's order", stranger, shared, "5", "300 单据【WX-shared" + not_theirs},
      {"a stranger on the customer's sale", stranger, sale, "25", "300 单据【XS-sale" + not_theirs},
      {"the manufacturer beyond its share", unit, shared, "21.01",
       "300 单据【WX-shared】的未结算金额为 21.00，本次结算金额 21.01 超过了未结算金额，不能保存！"},
      {"the manufacturer on an order it pays nothing of", unit, customers, "1",
       "300 单据【WX-customers】的未结算金额为 0.00，本次结算金额 1.00 超过了未结算金额，不能保存！"},
      {"the manufacturer's share", unit, shared, "21", "200 "},
      {"the customer's share", customer, shared, "20", "200 "},
      {"the customer's whole order", customer, customers, "30", "200 "},
      {"the customer's sale", customer, sale, "25", "200 "},
  };
  for (const Case& c : cases) {
    const std::string before = Value(stored);
    const JsonObject reply = Parsed(Ask(*client, Receipt(c.partner, c.document, c.amount)));
    EXPECT_EQ(
        reply.GetValue("code") + " " + (reply.GetValue("code") == "200" ? "" : reply.GetValue("message")),
        c.answer)
        << c.what;
    if (c.answer != "200 ") EXPECT_EQ(Value(stored), before) << c.what << ": nothing stored or moved";
  }
  EXPECT_EQ(Settled(shared) + " " + Settled(customers) + " " + Settled(sale), "41 30 25");

  // The same rule for a money line of another kind that names a document (a stranger's work order), and
  // for a stranger's stored receipt saved again without its kind and partner (the stored ones count).
  const std::string open = Order("WX-open", customer, unit, "10", "10", "0");
  const std::string stored_receipt =
      Parsed(Ask(*client, Receipt(stranger, "0", "10"))).GetValue("data[0].id");
  ASSERT_FALSE(stored_receipt.empty());
  const std::string line =
      R"("sfklist":[{"SFKDID":")" + open + R"(","SFKDKID":"1","JE":"10","TYPE":"进","ZHID":"7"}])";
  const struct {
    std::string what, document;
  } others[] = {
      {"a stranger's work order",
       R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + stranger +
           R"(","ZHID":"7","YGID":"2","MDID":"1","SH":"3","JCF":"10","HJJE":"10"},)" + line + "}"},
      {"a stranger's receipt saved again",
       R"({"H":{"ID":")" + stored_receipt + R"(","SH":"3","BCJS":"10"},)" + line + "}"},
  };
  for (const auto& other : others) {
    const std::string before = Value(stored);
    EXPECT_EQ(Answer(*client, "billsave", other.document), "300 单据【WX-open" + not_theirs) << other.what;
    EXPECT_EQ(Value(stored), before) << other.what;
  }
  EXPECT_EQ(Settled(open), "0");
}

// Two peers on two links, each sending a receipt that settles the whole of one order at the same moment:
// the order's customer, and either a third partner or the order's manufacturer, who owes nothing of it.
// Run after run the customer's receipt is stored, the other refused naming the order, and the order is
// never settled beyond its total.
TEST_F(SettlementProtocolTest, ReceiptsOfTwoPartnersSavedAtOnceNeverSettleAnOrderBeyondItsTotal) {
  constexpr int kRuns = 40;
  const std::string customer = Partner("同时客户");
  const std::string unit = Partner("同时厂家");
  const std::string stranger = Partner("同时路人");
  auto first = LoggedIn();
  auto second = LoggedIn();
  for (int run = 1; run <= kRuns; ++run) {
    const std::string number = "WX-race-" + std::to_string(run);
    const std::string order = Order(number, customer, unit, "20", "20", "0");
    const std::string other = run % 2 == 0 ? stranger : unit;
    const std::array<std::string, 2> answers =
        AskTogether(*first, Receipt(customer, order, "20"), *second, Receipt(other, order, "20"));
    EXPECT_EQ(Parsed(answers[0]).GetValue("code"), "200") << run << ": " << answers[0];
    const std::string refusal =
        other == stranger
            ? "单据【" + number + "】不是本单往来单位的单据，不能结算，不能保存！"
            : "单据【" + number + "】的未结算金额为 0.00，本次结算金额 20.00 超过了未结算金额，不能保存！";
    EXPECT_EQ(Parsed(answers[1]).GetValue("code") + " " + Parsed(answers[1]).GetValue("message"),
              "300 " + refusal)
        << run;
    EXPECT_EQ(Settled(order), "20") << run;
  }
}

// A peer audits a document by sending SH 3 without who audited it and when: the host stamps the audit
// with the link's operator and MariaDB's date, as the desk's audit does, and a receipt then settles it.
// A stamp the peer sends is kept.
TEST_F(SettlementProtocolTest, AnAuditSentWithoutItsStampsIsStampedAndThenSettled) {
  PinClock("2031-05-06 10:20:00");
  const std::string customer = Partner("审核客户");
  const std::string operator_name = Value("select MC from ygsj where BH = '000'");
  ASSERT_FALSE(operator_name.empty());
  auto client = LoggedIn();
  const auto order = [&](const std::string& head) {
    return BillRequest("billsave", R"({"H":{"ID":"0","BH":"[自动]","KID":"1","DWID":")" + customer +
                                       R"(","ZHID":"7","YGID":"2","MDID":"1","JCF":"35","HJJE":"35")" + head +
                                       "}}");
  };
  struct Case {
    std::string what, first, audit, stamps;
  } const cases[] = {
      {"a draft audited by SH 3 alone", R"(,"SH":"1")", R"("SH":"3")", operator_name + "/2031-05-06"},
      {"a new order sent audited with blank stamps", R"(,"SH":"3","SHYG":"","shrq":" ")", "",
       operator_name + "/2031-05-06"},
      {"an audit with its own stamps", R"(,"SH":"1")", R"("SH":"3","SHYG":"李四","SHRQ":"2031-05-01")",
       "李四/2031-05-01"},
  };
  for (const Case& c : cases) {
    const JsonObject saved = Parsed(Ask(*client, order(c.first)));
    ASSERT_EQ(saved.GetValue("code"), "200") << c.what << ": " << saved.GetValue("message");
    const std::string id = saved.GetValue("data[0].id");
    if (!c.audit.empty()) {
      const std::string reply =
          Ask(*client, BillRequest("billsave", R"({"H":{"ID":")" + id + R"(",)" + c.audit + "}}"));
      ASSERT_EQ(Parsed(reply).GetValue("code"), "200") << c.what << ": " << reply;
    }
    EXPECT_EQ(Value("select concat_ws('/', SH, SHYG, SHRQ) from wxsj where ID = '" + id + "'"),
              "3/" + c.stamps)
        << c.what;
    const JsonObject settled = Parsed(Ask(*client, Receipt(customer, id, "35")));
    EXPECT_EQ(settled.GetValue("code"), "200") << c.what << ": " << settled.GetValue("message");
    EXPECT_EQ(Settled(id), "35") << c.what;
  }
}

// A peer's wage sheet comes without its audit's stamps: the host stamps it with the link's operator and
// MariaDB's time, as the desk stamps its sheet, so the cash summary (read by audit date) counts its
// payment; a stored sheet saved again keeps the stamps it holds.
TEST_F(SettlementProtocolTest, APeersWageSheetIsStampedAsTheDeskStampsItsSheet) {
  PinClock("2031-06-30 18:05:00");
  const std::string operator_name = Value("select MC from ygsj where BH = '000'");
  auto client = LoggedIn();
  const auto sheet = [](const std::string& id) {
    return BillRequest("billgzsave",
                       R"({"H":{"ID":")" + id +
                           R"(","BH":"GZ-2031-06","KID":"39","JSFS":"SHRQ","ZDY1":"2031-06-01",)"
                           R"("ZDY2":"2031-06-30","HJJE":"800","ZHID":"7","DWID":"0","YGID":"2",)"
                           R"("MDID":"1","BZ":"六月"}})");
  };
  const JsonObject saved = Parsed(Ask(*client, sheet("0")));
  ASSERT_EQ(saved.GetValue("code"), "200") << saved.GetValue("message");
  const std::string id = saved.GetValue("data[0].id");
  const std::string stamps = "select concat_ws('/', SHYG, SHRQ) from wxsj where ID = '" + id + "'";
  EXPECT_EQ(Value(stamps), operator_name + "/2031-06-30 18:05");
  // The cash summary's reading of the day by audit date: the sheet's payment leaves the account.
  EXPECT_EQ(Value("select sum(sfkmx.JE) from wxsj join sfkmx on sfkmx.DJID = wxsj.ID where wxsj.SHRQ >= "
                  "'2031-06-30' and wxsj.SHRQ <= '2031-06-30 23:59'"),
            "-800");
  PinClock("2031-07-02 09:00:00");
  ASSERT_EQ(Parsed(Ask(*client, sheet(id))).GetValue("code"), "200");
  EXPECT_EQ(Value(stamps), operator_name + "/2031-06-30 18:05");
}

}  // namespace
}  // namespace vz
