// The manufacturer settlement against the host: attaching and releasing orders, the over-amount
// refusal, and the audit's rows with the repair cost weighed by quantity.
#include <gtest/gtest.h>

#include <memory>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/parts_status.h"
#include "client/documents/settlement_save.h"
#include "client/documents/table_gateway.h"
#include "client/documents/testing/posting_fixture.h"
#include "client/documents/unaudit_delete.h"

namespace vz {
namespace {

class Settlement : public testing_support::PostingFixture {
 protected:
  static Row Head(const std::string& maker, const char* total, const char* settled, const char* discount,
                  const char* account = "7") {
    Row head;
    head.Set("BH", kAutoNumberText);
    head.Set("KID", "8");
    head.Set("DWID", maker);
    head.Set("ZHID", account);
    head.Set("HJJE", total);
    head.Set("BCJS", settled);
    head.Set("YHJE", discount);
    return head;
  }
  static RowSet SettlementLines(const std::string& settlement, const std::string& maker,
                                std::initializer_list<std::pair<std::string, const char*>> orders) {
    RowSet lines;
    for (const auto& [order, amount] : orders) {
      Row line;
      line.Set("DJID", settlement);
      line.Set("JE", "0");
      line.Set("XJE", amount);
      line.Set("SFKDID", order);
      line.Set("SFKDKID", "1");
      line.Set("TYPE", "进");
      line.Set("DWID", maker);
      line.Set("KID", "8");
      line.Set("ZHID", "7");
      line.Set("JSLB", "1");
      lines.Append(line);
    }
    return lines;
  }
  static std::string Marks(const std::string& order) {
    const Row row = service_->GetHeadById(order);
    return row.Get("JSBH") + "/" + row.Get("JSLB") + "/" + row.Get("JSDWID") + "/" + row.Get("HHZT");
  }
};

TEST_F(Settlement, SavingAttachesTheChosenOrdersAndReleasesDroppedOnes) {
  const std::string maker = MakePartner("maker");
  const std::string a = MakeHead("KID='1',SH='3',HHZT='已完工'");
  const std::string b = MakeHead("KID='1',SH='3',HHZT='已完工'");
  Row head = Head(maker, "100", "0", "0");
  ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {a, b}, "", ""), "");
  ASSERT_GT(head.GetID(), 0);
  const std::string id = Id(head.GetID());
  EXPECT_EQ(service_->GetHeadById(id).GetBH().substr(0, 2), "JS");
  EXPECT_EQ(Marks(a), id + "/厂家结算/" + maker + "/已完工");
  EXPECT_EQ(Marks(b), id + "/厂家结算/" + maker + "/已完工");

  ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {b}, "已结算", ""), "");
  EXPECT_EQ(service_->GetHeadById(id).GetBH(), head.GetBH());  // saved again from the same Row
  EXPECT_EQ(head.GetBH().substr(0, 2), "JS");
  EXPECT_EQ(Marks(a), "///已完工");
  EXPECT_EQ(Marks(b), id + "/厂家结算/" + maker + "/已结算");

  Row empty = Head(maker, "0", "0", "0");
  EXPECT_EQ(SaveManufacturerSettlement(*service_, empty, {}, "", ""), "没有可保存的明细数据");
  EXPECT_EQ(empty.GetID(), 0);
  EXPECT_EQ(Count("wxsj where KID='8'"), 1);
}

TEST_F(Settlement, AnOrderAnotherDeskSettledAfterItWasPickedRefusesTheSaveAndNamesIt) {
  const std::string maker = MakePartner("maker");
  const std::string a = MakeHead("KID='1',SH='3',BH='WX-PICK-A'");
  const std::string b = MakeHead("KID='1',SH='3',BH='WX-PICK-B'");
  const int settlements = Count("wxsj where KID='8'");
  // Both desks picked WX-PICK-A from the list of free orders; the other desk saves first.
  const std::unique_ptr<DataClient> other = host_->Link();
  const Row their_login = DataService(*other).LogIn("", testing_support::kAdminCode,
                                                    testing_support::kAdminPassword, host_->database());
  ASSERT_FALSE(their_login.Get("ID").empty());
  DocumentService theirs(*other);
  theirs.SetOperator({their_login.Get("ID"), "别台", their_login.Get("MDID")});
  Row their_head = Head(maker, "50", "0", "0");
  ASSERT_EQ(SaveManufacturerSettlement(theirs, their_head, {a}, "", ""), "");
  const std::string their_id = Id(their_head.GetID());

  Row head = Head(maker, "100", "0", "0");
  EXPECT_EQ(SaveManufacturerSettlement(*service_, head, {a, b}, "已结算", ""),
            "以下工单已被其他结算单选取或已删除，不能保存：WX-PICK-A");
  EXPECT_EQ(head.GetID(), 0);
  EXPECT_EQ(Count("wxsj where KID='8'"), settlements + 1) << "no second settlement";
  EXPECT_EQ(Marks(a), their_id + "/厂家结算/" + maker + "/") << "the other desk's claim stays";
  EXPECT_EQ(Marks(b), "///");

  // Saved again, the other desk's own settlement keeps its order.
  ASSERT_EQ(SaveManufacturerSettlement(theirs, their_head, {a}, "已结算", ""), "");
  EXPECT_EQ(Marks(a), their_id + "/厂家结算/" + maker + "/已结算");
  other->Disconnect();
}

