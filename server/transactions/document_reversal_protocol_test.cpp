// cancelaudit and delbill over the wire: the refusals, the reversal of postings, balances and stock,
// and a failure that leaves the document as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/part_line_rule.h"
#include "server/transactions/testing/bill_fixtures.h"

namespace vz {
namespace {

using namespace testing_support;

class DocumentReversalProtocolTest : public BillProtocolTest {
 protected:
  // The columns of a wxsj row joined by "/".
  std::string Head(const std::string& id, const std::string& columns) {
    return Value("select concat_ws('/', " + columns + ") from wxsj where ID='" + id + "'");
  }
};

// The options of the work orders these tests save, as the kind's stored layout holds them.
TEST_F(DocumentReversalProtocolTest, RefusalsNameWhatTheDocumentDependsOnAndChangeNothing) {
  const std::string victim = Insert("insert into wxsj (KID, BH, SH) values ('1', 'WX-victim', '3')");
  const std::string draft = Insert("insert into wxsj (KID, BH, SH) values ('1', 'WX-draft', '1')");
  const std::string settlement = Insert("insert into wxsj (KID, BH, SH) values ('8', 'JS-001', '3')");
  const std::string settled =
      Insert("insert into wxsj (KID, BH, SH, JSBH) values ('1', 'WX-settled', '3', '" + settlement + "')");
  // A sale with its own money line, settled later by a receipt.
  const std::string sale = Insert("insert into wxsj (KID, BH, SH) values ('3', 'XS-001', '3')");
  Insert("insert into sfkmx (DJID, SFKDID, KID, JE) values ('" + sale + "', '" + sale + "', '3', '100')");
  const std::string receipt = Insert("insert into wxsj (KID, BH, SH) values ('4', 'SK-001', '3')");
  Insert("insert into sfkmx (DJID, SFKDID, KID, JE) values ('" + receipt + "', '" + sale + "', '4', '100')");
  // Orders counted by wage sheets: by audit date, and by another date.
  const std::string by_audit = Insert("insert into wxsj (KID, BH) values ('39', 'GZ-1')");
  Insert("insert into gzmx (DJID, JSLX, YF) values ('" + by_audit + "', 'SHRQ', '2024-03')");
  const std::string counted =
      Insert("insert into wxsj (KID, BH, SH, JSID) values ('1', 'WX-counted', '3', '" + by_audit + "')");
  const std::string by_order_date = Insert("insert into wxsj (KID, BH) values ('39', 'GZ-2')");
  Insert("insert into gzmx (DJID, JSLX, YF) values ('" + by_order_date + "', 'ZDRQ', '2024-04')");
  const std::string counted_by_date =
      Insert("insert into wxsj (KID, BH, SH, JSID) values ('1', 'WX-dated', '3', '" + by_order_date + "')");
  // A purchase with a picture of its own.
  const std::string pictured = Insert("insert into wxsj (KID, BH, SH) values ('2', 'JH-pic', '1')");
  Insert("insert into pic (MC, DJID, TYPE) values ('b.jpg', '" + pictured + "', '5')");
  // Shipped: a work order (its shipment its own row, its visit since recorded) and a sale.
  const std::string shipped_order =
      Insert("insert into wxsj (KID, BH, SH, FJPH, HFJG) values ('1', 'WX-shipped', '1', 'SF-001', '满意')");
  Insert("insert into wxhy (DJID, HFJG, BFHR) values ('" + shipped_order + "', '2', '7')");
  const std::string shipped_sale =
      Insert("insert into wxsj (KID, BH, SH, FJPH, HFJG) values ('3', 'XS-shipped', '1', 'SF-009', '2')");
  const std::string audited_before = Value("select count(*) from wxsj where SH='3'");
  const std::string money_before = Value("select count(*) from sfkmx");

  const std::string missing = "300 获取主单数据失败！";
  const std::string wage_refusal = "此单员工工资已结算过，需要先删除 单号【2024-03】的工资单才能取消审核！";
  struct Case {
    std::string verb, id, answer;
  } cases[] = {
      {"cancelaudit", "", missing},
      {"cancelaudit", "0", missing},
      {"cancelaudit", "999999999", missing},
      // A text id never reaches a statement, not even as the number it begins with.
      {"cancelaudit", victim + "' or '1'='1", missing},
      {"delbill", victim + " or 1=1", missing},
      {"delbill", victim + "abc", missing},
      {"cancelaudit", draft, "300 未审核单据，不需反审核！"},
      {"cancelaudit", settled,
       "300 此单是由厂家结算单审核，不能直接反审核此单，需反审核厂家结算单(JS-001)！"},
      {"delbill", settled, "300 此单是由厂家结算单审核，不能直接删除此单，需先删除厂家结算单(JS-001)！"},
      {"cancelaudit", sale, "300 此记录已被【SK-001】跟进结算操作，不能删除或反审核！"},
      {"delbill", sale, "300 此记录已被【SK-001】跟进结算操作，不能删除或反审核！"},
      {"cancelaudit", counted, "300 " + wage_refusal},
      {"delbill", counted, "300 反审核失败！\r\n\r\n   " + wage_refusal},
      {"delbill", pictured, "300 此单据已有图片，请先删除图片再删除单据！"},
      {"delbill", shipped_order, "300 " + ShippedOrderDeleteText("SF-001")},
      {"delbill", shipped_sale, "300 " + ShippedOrderDeleteText("SF-009")},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) EXPECT_EQ(Answer(*client, c.verb, c.id), c.answer) << c.verb << " " << c.id;
  EXPECT_EQ(Ask(*client, BillRequest("cancelaudit", draft)),
            R"({"code":"300","message":"未审核单据，不需反审核！","data":[]})");
  EXPECT_EQ(Value("select count(*) from wxsj where SH='3'"), audited_before);
  EXPECT_EQ(Value("select count(*) from sfkmx"), money_before);
  EXPECT_EQ(Head(victim, "SH") + Head(draft, "SH"), "31");
  EXPECT_EQ(Head(shipped_order, "BH") + Head(shipped_sale, "BH"), "WX-shippedXS-shipped") << "not deleted";

  // The receipt's own money line is of its own kind, and a sheet that counted by another date does
  // not hold the audit.
  EXPECT_EQ(Ask(*client, BillRequest("cancelaudit", receipt)), R"({"code":"200","message":"","data":[]})");
  EXPECT_EQ(Answer(*client, "cancelaudit", counted_by_date), "200 ");
  EXPECT_EQ(Head(counted_by_date, "SH"), "1");
}

TEST_F(DocumentReversalProtocolTest, CancelledAuditsAndDeletesReverseBalancesPostingsAndStock) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('厂家', 0)");
  const std::string part = NewPart(10, 11);
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  auto client = LoggedIn();
  // Two audited orders: each posts 30 to both partners and takes five parts out of stock.
  auto save = [&](const std::string& number) {
    const std::string reply =
        Ask(*client,
            BillRequest("billsave",
                        R"({"H":{"ID":"0","BH":")" + number + R"(","KID":"1","DWID":")" + customer +
                            R"(","JSDWID":")" + unit +
                            R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","SHYG":"王五",)" +
                            R"("SHRQ":"2024-03-05","CJHJ":"80","BCJS":"50","YHHJ":"100","YHJS":"60",)" +
                            R"("HJJE":"180","JCF":"80","JCFJSLX":"真","YHJE":"10"},"pjlist":[{"PJID":")" +
                            part + R"(","SL":"5","DJ":"20","JE":"100"}],)" +
                            R"("pglist":[{"YGID":"2"}],"fwlist":[{"FWID":"3"}]})"));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    return Parsed(reply).GetValue("data[0].id");
  };
  const std::string first = save("WX-rev-1");
  const std::string second = save("WX-rev-2");
  auto balances = [&] {
    return Value("select YE from khsj where ID='" + unit + "'") + " " +
           Value("select YE from khsj where ID='" + customer + "'");
  };
  auto rows = [&](const std::string& id) {
    std::string counts;
    for (const char* table : {"djfygl", "sfkmx", "wxmx", "wxyg", "wxfwxm"})
      counts += Value(std::string("select count(*) from ") + table + " where DJID='" + id + "'");
    return counts;
  };
  ASSERT_EQ(balances(), "60 60");
  ASSERT_EQ(Stock(part, "1"), "0");
  ASSERT_EQ(rows(first), "82111");

  // Cancelling the audit moves the balances back and removes the postings; lines and stock stay.
  EXPECT_EQ(Answer(*client, "cancelaudit", " " + first + " "), "200 ");
  EXPECT_EQ(balances(), "30 30");
  EXPECT_EQ(rows(first), "00111");
  EXPECT_EQ(Head(first, "SH, concat('[', SHYG, SHRQ, ']')"), "1/[]");
  EXPECT_EQ(Stock(part, "1"), "0");
  EXPECT_EQ(Answer(*client, "cancelaudit", first), "300 未审核单据，不需反审核！");

  // Deleting gives the stock back; the audited second order is un-audited on the way.
  EXPECT_EQ(Answer(*client, "delbill", first), "200 ");
  EXPECT_EQ(Stock(part, "1"), "5");
  EXPECT_EQ(Answer(*client, "delbill", second), "200 ");
  EXPECT_EQ(balances(), "0 0");
  EXPECT_EQ(Stock(part, "1"), "10");
  for (const std::string& id : {first, second}) {
    EXPECT_EQ(rows(id), "00000") << id;
    EXPECT_EQ(Value("select count(*) from wxsj where ID='" + id + "'"), "0") << id;
  }
  EXPECT_EQ(Answer(*client, "delbill", first), "300 获取主单数据失败！");
}

// Amounts with a third decimal: each audit moves a partner's balance by the cents its line stores, so
// saving audited, saving again and cancelling, over and over, leaves every balance where it started.
TEST_F(DocumentReversalProtocolTest, AuditsAndCancelsOfAmountsInThousandthsLeaveEveryBalanceAsItWas) {
  struct Case {
    const char* what;
    std::string head;     // the head's own fields; DWID and JSDWID are the two partners
    std::string code;     // the kind's code (klb.KMC)
    std::string options;  // the kind's posting options, stored in its layout
    std::string lists = {};  // the lines its total is formed from
  } cases[] = {
      {"work order",
       R"("KID":"1","CJHJ":"80.005","BCJS":"50","YHHJ":"100.005","YHJS":"60","YHJE":"10",)"
       R"("HJJE":"180.02","JCF":"80.005","JCFJSLX":"真","HJFXX":"上门费-100.005-用户结算")",
       "wxsj", std::string(kOrderOptions)},
      {"purchase of 7 at 0.125", R"("KID":"2","KFID":"1","BCJS":"0","YHJE":"0")", "jh",
       R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"i,o","a":"3"}})",
       R"(,"pjlist":[{"PJID":"@","SL":"7","DJ":"0.125","JE":"0.875"}])"},
      {"sale of 3 at 3.335", R"("KID":"3","KFID":"1","BCJS":"0","YHJE":"0")", "xs",
       R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"1"}})",
       R"(,"pjlist":[{"PJID":"@","SL":"3","DJ":"3.335","JE":"10.005"}])"},
      {"receipt", R"("KID":"4","BCJS":"0.125","YHJE":"0")", "ysk",
       R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"0"}})"},
      {"income voucher", R"("KID":"7","BCJS":"3.33","YHJE":"0")", "sr",
       R"({"iq":"1","zs":"0","ip":"1","S1":{"d":"o,i","a":"0"}})",
       R"(,"szlist":[{"ZHID":"219","JE":"10.005"}])"},
  };
  const std::string part = NewPart(100, 1);
  auto client = LoggedIn();
  for (const Case& c : cases) {
    StoreKindOptions(c.code, c.options);
    const std::string customer = Insert("insert into khsj (MC, YE) values ('千分客户', 0)");
    const std::string unit = Insert("insert into khsj (MC, YE) values ('千分厂家', 0)");
    std::string lines = c.lists;
    if (const std::size_t at = lines.find('@'); at != std::string::npos) lines.replace(at, 1, part);
    const auto save = [&](const std::string& id) {
      const std::string reply = Ask(
          *client, BillRequest("billsave", R"({"H":{"ID":")" + id + R"(","BH":"QF-)" + customer + R"(",)" +
                                               c.head + R"(,"DWID":")" + customer + R"(","JSDWID":")" + unit +
                                               R"(","ZHID":"7","MDID":"1","SH":"3","SHYG":"王五",)" +
                                               R"("SHRQ":"2024-03-05"})" + lines + "}"));
      EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << c.what << ": " << reply;
      return id == "0" ? Parsed(reply).GetValue("data[0].id") : id;
    };
    // Both partners' balances, each checked against what its lines move it by.
    const auto balances = [&] {
      std::string both;
      for (const std::string& partner : {customer, unit}) {
        const std::string balance =
            FormatFixed(LeadingNumber(Value("select YE from khsj where ID='" + partner + "'")), 4);
        const std::string lines = FormatFixed(
            LeadingNumber(Value("select ifnull(sum(if(ZHID='19', JE, -JE)), 0) from djfygl where DWID='" +
                                partner + "' and ZHID in ('19', '101')")),
            4);
        EXPECT_EQ(balance, lines) << c.what << ": the balance moved by its lines";
        both += balance + " ";
      }
      return both;
    };
    const std::string id = save("0");
    const std::string audited = balances();
    for (int pair = 1; pair <= 3; ++pair) {
      save(id);
      EXPECT_EQ(balances(), audited) << c.what << ", saved again " << pair;
      ASSERT_EQ(Answer(*client, "cancelaudit", id), "200 ") << c.what;
      EXPECT_EQ(balances(), "0.0000 0.0000 ") << c.what << ", cancelled " << pair;
      save(id);
      EXPECT_EQ(balances(), audited) << c.what << ", audited again " << pair;
    }
    EXPECT_NE(audited, "0.0000 0.0000 ") << c.what << " posts a balance";
  }
}