// Two desks on one stored settlement of order A. The other desk adds order B and saves; this desk, still
// showing A alone, saves again: refused, B stays the other desk's claim. Each save writes only the head
// fields it changed: the other desk's remark stays under this desk's new total, and the remark changed
// on both desks refuses the second, naming it.
TEST_F(Settlement, AStoredSettlementReleasesOnlyTheOrdersItShowedAndWritesOnlyWhatItChanged) {
  const std::string maker = MakePartner("maker two desks");
  const std::string a = MakeHead("KID='1',SH='3',BH='WX-HELD-A'");
  const std::string b = MakeHead("KID='1',SH='3',BH='WX-HELD-B'");
  Row saved = Head(maker, "50", "0", "0");
  ASSERT_EQ(SaveManufacturerSettlement(*service_, saved, {a}, "", ""), "");
  const std::string id = Id(saved.GetID());
  const std::unique_ptr<DataClient> other = host_->Link();
  const Row their_login = DataService(*other).LogIn("", testing_support::kAdminCode,
                                                    testing_support::kAdminPassword, host_->database());
  ASSERT_FALSE(their_login.Get("ID").empty());
  DocumentService theirs(*other);
  theirs.SetOperator({their_login.Get("ID"), "别台", their_login.Get("MDID")});
  const auto shown_here = [&](const Row& head, const std::vector<std::string>& orders) {
    ShownSettlement shown(head.Get("SH"));
    shown.head = &head;
    shown.orders = &orders;
    return shown;
  };

  // Shown here with A alone; the other desk adds B.
  const Row shown = service_->GetHeadById(id);
  const std::vector<std::string> shown_orders = {a};
  Row their_head = theirs.GetHeadById(id);
  ASSERT_EQ(SaveManufacturerSettlement(theirs, their_head, {a, b}, "", their_head.Get("SH")), "");
  Row head = shown;
  head.Set("BZ", "本台");
  EXPECT_EQ(SaveManufacturerSettlement(*service_, head, {a}, "", shown_here(shown, shown_orders)),
            kSettlementOrdersMovedText);
  EXPECT_EQ(Marks(b), id + "/厂家结算/" + maker + "/") << "the other desk's order stays claimed";
  EXPECT_EQ(service_->GetHeadById(id).Get("BZ"), "");

  // Shown here with A and B; the other desk changes the remark, this desk the total: both stay.
  const Row shown_both = service_->GetHeadById(id);
  const std::vector<std::string> both = {a, b};
  their_head = theirs.GetHeadById(id);
  their_head.Set("BZ", "别台备注");
  ASSERT_EQ(SaveManufacturerSettlement(theirs, their_head, {a, b}, "", their_head.Get("SH")), "");
  head = shown_both;
  head.Set("HJJE", "80");
  ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {a, b}, "", shown_here(shown_both, both)), "");
  Row stored = service_->GetHeadById(id);
  EXPECT_EQ(stored.Get("BZ"), "别台备注");
  EXPECT_DOUBLE_EQ(LeadingNumber(stored.Get("HJJE")), 80);

  // Both change the remark: the second is refused naming it.
  head = stored;
  head.Set("BZ", "本台备注");
  their_head = theirs.GetHeadById(id);
  their_head.Set("BZ", "别台再改");
  ASSERT_EQ(SaveManufacturerSettlement(theirs, their_head, {a, b}, "", their_head.Get("SH")), "");
  EXPECT_EQ(SaveManufacturerSettlement(*service_, head, {a, b}, "", shown_here(stored, both)),
            "此单据的【备注】已被他人更改，不能保存！");
  EXPECT_EQ(service_->GetHeadById(id).Get("BZ"), "别台再改");
  other->Disconnect();
}