// A desk saves an audited order for a customer that another desk deleted meanwhile, or cancels the
// audit of an order whose manufacturer was deleted since: the host's posting or reversal would move a
// balance that is no longer there. The request is refused naming the partner, and nothing of it stays.
TEST_F(DocumentReversalProtocolTest, PostingsAndReversalsOfAPartnerDeletedMeanwhileAreRefusedWhole) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('被删客户', 0)");
  const std::string unit = Insert("insert into khsj (MC, YE) values ('被删厂家', 0)");
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  auto client = LoggedIn();
  auto order = [&](const std::string& number) {
    return BillRequest(
        "billsave",
        R"({"H":{"ID":"0","BH":")" + number + R"(","KID":"1","DWID":")" + customer + R"(","JSDWID":")" +
            unit + R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SH":"3","SHYG":"王五",)" +
            R"("SHRQ":"2024-03-05","CJHJ":"80","BCJS":"50","YHHJ":"100","YHJS":"60",)" +
            R"("HJJE":"180","JCF":"80","JCFJSLX":"真","HJFXX":"上门费-100-用户结算","YHJE":"10"}})");
  };
  const std::string saved = Parsed(Ask(*client, order("WX-gone-1"))).GetValue("data[0].id");
  ASSERT_FALSE(saved.empty());
  ASSERT_EQ(Value("select YE from khsj where ID='" + unit + "'"), "30");
  const std::string posted = Value("select count(*) from djfygl where DJID='" + saved + "'");

  Insert("delete from khsj where ID='" + unit + "'");
  EXPECT_EQ(Answer(*client, "cancelaudit", saved),
            "300 此单据所选的往来单位【" + unit + "】已被删除，不能保存！");
  EXPECT_EQ(Head(saved, "SH"), "3");
  EXPECT_EQ(Value("select count(*) from djfygl where DJID='" + saved + "'"), posted);
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "30") << "the customer's balance stays";

  Insert("delete from khsj where ID='" + customer + "'");
  const JsonObject refused = Parsed(Ask(*client, order("WX-gone-2")));
  EXPECT_EQ(refused.GetValue("code") + " " + refused.GetValue("message"),
            "300 此单据所选的往来单位【" + unit + "】已被删除，不能保存！");
  EXPECT_EQ(Value("select count(*) from wxsj where BH='WX-gone-2'"), "0") << "no order";
  EXPECT_EQ(Value("select count(*) from djfygl where DWID in ('" + customer + "','" + unit +
                  "') and DJID<>'" + saved + "'"),
            "0")
      << "no posting";
}

TEST_F(DocumentReversalProtocolTest, ACarriersChargeStaysThroughCancelAndSaveAgainAndGoesWithADelete) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('运费客户', 0)");
  const std::string carrier = Insert("insert into khsj (MC, YE, WLBZ) values ('承运商', -25, '真')");
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  auto client = LoggedIn();
  const auto save = [&](const std::string& id) {
    const std::string reply = Ask(
        *client, BillRequest("billsave",
                             R"({"H":{"ID":")" + id + R"(","BH":"WX-carried","KID":"1","DWID":")" + customer +
                                 R"(","ZHID":"7","MDID":"1","SH":"3","SHYG":"王五",)" +
                                 R"("SHRQ":"2024-03-05","HJJE":"40","JCF":"40","YHHJ":"40","YHJS":"0"}})"));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    return id == "0" ? Parsed(reply).GetValue("data[0].id") : id;
  };
  const std::string order = save("0");
  // The logistics cost posting's line on the order, with the balance it moved.
  Insert("insert into djfygl (DJID, ZHID, DWID, JE, KID, FYLX) values ('" + order + "', '101', '" + carrier +
         "', '25', '1', '7')");
  const auto charge = [&] {
    return Value("select count(*) from djfygl where DJID='" + order + "' and FYLX='7'") + " " +
           Value("select YE from khsj where ID='" + carrier + "'");
  };
  EXPECT_EQ(Answer(*client, "cancelaudit", order), "200 ");
  EXPECT_EQ(charge(), "1 -25");
  save(order);
  EXPECT_EQ(charge(), "1 -25") << "saving the audited order again";
  EXPECT_EQ(Answer(*client, "delbill", order), "200 ");
  EXPECT_EQ(charge(), "0 0");
}

TEST_F(DocumentReversalProtocolTest, DeletingADocumentReleasesWhatItSettledAndGivesStockBack) {
  // An audited manufacturer settlement that audited two orders and owes its partner 50.
  const std::string partner = Insert("insert into khsj (MC, YE) values ('厂家', 50)");
  const std::string settlement = Insert("insert into wxsj (KID, BH, SH) values ('8', 'JS-rel', '3')");
  Insert("insert into djfygl (DJID, ZHID, DWID, JE) values ('" + settlement + "', '19', '" + partner +
         "', '50')");
  std::string orders[2];
  for (std::string& order : orders) {
    order = Insert("insert into wxsj (KID, SH, JSBH, JSLB, JSDWID) values ('1', '3', '" + settlement +
                   "', '1', '" + partner + "')");
  }
  // A goods document's lines: new parts out of warehouse 1, old parts into the old-part warehouse,
  // and a line that moved nothing.
  const std::string part = NewPart(5, 3);
  Insert("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + part + "', '" + old_part_warehouse_ +
         "', 0, 4, 3)");
  const std::string goods = Insert("insert into wxsj (KID, BH, SH) values ('2', 'CK-1', '1')");
  Insert("insert into wxmx (DJID, PJID, KFID, SL, KCSL) values ('" + goods + "', '" + part +
         "', '1', -3, -3), ('" + goods + "', '" + part + "', '" + old_part_warehouse_ + "', 2, 2), ('" +
         goods + "', '" + part + "', '1', 0, 0)");
  Insert("insert into cg_sfkmx (DJID, JE) values ('" + goods + "', '9')");
  Insert("insert into cg_djfygl (DJID, JE) values ('" + goods + "', '9')");

  auto client = LoggedIn();
  EXPECT_EQ(Answer(*client, "delbill", settlement), "200 ");
  EXPECT_EQ(Value("select YE from khsj where ID='" + partner + "'"), "0");
  for (const std::string& order : orders) {
    EXPECT_EQ(Head(order, "SH, concat('[', JSBH, JSLB, JSDWID, ']')"), "1/[]") << order;
  }
  EXPECT_EQ(Answer(*client, "delbill", goods), "200 ");
  EXPECT_EQ(Stock(part, "1") + " " + Stock(part, old_part_warehouse_, "JJSL"), "8 2");
  EXPECT_EQ(Value("select count(*) from wxmx where DJID='" + goods + "'") +
                Value("select count(*) from cg_sfkmx where DJID='" + goods + "'") +
                Value("select count(*) from cg_djfygl where DJID='" + goods + "'"),
            "000");
}

TEST_F(DocumentReversalProtocolTest, DeletingFreesTheWageSheetsOrdersAndGivesTakenOverQuantitiesBack) {
  // An audited wage sheet that settled two orders; a third order belongs to another sheet.
  const std::string sheet = Insert("insert into wxsj (KID, BH, SH) values ('39', 'GZ-del', '3')");
  Insert("insert into gzmx (DJID, JSLX, YF) values ('" + sheet + "', 'ZDRQ', '2024-05')");
  Insert("insert into djfygl (DJID, ZHID, JE, KID) values ('" + sheet + "', '257', '300', '39')");
  const std::string other_sheet = Insert("insert into wxsj (KID, BH, SH) values ('39', 'GZ-other', '3')");
  const std::string order_sql = "insert into wxsj (KID, SH, JSID) values ('1', '1', '";
  const std::string settled[] = {Insert(order_sql + sheet + "')"), Insert(order_sql + sheet + "')")};
  const std::string elsewhere = Insert(order_sql + other_sheet + "')");
  const auto marks = [&] {
    return Head(settled[0], "JSID") + "/" + Head(settled[1], "JSID") + "/" + Head(elsewhere, "JSID");
  };

  // A request line of 10, of which a purchase took 4 and a transfer 3 (its mirror line carries the 3
  // without having added it).
  const std::string part = NewPart(20, 5);
  const std::string request = Insert("insert into wxsj (KID, BH, SH) values ('15', 'SQ-1', '1')");
  const std::string source = Insert("insert into wxmx (DJID, PJID, KFID, SL, TYSL) values ('" + request +
                                    "', '" + part + "', '1', 10, 7)");
  const std::string purchase = Insert("insert into wxsj (KID, BH, SH) values ('2', 'CG-1', '1')");
  Insert("insert into wxmx (DJID, PJID, KFID, SL, KCSL, TYSL, TYDID) values ('" + purchase + "', '" + part +
         "', '1', 4, 4, 4, '" + source + "')");
  const std::string transfer = Insert("insert into wxsj (KID, BH, SH) values ('6', 'DB-1', '1')");
  Insert("insert into wxmx (DJID, PJID, KFID, SL, KCSL, TYSL, TYDID, ZT) values ('" + transfer + "', '" +
         part + "', '1', -3, -3, 3, '" + source + "', ''), ('" + transfer + "', '" + part +
         "', '1', 3, 3, 3, '" + source + "', 'DB')");
  const auto taken = [&] { return Value("select TYSL from wxmx where ID='" + source + "'"); };

  auto client = LoggedIn();
  // An un-audit keeps the sheet, its lines and so its marks.
  EXPECT_EQ(Answer(*client, "cancelaudit", sheet), "200 ");
  EXPECT_EQ(marks(), sheet + "/" + sheet + "/" + other_sheet);
  EXPECT_EQ(Answer(*client, "delbill", sheet), "200 ");
  EXPECT_EQ(marks(), "//" + other_sheet);
  EXPECT_EQ(Value("select count(*) from gzmx where DJID='" + sheet + "'"), "0");

  EXPECT_EQ(Answer(*client, "delbill", purchase), "200 ");
  EXPECT_EQ(taken(), "3");
  EXPECT_EQ(Answer(*client, "delbill", transfer), "200 ");
  EXPECT_EQ(taken(), "0");
  EXPECT_EQ(Stock(part, "1"), "16");
}