TEST_F(Settlement, AuditRefusesMoreThanTheTotalAndPostsTheRest) {
  const std::string maker = MakePartner("maker", 10);
  const std::string a = MakeHead("KID='1',SH='1'");
  const std::string b = MakeHead("KID='1',SH='1'");
  AddLine(a, "CBDJ='10',SL='-2'");
  AddLine(a, "CBDJ='5',SL='-1'");
  AddLine(b, "CBDJ='7.5',SL='-2'");
  Row head = Head(maker, "200", "120", "30");
  ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {a, b}, "", ""), "");
  const std::string id = Id(head.GetID());
  const RowSet lines = SettlementLines(id, maker, {{a, "120"}, {b, "80"}});

  Row over = head;
  over.Set("BCJS", "170.01");
  EXPECT_EQ(AuditManufacturerSettlement(*service_, over, lines, Options("1", "o,i", "5")),
            "本次结算+优惠 金额大于合计金额，不能结算！");
  EXPECT_EQ(Count("sfkmx where DJID='" + id + "'"), 0);

  ASSERT_EQ(AuditManufacturerSettlement(*service_, head, lines, Options("1", "o,i", "5")), "");
  EXPECT_EQ(Rows("sfkmx", "SFKDID,SFKDKID,JE,XJE", "DJID='" + id + "'"),
            a + "/1/0/120 " + b + "/1/0/80 " + id + "/1/120.00/0");
  EXPECT_EQ(Postings(id), "7/" + maker + "/120.00 231/" + maker + "/30.00 212/" + maker + "/200.00 228/" +
                              maker + "/40.00 19/" + maker + "/50.00");
  EXPECT_DOUBLE_EQ(Balance(maker), 60);
  for (const std::string& document : {id, a, b}) {
    const Row row = service_->GetHeadById(document);
    EXPECT_EQ(row.Get("SH") + "/" + row.Get("SHYG"), "3/" + login_.Get("MC")) << document;
  }
  // Audited once, it posts nothing more.
  EXPECT_EQ(AuditManufacturerSettlement(*service_, head, lines, Options("1", "o,i", "5")),
            "当前单据已审核，不能更改！");
  EXPECT_EQ(Count("sfkmx where DJID='" + id + "'"), 3);
  EXPECT_DOUBLE_EQ(Balance(maker), 60);
  // The settlement holds its orders until it is un-audited.
  EXPECT_EQ(UnauditDocument(*service_, a, true),
            "此单是由厂家结算单审核，不能直接反审核此单，需反审核厂家结算单(" +
                service_->GetHeadById(id).GetBH() + ")！");
  ASSERT_EQ(UnauditDocument(*service_, id, true), "");
  EXPECT_DOUBLE_EQ(Balance(maker), 10);
  EXPECT_EQ(service_->GetHeadById(a).Get("SH"), "1");
}

// Between the window's save and its audit another desk moves one of the settlement's orders on: the
// audit is refused with the message and posts nothing; what the other desk stored stays. Left alone,
// the same settlement audits.
TEST_F(Settlement, AnAuditIsRefusedWhenAnotherDeskMovedItsOrdersOnMeanwhile) {
  const std::string maker = MakePartner("maker");
  struct Case {
    const char* what;
    const char* other;  // @a, @c: the settlement's order and a free one; @s: the settlement
  } cases[] = {
      {"an order audited", "update wxsj set SH='3' where ID=@a"},
      {"an order released", "update wxsj set JSBH='',JSLB='',JSDWID='' where ID=@a"},
      {"an order added", "update wxsj set JSBH='@s' where ID=@c"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    const std::string a = MakeHead("KID='1',SH='1'");
    const std::string b = MakeHead("KID='1',SH='1'");
    const std::string free = MakeHead("KID='1',SH='1'");
    Row head = Head(maker, "100", "0", "0", "-1");
    ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {a, b}, "", ""), "") << c.what;
    const std::string id = Id(head.GetID());
    std::string other = c.other;
    for (const auto& [mark, value] : {std::pair{"@a", a}, {"@c", free}, {"@s", id}})
      for (std::size_t at = other.find(mark); at != std::string::npos; at = other.find(mark))
        other.replace(at, 2, value);
    if (!other.empty()) Exec(other);
    const double balance = Balance(maker);
    const std::string result = AuditManufacturerSettlement(
        *service_, head, SettlementLines(id, maker, {{a, "60"}, {b, "40"}}), Options("1", "o,i", "5"));
    if (other.empty()) {
      EXPECT_EQ(result, "") << c.what;
      EXPECT_EQ(service_->GetHeadById(b).Get("SH"), "3") << c.what;
      continue;
    }
    EXPECT_EQ(result, kSettlementOrdersMovedText) << c.what;
    EXPECT_NE(service_->GetHeadById(id).Get("SH"), "3") << c.what;
    EXPECT_EQ(service_->GetHeadById(b).Get("SH"), "1") << c.what;
    EXPECT_EQ(Postings(id), "") << c.what;
    EXPECT_EQ(Count("sfkmx where DJID='" + id + "'"), 0) << c.what;
    EXPECT_DOUBLE_EQ(Balance(maker), balance) << c.what;
  }
}