TEST_F(DocumentReversalProtocolTest, ADocumentDeletedWithoutAnAuditTakesWhatItPostedWithIt) {
  auto client = LoggedIn();
  // A wage sheet posts its payment without being audited.
  const std::string saved =
      Ask(*client, BillRequest("billgzsave", R"({"H":{"ID":"0","BH":"GZ-plain","KID":"39","JSFS":"SHRQ",)"
                                             R"("ZDY1":"2033-01-01","ZDY2":"2033-01-31","HJJE":"80",)"
                                             R"("ZHID":"7","DWID":"0","MDID":"1"},"gzlist":""})"));
  const std::string sheet = Parsed(saved).GetValue("data[0].id");
  ASSERT_NE(sheet, "") << saved;
  // An order un-audited earlier keeps its carrier's charge and the balance the charge moved.
  const std::string carrier = Insert("insert into khsj (MC, YE, WLBZ) values ('承运商', -25, '真')");
  const std::string order = Insert("insert into wxsj (KID, BH, SH) values ('1', 'WX-kept', '1')");
  Insert("insert into djfygl (DJID, ZHID, DWID, JE, KID, FYLX) values ('" + order + "', '101', '" + carrier +
         "', '25', '1', '7')");
  const auto posted = [&](const std::string& id) {
    return Value("select count(*) from djfygl where DJID='" + id + "'") + "/" +
           Value("select count(*) from sfkmx where DJID='" + id + "'");
  };
  ASSERT_EQ(posted(sheet), "2/1");

  EXPECT_EQ(Answer(*client, "delbill", sheet), "200 ");
  EXPECT_EQ(posted(sheet), "0/0");
  EXPECT_EQ(Answer(*client, "delbill", order), "200 ");
  EXPECT_EQ(posted(order), "0/0");
  EXPECT_EQ(Value("select YE from khsj where ID='" + carrier + "'"), "0");
}

TEST_F(DocumentReversalProtocolTest, ADeleteThatFailsAfterTheReversalLeavesTheDocumentAudited) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 40)");
  const std::string part = NewPart(5, 3);
  const std::string order = Insert("insert into wxsj (KID, BH, SH) values ('1', 'WX-stuck', '3')");
  Insert("insert into djfygl (DJID, ZHID, DWID, JE) values ('" + order + "', '19', '" + customer +
         "', '40')");
  Insert("insert into sfkmx (DJID, SFKDID, KID, JE) values ('" + order + "', '" + order + "', '1', '40')");
  // The second line names no warehouse: its stock cannot be given back.
  Insert("insert into wxmx (DJID, PJID, KFID, SL, KCSL) values ('" + order + "', '" + part +
         "', '1', -2, -2), ('" + order + "', '" + part + "', '', -1, -1)");

  auto client = LoggedIn();
  EXPECT_EQ(Answer(*client, "delbill", order),
            "300 error:获取参数错误！以下参数可能错误：[kfid:_pjid:" + part + "]");
  EXPECT_EQ(Head(order, "SH"), "3");
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "40");
  EXPECT_EQ(Value("select count(*) from djfygl where DJID='" + order + "'") +
                Value("select count(*) from sfkmx where DJID='" + order + "'") +
                Value("select count(*) from wxmx where DJID='" + order + "'"),
            "112");
  EXPECT_EQ(Stock(part, "1"), "5");
}

TEST_F(DocumentReversalProtocolTest, ConcurrentCancelsOfOneDocumentMoveTheBalanceBackOnce) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('客户', 70)");
  const std::string order = Insert("insert into wxsj (KID, BH, SH) values ('1', 'WX-race', '3')");
  Insert("insert into djfygl (DJID, ZHID, DWID, JE) values ('" + order + "', '19', '" + customer +
         "', '70')");
  const std::vector<std::string> replies = AskAtOnce(BillRequest("cancelaudit", order));
  int cancelled = 0;
  for (const std::string& reply : replies) {
    const JsonObject answer = Parsed(reply);
    if (answer.GetValue("code") == "200") {
      ++cancelled;
    } else {
      EXPECT_EQ(answer.GetValue("message"), "未审核单据，不需反审核！") << reply;
    }
  }
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(Value("select YE from khsj where ID='" + customer + "'"), "0");
}

// A deleted order takes with it what exists only for it: its own reminders, follow-up answers and the
// rewards built from them, contact cards with their reminders. Rows of other records that carry the
// same number in the same columns stay. A complaint about the order, or a picture of it, keeps it.
TEST_F(DocumentReversalProtocolTest, ADeletedOrderTakesItsDependentsAndAComplaintOrPictureKeepsIt) {
  const std::string order = Insert("insert into wxsj (KID, BH, SH) values ('1', 'WX-dep', '1')");
  const std::string card = Insert("insert into khlx (DJID, TZNR) values ('" + order + "', '通知')");
  ASSERT_NE(card, order) << "the card's reminder must not read as the other card's below";
  for (const std::string& kind : {std::string("预约"), std::string("派单")})
    Insert("insert into tctx (DJID, KID) values ('" + order + "', '" + kind + "')");
  Insert("insert into tctx (DJID, KID) values ('" + card + "', 'khlx')");
  Insert("insert into hfmx (DJID, HFID) values ('" + order + "', '1')");
  Insert("insert into ygjlcf (DJID, YGID, TYPE, JE, WXID) values ('" + order + "', '2', '4', 5, " + order +
         ")");
  // Another record's rows under the same number: an SMS notice, a card's reminder, a complaint's penalty.
  Insert("insert into tctx (DJID, KID) values ('" + order + "', '收到短信'), ('" + order + "', 'khlx')");
  Insert("insert into ygjlcf (DJID, YGID, TYPE, JE) values ('" + order + "', '2', '2', -5)");
  const auto left = [&] {
    return Value("select count(*) from tctx where DJID='" + order + "' or DJID='" + card + "'") + "/" +
           Value("select count(*) from khlx where DJID='" + order + "'") + "/" +
           Value("select count(*) from hfmx where DJID='" + order + "'") + "/" +
           Value("select count(*) from ygjlcf where DJID='" + order + "'");
  };
  ASSERT_EQ(left(), "5/1/1/2");

  auto client = LoggedIn();
  // Kept by a complaint (about the order, or naming it as its rework order) or by a picture.
  struct Keeper {
    std::string insert, message;
  } keepers[] = {
      {"insert into ts (BH, WXID) values ('TS-1', '" + order + "')", "此单据已有投诉记录，不能删除！"},
      {"insert into ts (BH, XID) values ('TS-2', '" + order + "')", "此单据已有投诉记录，不能删除！"},
      {"insert into pic (MC, DJID, TYPE) values ('a.jpg', '" + order + "', '1')",
       "此单据已有图片，请先删除图片再删除单据！"},
  };
  for (const Keeper& keeper : keepers) {
    const std::string id = Insert(keeper.insert);
    EXPECT_EQ(Answer(*client, "delbill", order), "300 " + keeper.message) << keeper.insert;
    EXPECT_EQ(Head(order, "BH"), "WX-dep") << keeper.insert;
    EXPECT_EQ(left(), "5/1/1/2") << keeper.insert;
    const std::string table = keeper.insert.substr(12, keeper.insert.find(' ', 12) - 12);
    Insert("delete from " + table + " where ID='" + id + "'");
  }

  EXPECT_EQ(Answer(*client, "delbill", order), "200 ");
  EXPECT_EQ(Head(order, "BH"), "");
  EXPECT_EQ(left(), "2/0/0/1");
  EXPECT_EQ(Values("select KID from tctx where DJID='" + order + "' order by KID"), "khlx 收到短信");
  EXPECT_EQ(Value("select TYPE from ygjlcf where DJID='" + order + "'"), "2");
}

// A purchase saved through the host and deleted again leaves the part's average cost as it found it:
// 10 pieces at 8 and 10 bought at 12 average 10; the delete takes the 10 at 12 back out, back to 8. The
// kind's layout says whether it averages, for the save as for the delete: the built-in one for a purchase,
// or a stored one.
TEST_F(DocumentReversalProtocolTest, APurchaseSavedAndDeletedLeavesTheAverageCostAsBefore) {
  struct Case {
    const char* what;
    std::string kind, code, stored_layout;
    std::string saved_price, deleted_price;
  } cases[] = {
      {"a purchase with the built-in layout", "2", "jh", "", "10", "8"},
      {"a kind whose stored layout averages", "24", "hl",
       "{H:{BZ:{w:80,f:function(a){return '}';}}},B:{iq:'1',S1:{d:'i,o',a:'3'}}}", "10", "8"},
      {"a purchase whose stored layout does not average", "2", "jh", "{B:{iq:1,S1:{d:'i,o',a:'1'}}}", "8",
       "8"},
  };
  auto client = LoggedIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stored text holds single quotes.
    const std::string layout_row = c.stored_layout.empty()
                                       ? std::string()
                                       : Insert("insert into sysinfo (BH, MC, SZ) values ('" + c.code +
                                                "', '', '" + db_.Escape(c.stored_layout) + "')");
    const std::string part = NewPart(10, 8);
    const std::string document = R"({"H":{"ID":"0","BH":"[自动]","KID":")" + c.kind +
                                 R"(","KFID":"1","SH":"1"},"pjlist":[{"PJID":")" + part +
                                 R"(","SL":"10","DJ":"12","JE":"120"}]})";
    const JsonObject saved = Parsed(Ask(*client, BillRequest("billsave", document)));
    ASSERT_EQ(saved.GetValue("code"), "200");
    EXPECT_EQ(Stock(part, "1") + " @" + FormatNumber(LeadingNumber(Stock(part, "1", "Price"))),
              "20 @" + c.saved_price);

    EXPECT_EQ(Answer(*client, "delbill", saved.GetValue("data[0].id")), "200 ");
    EXPECT_EQ(Stock(part, "1") + " @" + FormatNumber(LeadingNumber(Stock(part, "1", "Price"))),
              "10 @" + c.deleted_price);
    if (!layout_row.empty()) Insert("delete from sysinfo where ID='" + layout_row + "'");
  }
}