// Between the window's save and its audit another desk deletes the manufacturer or the money account
// (nothing posted on them yet): the audit is refused naming it and posts nothing, its orders as they
// were.
TEST_F(Settlement, AnAuditOfAManufacturerOrAccountDeletedMeanwhileIsRefusedAndPostsNothing) {
  for (const bool maker_gone : {true, false}) {
    SCOPED_TRACE(maker_gone ? "the manufacturer deleted" : "the account deleted");
    const std::string account = maker_gone ? "8402" : "8403";
    Exec("insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (" + account + ", '结算现金', '100140" +
         account.substr(3) + "', " + account + ", 1, '借方', '假')");
    const std::string maker = MakePartner(maker_gone ? "gone-maker" : "kept-maker");
    const std::string order = MakeHead("KID='1',SH='1'");
    Row head = Head(maker, "100", "60", "0", account.c_str());
    ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {order}, "", ""), "");
    const std::string id = Id(head.GetID());
    Exec(maker_gone ? "delete from khsj where ID='" + maker + "'"
                    : "delete from kjkm where ID='" + account + "'");
    EXPECT_EQ(AuditManufacturerSettlement(*service_, head, SettlementLines(id, maker, {{order, "100"}}),
                                          Options("1", "o,i", "5")),
              maker_gone ? "此单据所选的往来单位【" + maker + "】已被删除，不能保存！"
                         : "此单据所选的帐户【" + account + "】已被删除，不能保存！");
    EXPECT_EQ(Postings(id), "");
    EXPECT_EQ(Count("sfkmx where DJID='" + id + "'"), 0);
    EXPECT_NE(service_->GetHeadById(id).Get("SH"), "3");
    EXPECT_EQ(service_->GetHeadById(order).Get("SH"), "1");
    if (!maker_gone) EXPECT_DOUBLE_EQ(Balance(maker), 0);
  }
}

TEST_F(Settlement, WithoutAccountTheReceivableCarriesTheRemainderAndAFullSettlementNone) {
  const std::string maker = MakePartner("maker");
  struct Case {
    const char* what;
    Row head;
    std::string postings;
    double balance;
  } cases[] = {
      {"no account", Head(maker, "100", "60", "10", "-1"),
       "231/" + maker + "/10.00 212/" + maker + "/100.00 19/" + maker + "/30.00", 30},
      {"settled in full", Head(maker, "100", "90", "10"),
       "7/" + maker + "/90.00 231/" + maker + "/10.00 212/" + maker + "/100.00", 30},
  };
  for (Case& c : cases) {
    // Each settlement its own order: an order one settlement holds is not free for another.
    const std::string order = MakeHead("KID='1',SH='1'");
    ASSERT_EQ(SaveManufacturerSettlement(*service_, c.head, {order}, "", ""), "") << c.what;
    const std::string id = Id(c.head.GetID());
    // The window audits what it just saved: the settlement's orders.
    ASSERT_EQ(AuditManufacturerSettlement(*service_, c.head, SettlementLines(id, maker, {{order, "100"}}),
                                          Options("1", "o,i", "5")),
              "")
        << c.what;
    EXPECT_EQ(Postings(id), c.postings) << c.what;
    EXPECT_DOUBLE_EQ(Balance(maker), c.balance) << c.what;
  }
}

// The repair cost a settlement posts (228) is the cost the part line's rule reads of the settled
// orders' lines, each written by the desk as an operator leaves it: an order saved sending its part on
// to a second warehouse counts its own line once, not the transfer's mirror; a typed line lent and given
// back new counts nothing (its piece was not used); a line waiting for its shipment counts the piece it
// is charged for, at the cost it recorded.
TEST_F(Settlement, TheRepairCostIsWhatThePartLineRuleReadsOfTheSettledLines) {
  TableGateway gateway(*client_);
  LayoutTexts layouts(gateway, [](const std::string&) {});
  std::optional<std::string> answer;
  PartsStatus parts(
      *service_, layouts, [&](const std::string&, const std::string&) { return answer; }, false);
  DocumentTypeOptions options;
  (void)layouts.GetLayoutText("wxsj", &options);
  const long long store = MakeWarehouse("JS-总仓"), second = MakeWarehouse("JS-二仓");
  const long long staff = MakeWarehouse("JS-员工仓");
  const long long sent_on = MakePart("JS-调拨件"), given_back = MakePart("JS-退新件");
  const long long waiting = MakePart("JS-待发件");
  SetStock(store, sent_on, 10, 10);
  SetStock(store, given_back, 10, 7);
  // An order saved at the desk with one typed line the manufacturer pays, sent on to `target` if any.
  const auto saved_order = [&](long long part, const char* quantity, const char* cost, long long target) {
    static int orders = 0;
    const std::string order = MakeHead("BH='JS-单" + std::to_string(++orders) +
                                       "',KID='1',SH='1',RQ='2026-12-01',KFID='" + Id(store) + "'");
    Row shown = service_->GetHeadById(order);
    Row head = shown;
    if (target > 0) head.Set("TOKFID", Id(target));
    Row line;
    line.SetID(0);
    line.Set("PJID", Id(part));
    line.Set("KFID", Id(store));
    line.Set("SL", quantity);
    line.Set("DJ", "30");
    line.Set("JE", PlainDecimal(30 * LeadingNumber(quantity)));
    line.Set("CBDJ", cost);
    line.Set("ZT", "厂家结算");
    RowSet lines;
    lines.Append(line);
    const RowSet none;
    EXPECT_EQ(service_->SaveDocument(head, lines, options, RowSet(), RowSet(), "", {},
                                     {.head = &shown, .line_rows = &none, .stored_head = &shown}),
              "");
    return order;
  };
  const std::string transfer = saved_order(sent_on, "-1", "10", second);
  ASSERT_EQ(Count("wxmx where DJID='" + transfer + "' and ZT='DB'"), 1) << "the transfer's mirror";

  const std::string returned = saved_order(given_back, "-2", "7", 0);
  const std::string line = Value("select ID from wxmx where DJID='" + returned + "'", "ID");
  answer = "{DWID:\"\",ZHID:\"\",KFID:\"" + Id(store) + "\",TOKFID:\"" + Id(staff) + "\"}";
  ASSERT_EQ(parts.MakeStockDocumentsFromLines(LeadingInteger(returned), "15", line,
                                              "set TDWID = '4' where ID = '" + line + "'", ""),
            "");
  answer = "{DWID:\"\",ZHID:\"\",KFID:\"" + Id(staff) + "\",TOKFID:\"" + Id(store) + "\"}";
  ASSERT_EQ(parts.MakeStockDocumentsFromLines(LeadingInteger(returned), "16", line,
                                              "set TDWID = '5' where ID = '" + line + "'", ""),
            "");
  ASSERT_EQ(Stock(store, given_back), 10) << "its piece is back";

  // Stored as the host's save stores a line ticked 需货运: its quantity waits for the shipment.
  const std::string shipment = MakeHead("KID='1',SH='1'");
  AddLine(shipment, "PJID='" + Id(waiting) + "',KID='1',SL='0',XSL='-1',DJ='30',JE='-30',CBDJ='4',KCSL='0'");

  const std::string maker = MakePartner("JS-maker");
  Row head = Head(maker, "90", "0", "0", "-1");
  ASSERT_EQ(SaveManufacturerSettlement(*service_, head, {transfer, returned, shipment}, "", ""), "");
  const std::string id = Id(head.GetID());
  ASSERT_EQ(
      AuditManufacturerSettlement(
          *service_, head, SettlementLines(id, maker, {{transfer, "30"}, {returned, "30"}, {shipment, "30"}}),
          Options("1", "o,i", "5")),
      "");
  EXPECT_EQ(Rows("djfygl", "JE", "DJID='" + id + "' and ZHID='228'"), "14.00")
      << "the transfer's own line at 10 and the waiting line at 4";
}

}  // namespace
}  // namespace vz