// A document of a kind that does not count stock: its save moved nothing (its lines say so), its
// shipment moved what it sent. Shipped, its delete is refused: the pieces that left come back only
// through a document that receives them, and nothing moves. A document that was not shipped, deleted,
// gives back exactly what its lines say they moved; a line that never said what it moved (the host's
// start filled every older line once) moved nothing, as the desk reads it.
TEST_F(DocumentReversalProtocolTest, ADeletedDocumentGivesBackWhatItsLinesSayTheyMoved) {
  const std::string shipped = NewPart(10, 4);
  const std::string older = NewPart(2, 4);
  const auto document = [&](const std::string& number) {
    const std::string id =
        Insert("insert into wxsj (KID, BH, SH, HHZT) values ('3', '" + number + "', '1', '待发')");
    Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ, KCSL) values ('" + id + "', '" + shipped +
           "', '1', -2, '-2', 9, 0), ('" + id + "', '" + shipped + "', '1', -1, '0', 9, 0)");
    Insert("insert into wxmx (DJID, PJID, KFID, SL, XSL, DJ) values ('" + id + "', '" + older +
           "', '1', -3, '0', 9)");
    return id;
  };
  const std::string sent = document("XS-ship");
  auto client = LoggedIn();
  ASSERT_EQ(Answer(*client, "billsendgoods", R"({"H":{"ID":")" + sent + R"("}})"), "200 ");
  ASSERT_EQ(Stock(shipped, "1"), "8");
  EXPECT_EQ(Values("select concat_ws('/', SL, KCSL) from wxmx where DJID='" + sent + "' and PJID='" +
                   shipped + "' order by ID"),
            "-2/-2 -1/0");
  EXPECT_EQ(Answer(*client, "delbill", sent), "300 " + ShippedOrderDeleteText(""));
  EXPECT_EQ(Stock(shipped, "1"), "8") << "the shipped pieces stay shipped";

  // The same lines, their pieces taken at the save (their KCSL says so), no shipment.
  const std::string taken = document("XS-taken");
  Insert("update wxmx set KCSL = -2 where DJID = '" + taken + "' and XSL = '-2'");
  Insert("update wxmx set XSL = '0' where DJID = '" + taken + "'");
  EXPECT_EQ(Answer(*client, "delbill", taken), "200 ");
  EXPECT_EQ(Stock(shipped, "1"), "10") << "the two pieces its lines moved, not the line that moved nothing";
  EXPECT_EQ(Stock(older, "1"), "2");
}
// An audited order saved again by a peer: a save that changes its money (its totals, a line's price) or
// takes its audit away takes back what the audit posted, so what refuses cancelling the audit refuses
// the save, with cancelaudit's own text, and nothing moves; a save that changes no money (its state)
// goes through whatever holds the audit.
TEST_F(DocumentReversalProtocolTest, ASaveThatChangesTheMoneyOfAHeldAuditedOrderIsRefusedAsCancelaudit) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('结算客户', 0)");
  const std::string part = NewPart(100, 2);
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  auto client = LoggedIn();
  // The head: 41 charged (check fee 30, the line 11), 20 paid on it, 21 owed by the customer.
  const auto head = [&](const std::string& id, const std::string& number, const std::string& rest) {
    return R"("H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":"1","DWID":")" + customer +
           R"(","ZHID":"7","KFID":"1","YGID":"2","MDID":"1","SHYG":"王五","SHRQ":"2024-03-05","YHJS":"20",)" +
           R"("CJHJ":"0",)" + rest + "}";
  };
  const std::string as_stored = R"("SH":"3","HJJE":"41","JCF":"30","CLF":"11","YHHJ":"41")";
  const auto new_order = [&](const std::string& number) {
    const std::string reply =
        Ask(*client, BillRequest("billsave", "{" + head("0", number, as_stored) + R"(,"pjlist":[{"PJID":")" +
                                                 part + R"(","SL":"1","DJ":"11","JE":"11"}]})"));
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
    return Parsed(reply).GetValue("data[0].id");
  };
  // What the order holds and posted, the customer's balance and the part's stock.
  const auto stored = [&](const std::string& id) {
    const std::string where = " where DJID='" + id + "'";
    return Head(id, "SH, HJJE, JCF, CLF, YHHJ, CJHJ, YHJS") + " | " +
           Values("select concat_ws('/', PJID, SL, DJ, JE, KCSL) from wxmx" + where + " order by ID") +
           " | " +
           Values("select concat_ws('/', ZHID, DWID, JE) from djfygl" + where + " order by ZHID, JE") +
           " | " +
           Values("select concat_ws('/', ZHID, DWID, JE, SFKDID) from sfkmx" + where + " order by ID") +
           " | " + Value("select YE from khsj where ID='" + customer + "'") + " | " + Stock(part, "1");
  };
  const auto line_of = [&](const std::string& id) {
    return Value("select ID from wxmx where DJID='" + id + "'");
  };

  // What holds the audit, made on a saved order.
  const auto by_receipt = [&](const std::string& order) {
    const std::string receipt = Insert("insert into wxsj (KID, BH, SH) values ('4', 'YS-000001', '3')");
    Insert("insert into sfkmx (DJID, SFKDID, KID, DWID, JE) values ('" + receipt + "', '" + order +
           "', '4', '" + customer + "', '21')");
  };
  const auto by_settlement = [&](const std::string& order) {
    const std::string settlement = Insert("insert into wxsj (KID, BH, SH) values ('8', 'JS-held', '3')");
    Insert("update wxsj set JSBH='" + settlement + "' where ID='" + order + "'");
  };
  const auto by_wage_sheet = [&](const std::string& order) {
    const std::string sheet = Insert("insert into wxsj (KID, BH) values ('39', 'GZ-held')");
    Insert("insert into gzmx (DJID, JSLX, YF) values ('" + sheet + "', 'SHRQ', '2024-03')");
    Insert("update wxsj set JSID='" + sheet + "' where ID='" + order + "'");
  };
  // What the peer sends of a stored order: its head, and its one line by ID with what else the item
  // carries.
  struct Change {
    const char* what;
    std::string head, item;
  } changes[] = {
      {"a lower total", R"("SH":"3","HJJE":"30","JCF":"19","CLF":"11","YHHJ":"30")", ""},
      {"another price on its line", R"("SH":"3","HJJE":"45","JCF":"30","CLF":"15","YHHJ":"45")",
       R"(,"DJ":"15","JE":"15")"},
      {"its audit taken away", R"("SH":"1","HJJE":"41","JCF":"30","CLF":"11","YHHJ":"41")", ""},
  };
  const struct Hold {
    const char* what;
    std::function<void(const std::string&)> make;
  } holds[] = {{"a later receipt", by_receipt},
               {"a manufacturer settlement", by_settlement},
               {"a wage sheet by audit date", by_wage_sheet}};
  int made = 0;
  const auto save_again = [&](const std::string& id, const std::string& head_rest, const std::string& item,
                              const std::string& lists = "") {
    return Answer(*client, "billsave",
                  "{" + head(id, Head(id, "BH"), head_rest) + R"(,"pjlist":[{"ID":")" + line_of(id) + "\"" +
                      item + "}]" + lists + "}");
  };
  for (const Hold& hold : holds) {
    for (const Change& change : changes) {
      const std::string id = new_order("WX-held-" + std::to_string(++made));
      hold.make(id);
      const std::string before = stored(id);
      const std::string answer = save_again(id, change.head, change.item);
      EXPECT_NE(answer.substr(0, 4), "200 ") << hold.what << ", " << change.what;
      EXPECT_EQ(answer, Answer(*client, "cancelaudit", id)) << hold.what << ", " << change.what;
      EXPECT_EQ(stored(id), before) << hold.what << ", " << change.what << ": nothing moved";
    }
    // Its state, remark and dispatch changed, its money as stored: stored, and its postings stay as they
    // were.
    const std::string id = new_order("WX-held-" + std::to_string(++made));
    hold.make(id);
    const std::string before = stored(id);
    EXPECT_EQ(
        save_again(id, as_stored + R"(,"HHZT":"已完工","BZ":"已回访")", "", R"(,"pglist":[{"YGID":"2"}])"),
        "200 ")
        << hold.what;
    EXPECT_EQ(Head(id, "HHZT, BZ"), "已完工/已回访") << hold.what;
    EXPECT_EQ(Value("select YGID from wxyg where DJID='" + id + "'"), "2") << hold.what;
    EXPECT_EQ(stored(id), before) << hold.what;
  }
  const std::string received = Value("select ID from wxsj where BH='WX-held-1'");
  EXPECT_EQ(save_again(received, changes[0].head, ""),
            "300 此记录已被【YS-000001】跟进结算操作，不能删除或反审核！");

  // Nothing holding it, the same lower total is saved and posted again.
  const std::string free = new_order("WX-free");
  EXPECT_EQ(save_again(free, changes[0].head, ""), "200 ");
  EXPECT_EQ(Head(free, "SH, HJJE, YHHJ"), "3/30/30");
  EXPECT_EQ(Values("select JE from djfygl where ZHID='19' and DJID='" + free + "'"), "10.00");
}

// A receipt settles an audited order while a peer's save lowers the order's total: the receipt's money
// line is written but not yet committed when the save starts. The save reads what settles the order as
// committed and waits for it, so it is refused naming the receipt, run after run; without that it reads
// the order as unsettled and stores the lower total under the receipt's 21.
TEST_F(DocumentReversalProtocolTest, AReceiptSettlingAnOrderWhileItsSaveRunsRefusesTheSave) {
  const std::string customer = Insert("insert into khsj (MC, YE) values ('并发客户', 0)");
  StoreKindOptions("wxsj", std::string(kOrderOptions));
  auto client = LoggedIn();
  const auto order = [&](const std::string& id, const std::string& number, const std::string& money) {
    return R"({"H":{"ID":")" + id + R"(","BH":")" + number + R"(","KID":"1","DWID":")" + customer +
           R"(","ZHID":"7","MDID":"1","SH":"3","SHYG":"王五","SHRQ":"2024-03-05","YHJS":"20","CJHJ":"0",)" +
           money + "}}";
  };
  for (int run = 1; run <= 10; ++run) {
    const std::string number = "WX-settling-" + std::to_string(run);
    const JsonObject saved = Parsed(
        Ask(*client, BillRequest("billsave", order("0", number, R"("HJJE":"41","JCF":"41","YHHJ":"41")"))));
    ASSERT_EQ(saved.GetValue("code"), "200") << run;
    const std::string id = saved.GetValue("data[0].id");
    const std::string receipt =
        Insert("insert into wxsj (KID, BH, SH) values ('4', 'YS-settling-" + std::to_string(run) + "', '3')");
    MysqlConnection other;
    ASSERT_TRUE(database_->Connect(other));
    ASSERT_TRUE(other.Begin()) << other.error();
    ASSERT_TRUE(other.Execute("insert into sfkmx (DJID, SFKDID, KID, DWID, JE) values ('" + receipt + "', '" +
                              id + "', '4', '" + customer + "', '21')"))
        << other.error();
    std::string answer;
    std::thread save([&] {
      answer = Answer(*client, "billsave", order(id, number, R"("HJJE":"30","JCF":"30","YHHJ":"30")"));
    });
    // Long enough for the save to reach its read of what settles the order, most runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(other.Commit()) << other.error();
    save.join();
    EXPECT_EQ(answer,
              "300 此记录已被【YS-settling-" + std::to_string(run) + "】跟进结算操作，不能删除或反审核！")
        << run;
    EXPECT_EQ(Head(id, "HJJE, YHHJ"), "41/41") << run;
  }
}

}  // namespace
}  // namespace vz
