// Part-line steps against the host: the stock documents linked to a work order created, extended and
// audited, the stock they move, the old-part intake, the write-off, and the refusals.
#include "client/documents/parts_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/documents/testing/document_service_fixture.h"
#include "client/documents/unaudit_delete.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"

namespace vz {
namespace {

class PartsStatusOnHost : public testing_support::DocumentServiceFixture {
 protected:
  void SetUp() override {
    DocumentServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    gateway_ = std::make_unique<TableGateway>(*client_);
    layouts_ = std::make_unique<LayoutTexts>(*gateway_, [](const std::string&) {});
    parts_ = std::make_unique<PartsStatus>(
        *service_, *layouts_,
        [this](const std::string& input, const std::string& id) {
          asked_input_ = input;
          asked_id_ = id;
          return answer_;
        },
        false);
  }

  // A work order with one part line; the line's ID.
  static std::pair<long long, long long> MakeOrderWithLine(long long part, const std::string& sl,
                                                           const std::string& xsl, const std::string& price,
                                                           long long warehouse = 0) {
    const long long order =
        Exec("insert into wxsj (BH,KID) values ('PS-" + std::to_string(++orders_) + "','1')");
    const long long line = Exec("insert into wxmx (DJID,KID,PJID,SL,XSL,DJ,KFID) values ('" +
                                std::to_string(order) + "','1','" + std::to_string(part) + "','" + sl +
                                "','" + xsl + "','" + price + "','" + std::to_string(warehouse) + "')");
    return {order, line};
  }
  static std::string Answer(long long partner, long long warehouse, long long target = 0,
                            long long staff = 0) {
    return "{DWID:\"" + std::to_string(partner) + "\",ZHID:\"\",KFID:\"" + std::to_string(warehouse) +
           "\",TOKFID:\"" + (target ? std::to_string(target) : std::string()) + "\",YGKFID:\"" +
           std::to_string(staff) + "\",'状态文本':\"已申请\"}";
  }
  static std::string Mark(long long line, const std::string& state) {
    return "set TDWID = '" + state + "',S1='管理员',S2 = '2024-05-06 10:00' where ID = '" +
           std::to_string(line) + "'";
  }
  static Row Linked(long long order, const std::string& kind) {
    return client_->SelectFirst("select * from wxsj where KID='" + kind + "' and GDID='" +
                                std::to_string(order) + "'");
  }

  std::unique_ptr<TableGateway> gateway_;
  std::unique_ptr<LayoutTexts> layouts_;
  std::unique_ptr<PartsStatus> parts_;
  std::optional<std::string> answer_;
  std::string asked_input_, asked_id_;
  static inline int orders_ = 0;
};

TEST_F(PartsStatusOnHost, ApplicationsCreateOneAuditedPurchaseAndThenExtendIt) {
  const long long part = MakePart("PS-申请件");
  const long long other = MakePart("PS-申请件2");
  const long long partner = Exec("insert into khsj (MC,KFBZ) values ('PS-供应商','真')");
  const long long warehouse = MakeWarehouse("PS-申请仓");
  const auto [order, line] = MakeOrderWithLine(part, "", "2", "10");
  Exec("update wxsj set JQWG = '外壳划痕' where ID = '" + std::to_string(order) + "'");
  answer_ = Answer(partner, warehouse);
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(order, "2", std::to_string(line), Mark(line, "2"),
                                                "管理员 申请 O'K"),
            "");
  JsonObject asked;
  asked.Parse(asked_input_);
  EXPECT_EQ(asked.GetValue("KID"), "2");
  EXPECT_EQ(asked.GetValue("WXID"), std::to_string(order));
  EXPECT_EQ(asked_id_, std::to_string(order));

  const Row purchase = Linked(order, "2");
  ASSERT_GT(purchase.GetID(), 0);
  EXPECT_NE(purchase.Get("BH"), "[自动]");
  EXPECT_FALSE(purchase.Get("BH").empty());
  EXPECT_EQ(purchase.Get("SH"), "3");
  EXPECT_EQ(LeadingNumber(purchase.Get("HJJE")), 20);
  EXPECT_EQ(purchase.Get("DWID"), std::to_string(partner));
  const std::string purchase_id = std::to_string(purchase.GetID());
  EXPECT_EQ(Value("select XSL from wxmx where DJID='" + purchase_id + "'", "XSL"), "2");
  EXPECT_EQ(Value("select XHY from wxmx where DJID='" + purchase_id + "'", "XHY"), "真");
  EXPECT_EQ(Value("select KF from wxsj where ID='" + std::to_string(order) + "'", "KF"), "管理员 申请 O'K");
  // The order's 机器外观 stays the operator's text: the line's state is its own.
  EXPECT_EQ(Value("select JQWG from wxsj where ID='" + std::to_string(order) + "'", "JQWG"), "外壳划痕");
  EXPECT_EQ(Value("select TDWID from wxmx where ID='" + std::to_string(line) + "'", "TDWID"), "2");
  const int money_lines = Count("sfkmx where DJID='" + purchase_id + "'");

  // A second application appends to the same purchase, adds its amount and does not audit again.
  const long long second = Exec("insert into wxmx (DJID,KID,PJID,XSL,DJ) values ('" + std::to_string(order) +
                                "','1','" + std::to_string(other) + "','3','5')");
  ASSERT_EQ(
      parts_->MakeStockDocumentsFromLines(order, "2", std::to_string(second), Mark(second, "2"), "再申请"),
      "");
  EXPECT_EQ(Count("wxsj where KID='2' and GDID='" + std::to_string(order) + "'"), 1);
  EXPECT_EQ(Count("wxmx where DJID='" + purchase_id + "'"), 2);
  EXPECT_EQ(LeadingNumber(Value("select HJJE from wxsj where ID='" + purchase_id + "'", "HJJE")), 35);
  EXPECT_EQ(LeadingNumber(Value("select BCJS from wxsj where ID='" + purchase_id + "'", "BCJS")), 35);
  EXPECT_EQ(Count("sfkmx where DJID='" + purchase_id + "'"), money_lines);
  if (money_lines > 0) {
    EXPECT_EQ(LeadingNumber(Value("select JE from sfkmx where DJID='" + purchase_id + "'", "JE")), 35);
  }
}

// Prices with a third decimal: each line's amount is in cents, as the head's total is, so the purchase's
// total stays the sum of its lines application after application.
TEST_F(PartsStatusOnHost, AnApplicationsLineAmountIsInCentsAndTheTotalIsTheSumOfItsLines) {
  const long long part = MakePart("PS-厘件");
  const long long partner = Exec("insert into khsj (MC,KFBZ) values ('PS-厘供应商','真')");
  const auto [order, line] = MakeOrderWithLine(part, "", "7", "0.125");
  answer_ = Answer(partner, MakeWarehouse("PS-厘仓"));
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(order, "2", std::to_string(line), Mark(line, "2"), "申请"),
            "");
  const long long second = Exec("insert into wxmx (DJID,KID,PJID,XSL,DJ) values ('" + std::to_string(order) +
                                "','1','" + std::to_string(part) + "','3','3.335')");
  ASSERT_EQ(
      parts_->MakeStockDocumentsFromLines(order, "2", std::to_string(second), Mark(second, "2"), "再申请"),
      "");
  const std::string purchase = std::to_string(Linked(order, "2").GetID());
  EXPECT_EQ(
      Value("select group_concat(JE order by ID separator ' ') as v from wxmx where DJID='" + purchase + "'",
            "v"),
      "0.88 10.01");
  EXPECT_EQ(FormatFixed(LeadingNumber(Value("select HJJE from wxsj where ID='" + purchase + "'", "HJJE")), 4),
            "10.8900");
}

TEST_F(PartsStatusOnHost, LendingMovesStockAndASecondLendingResavesTheWholeDocument) {
  const long long part = MakePart("PS-借出件");
  const long long store = MakeWarehouse("PS-总仓");
  const long long staff = MakeWarehouse("PS-员工仓");
  SetStock(store, part, 10, 4);
  answer_ = Answer(0, store, staff);
  // SL 3 and XSL -1: the line's one quantity is its SL once it has one, 3, never the two added.
  const auto [order, line] = MakeOrderWithLine(part, "3", "-1", "4");
  // The price the warehouse had when the line was added in the panel: its pieces leave at the loan.
  Exec("update wxmx set CBDJ = '3' where ID = '" + std::to_string(line) + "'");
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(order, "15", std::to_string(line), Mark(line, "4"), ""), "");
  EXPECT_EQ(LeadingNumber(Value("select CBDJ from wxmx where ID='" + std::to_string(line) + "'", "CBDJ")), 4)
      << "the cost its pieces left the warehouse at";
  const Row lending = Linked(order, "15");
  ASSERT_GT(lending.GetID(), 0);
  EXPECT_EQ(lending.Get("SH"), "3");
  EXPECT_EQ(Stock(store, part), 7);
  EXPECT_EQ(Stock(staff, part), 3);
  EXPECT_EQ(Value("select TDWID from wxmx where ID='" + std::to_string(line) + "'", "TDWID"), "4");

  const long long second = Exec("insert into wxmx (DJID,KID,PJID,SL,DJ) values ('" + std::to_string(order) +
                                "','1','" + std::to_string(part) + "','1','4')");
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(order, "15", std::to_string(second), Mark(second, "4"), ""),
            "");
  EXPECT_EQ(Count("wxsj where KID='15' and GDID='" + std::to_string(order) + "'"), 1);
  // Both lines again (the transfer's mirror lines are not re-saved as lines of their own).
  EXPECT_EQ(Count("wxmx where DJID='" + std::to_string(lending.GetID()) + "' and ZT<>'DB'"), 2);
  EXPECT_EQ(Stock(store, part), 6);
  EXPECT_EQ(Stock(staff, part), 4);
}

TEST_F(PartsStatusOnHost, AnOldPartIntakeTakesTheStaffStockAndMarksTheLine) {
  const long long part = MakePart("PS-旧件");
  const long long old_parts = MakeWarehouse("PS-旧件仓", true);
  const long long staff = MakeWarehouse("PS-员工仓2");
  SetStock(staff, part, 5);
  const auto [order, line] = MakeOrderWithLine(part, "2", "", "3");
  answer_ = Answer(0, old_parts, 0, staff);
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(order, "37", std::to_string(line), std::to_string(line), ""),
            "");
  const Row intake = Linked(order, "37");
  ASSERT_GT(intake.GetID(), 0);
  EXPECT_EQ(Stock(staff, part), 3);
  // An old-parts warehouse counts what it takes in as old parts.
  EXPECT_EQ(Stock(old_parts, part, "JJSL"), 2);
  const Row marked = client_->SelectFirst("select * from wxmx where ID='" + std::to_string(line) + "'");
  EXPECT_EQ(marked.Get("TDWID"), "6");
  EXPECT_EQ(marked.Get("ZT"), "") << "the step is the line's TDWID; its payer stays";
  EXPECT_EQ(marked.Get("KFID"), std::to_string(staff));
  EXPECT_EQ(marked.Get("TYGID"), service_->GetOperator().name);

  // A staff warehouse that holds no row of the part still gives it up.
  const long long empty_staff = MakeWarehouse("PS-员工仓3");
  const auto [other_order, other_line] = MakeOrderWithLine(part, "2", "", "3");
  answer_ = Answer(0, old_parts, 0, empty_staff);
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(other_order, "37", std::to_string(other_line),
                                                std::to_string(other_line), ""),
            "");
  EXPECT_EQ(Stock(empty_staff, part), -2);
  EXPECT_EQ(Stock(old_parts, part, "JJSL"), 4);
}

// An order whose save took one old part in (旧件入库) gives another part back with 退旧; the order is then
// edited (the ticked line's quantity) and saved, which writes the order's old-part intake again from the
// ticked lines: the part given back stays in old-parts stock with its intake line.
TEST_F(PartsStatusOnHost, AnOldPartGivenBackStaysInOldPartsStockThroughTheOrdersNextSave) {
  const long long ticked = MakePart("PS-勾选旧件");
  const long long returned = MakePart("PS-退旧件");
  const long long warehouse = MakeWarehouse("PS-工单仓");
  const long long old_parts = MakeWarehouse("PS-旧件仓留", true);
  const long long staff = MakeWarehouse("PS-员工仓留");
  SetStock(warehouse, ticked, 5);
  SetStock(warehouse, returned, 5);
  SetStock(staff, returned, 3);
  DocumentTypeOptions options;
  (void)layouts_->GetLayoutText("wxsj", &options);
  const auto line = [&](long long part, const char* sl, bool old_part) {
    Row row;
    row.Set("PJID", std::to_string(part));
    row.Set("KFID", std::to_string(warehouse));
    row.Set("SL", sl);
    row.Set("DJ", "2");
    row.Set("JE", PlainDecimal(2 * LeadingNumber(sl)));
    row.Set("JJRK", old_part ? "真" : "假");
    return row;
  };
  // The order as stored, its lines saved as the editor saves them, each save holding what it showed.
  const std::string order = std::to_string(
      Exec("insert into wxsj (BH,KID,KFID,FPKFID,RQ) values ('PS-" + std::to_string(++orders_) + "','1','" +
           std::to_string(warehouse) + "','" + std::to_string(old_parts) + "','2026-12-01')"));
  // The order's lines as stored, the first of them edited.
  auto save = [&](const std::function<void(Row&)>& edit_first) {
    Row shown = service_->GetHeadById(order);
    const RowSet stored = client_->Select("select * from wxmx where DJID='" + order + "' order by ID");
    RowSet edited;
    for (int i = 1; i <= stored.GetCount(); ++i) {
      Row row = stored.GetItem(i);
      if (i == 1) edit_first(row);
      edited.Append(row);
    }
    if (stored.GetCount() == 0) {
      edited.Append(line(ticked, "-1", true));
      edited.Append(line(returned, "-1", false));
    }
    Row saved = shown;
    return service_->SaveDocument(saved, edited, options, RowSet(), RowSet(), "", {},
                                  {.head = &shown, .line_rows = &stored, .stored_head = &shown});
  };
  ASSERT_EQ(save([](Row&) {}), "");
  ASSERT_EQ(Stock(old_parts, ticked, "JJSL"), 1);

  const long long given_back = LeadingInteger(Value(
      "select ID from wxmx where DJID='" + order + "' and PJID='" + std::to_string(returned) + "'", "ID"));
  answer_ = Answer(0, old_parts, 0, staff);
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "37", std::to_string(given_back),
                                                std::to_string(given_back), ""),
            "");
  ASSERT_EQ(Stock(old_parts, returned, "JJSL"), 1);

  ASSERT_EQ(save([](Row& first) {
              first.Set("SL", "-2");
              first.Set("JE", "-4");
            }),
            "");
  EXPECT_EQ(Stock(old_parts, ticked, "JJSL"), 2) << "the ticked line's intake follows its quantity";
  EXPECT_EQ(Stock(old_parts, returned, "JJSL"), 1) << "the part given back stays in old-parts stock";
  EXPECT_EQ(Count("wxmx w join wxsj h on h.ID = w.DJID where h.KID = '37' and h.GDID = '" + order +
                  "' and w.PJID = '" + std::to_string(returned) + "'"),
            1);
}

TEST_F(PartsStatusOnHost, WriteOffMarksTheLineAndMovesItsStock) {
  const long long part = MakePart("PS-核销件");
  const long long warehouse = MakeWarehouse("PS-核销仓");
  SetStock(warehouse, part, 6);
  const auto [order, line] = MakeOrderWithLine(part, "", "-2", "8", warehouse);
  answer_ = Answer(0, warehouse);
  ASSERT_EQ(parts_->WriteOffPartLines(order, line), "");
  JsonObject asked;
  asked.Parse(asked_input_);
  EXPECT_EQ(asked.GetValue("WXMXID"), std::to_string(line));
  EXPECT_EQ(asked.GetValue("KID"), "1");
  const Row marked = client_->SelectFirst("select * from wxmx where ID='" + std::to_string(line) + "'");
  EXPECT_EQ(marked.Get("TDWID"), "7");
  EXPECT_EQ(marked.Get("ZT"), "") << "the step is the line's TDWID; its payer stays";
  EXPECT_EQ(marked.Get("SL"), "-2");
  EXPECT_EQ(marked.Get("XSL"), "");
  // The line's quantity as stored, sign kept: -2 leaves the warehouse.
  EXPECT_EQ(Stock(warehouse, part), 4);

  // A taken quantity stays the line's quantity: SL 2 with no pending quantity is written off as 2.
  const auto [taken_order, taken_line] = MakeOrderWithLine(part, "2", "", "8", warehouse);
  ASSERT_EQ(parts_->WriteOffPartLines(taken_order, taken_line), "");
  EXPECT_EQ(LeadingNumber(Value("select SL from wxmx where ID='" + std::to_string(taken_line) + "'", "SL")),
            2);
  EXPECT_EQ(Stock(warehouse, part), 6);
}

// A write-off answered with another warehouse than the line's moves the pieces there, and the line then
// names that warehouse, where a later delete gives them back; a line that already moved pieces in its own
// warehouse is written off only from that one.
TEST_F(PartsStatusOnHost, AWriteOffRecordsTheWarehouseItMovedStockIn) {
  const long long part = MakePart("PS-核销他仓");
  const long long own = MakeWarehouse("PS-核销本仓");
  const long long answered = MakeWarehouse("PS-核销答仓");
  SetStock(own, part, 6);
  SetStock(answered, part, 6);
  const auto [order, line] = MakeOrderWithLine(part, "", "-2", "8", own);
  answer_ = Answer(0, answered);
  ASSERT_EQ(parts_->WriteOffPartLines(order, line), "");
  EXPECT_EQ(
      Value("select concat(KFID, '/', KCSL) as v from wxmx where ID='" + std::to_string(line) + "'", "v"),
      std::to_string(answered) + "/-2");
  EXPECT_EQ(Stock(answered, part), 4);
  EXPECT_EQ(Stock(own, part), 6);

  const auto [moved_order, moved_line] = MakeOrderWithLine(part, "-1", "-1", "8", own);
  Exec("update wxmx set KCSL = '-1' where ID = '" + std::to_string(moved_line) + "'");
  EXPECT_EQ(parts_->WriteOffPartLines(moved_order, moved_line), kWriteOffOtherWarehouseText);
  EXPECT_EQ(Value("select concat(KFID, '/', KCSL, '/', ifnull(ZT, '')) as v from wxmx where ID='" +
                      std::to_string(moved_line) + "'",
                  "v"),
            std::to_string(own) + "/-1/");
  EXPECT_EQ(Stock(answered, part), 4);
}

// A return of the old part and a write-off give a line its quantity (or keep it and its settlement
// changes to the step's): the order's totals take up what the line then adds in the same batch, as the
// editor works them out from the stored lines, with the charge typed on the finance panel (the charged
// total follows) or on the feedback panel (the check fee follows).
TEST_F(PartsStatusOnHost, TheStepsThatGiveALineItsQuantityKeepTheOrdersTotalsTheSumOfItsLines) {
  const long long part = MakePart("PS-合计件");
  const long long store = MakeWarehouse("PS-合计仓");
  const long long staff = MakeWarehouse("PS-合计员工仓");
  const long long old_parts = MakeWarehouse("PS-合计旧件仓", true);
  SetStock(store, part, 20);
  SetStock(staff, part, 20);
  struct Case {
    const char* what;
    bool write_off, charge_in_feedback;
    const char *sl, *xsl, *je, *zt;     // the step's line as stored before it: 8 each
    double clf, hjje, jcf, yhhj, cjhj;  // the order's totals after the step
  } const cases[] = {
      {"退旧 of a request", false, false, "", "-2", "-16", "", 26, 31, 5, 31, 0},
      {"核销 of a request, charge typed on the feedback", true, true, "", "-2", "-16", "", 26, 15, -11, 15,
       0},
      // It stays the manufacturer's: the step never changes a line's payer.
      {"核销 of a line the manufacturer settled", true, false, "-2", "", "-16", "厂家结算", 26, 31, 5, 15,
       16},
      {"退旧 of a taken line", false, false, "-2", "", "-16", "", 26, 31, 5, 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order as the editor stored it: one line of 10, a check fee of 5; the step's line adds 16 or
    // (a request) nothing yet.
    const bool taken = std::string(c.sl) != "";
    const bool manufacturer = std::string(c.zt) == "厂家结算";
    const double step_line = taken ? 16 : 0;
    const std::string order = std::to_string(Exec(
        "insert into wxsj (BH,KID,KFID,CLF,HJJE,JCF,YHHJ,CJHJ,JCFJSLX) values ('PS-" +
        std::to_string(++orders_) + "','1','" + std::to_string(store) + "','" + PlainDecimal(10 + step_line) +
        "','" + PlainDecimal(15 + step_line) + "','5','" + PlainDecimal(manufacturer ? 15 : 15 + step_line) +
        "','" + PlainDecimal(manufacturer ? step_line : 0) + "','假')"));
    Exec("insert into wxmx (DJID,GDID,KID,PJID,SL,DJ,JE,KFID,KCSL) values ('" + order + "','" + order +
         "','1','" + std::to_string(part) + "','-1','10','-10','" + std::to_string(store) + "','-1')");
    const long long line = Exec(
        "insert into wxmx (DJID,GDID,KID,PJID,SL,XSL,DJ,JE,ZT,KFID,KCSL,TDWID) values ('" + order + "','" +
        order + "','1','" + std::to_string(part) + "','" + c.sl + "','" + c.xsl + "','8','" + c.je + "','" +
        c.zt + "','" + std::to_string(taken ? store : staff) + "','" + (taken ? "-2" : "0") + "','4')");
    PartsStatus parts(
        *service_, *layouts_, [this](const std::string&, const std::string&) { return answer_; },
        c.charge_in_feedback);
    if (c.write_off) {
      answer_ = Answer(0, taken ? store : staff);
      ASSERT_EQ(parts.WriteOffPartLines(LeadingInteger(order), line), "");
    } else {
      answer_ = Answer(0, old_parts, 0, staff);
      ASSERT_EQ(parts.MakeStockDocumentsFromLines(LeadingInteger(order), "37", std::to_string(line),
                                                  std::to_string(line), ""),
                "");
    }
    const Row head = client_->SelectFirst("select * from wxsj where ID = '" + order + "'");
    // What the stored lines add, as the editor shows them: the amount signed as the quantity.
    EXPECT_EQ(
        Number("select sum(if(SL < 0, -JE, if(SL > 0, JE, 0))) as v from wxmx where DJID = '" + order + "'",
               "v"),
        26);
    EXPECT_EQ(LeadingNumber(head.Get("CLF")), c.clf);
    EXPECT_EQ(LeadingNumber(head.Get("HJJE")), c.hjje);
    EXPECT_EQ(LeadingNumber(head.Get("JCF")), c.jcf);
    EXPECT_EQ(LeadingNumber(head.Get("YHHJ")), c.yhhj);
    EXPECT_EQ(LeadingNumber(head.Get("CJHJ")), c.cjhj);
  }
}

// A step forms the order's money from the order as stored after it, by the one function the editor's
// save and the host's billsave use: a head that was stale before the step (its parts charge, total and
// shares off what its lines, services and fees add) is right after it, whatever it held; no figure moves
// by the line's change alone. The typed figure (JCF, or HJJE where the charge is typed on the feedback
// panel) stays.
TEST_F(PartsStatusOnHost, AStepOnAnOrderWhoseHeadWasStaleLeavesTheFormedHead) {
  const long long part = MakePart("PS-陈旧件");
  const long long store = MakeWarehouse("PS-陈旧仓");
  const long long staff = MakeWarehouse("PS-陈旧员工仓");
  const long long old_parts = MakeWarehouse("PS-陈旧旧件仓", true);
  SetStock(store, part, 20);
  SetStock(staff, part, 20);
  enum class Step { kWriteOff, kReturnOld, kReturnNew };
  struct Case {
    const char* what;
    Step step;
    bool charge_in_feedback;
    const char *sl, *xsl, *zt;          // the step's line of 2 × 8 as stored before it
    double clf, hjje, jcf, yhhj, cjhj;  // the order's money after the step
  } const cases[] = {
      // 5 check fee + 20 service + 4 fee + 26 parts.
      {"核销 of a lent request", Step::kWriteOff, false, "", "-2", "", 26, 55, 5, 55, 0},
      // The charge of 60 typed: the check fee is what it leaves.
      {"核销 of a lent request, charge typed on the feedback", Step::kWriteOff, true, "", "-2", "", 26, 60,
       10, 60, 0},
      {"退旧 of a lent line the manufacturer settles", Step::kReturnOld, false, "-2", "", "厂家结算", 26, 55,
       5, 39, 16},
      // The new part given back adds nothing: 10 of parts.
      {"退新 of a taken line", Step::kReturnNew, false, "-2", "", "", 10, 39, 5, 39, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool taken = std::string(c.sl) != "";
    // Stale: none of its money is what its lines, services and fees add.
    const std::string order = std::to_string(
        Exec("insert into wxsj (BH,KID,KFID,CLF,HJJE,JCF,YHHJ,CJHJ,JCFJSLX,HJFXX) values ('PS-" +
             std::to_string(++orders_) + "','1','" + std::to_string(store) +
             "','99','60','5','3','8','假','路费-4-用户结算 ')"));
    Exec("insert into wxfwxm (DJID,FWID,FWJE,JSLX) values ('" + order + "','1','20','用户结算')");
    Exec("insert into wxmx (DJID,GDID,KID,PJID,SL,DJ,JE,KFID,KCSL) values ('" + order + "','" + order +
         "','1','" + std::to_string(part) + "','-1','10','-10','" + std::to_string(store) + "','-1')");
    const long long line = Exec(
        "insert into wxmx (DJID,GDID,KID,PJID,SL,XSL,DJ,JE,ZT,KFID,KCSL,TDWID) values ('" + order + "','" +
        order + "','1','" + std::to_string(part) + "','" + c.sl + "','" + c.xsl + "','8','-16','" + c.zt +
        "','" + std::to_string(taken ? store : staff) + "','" + (taken ? "-2" : "0") + "','4')");
    PartsStatus parts(
        *service_, *layouts_, [this](const std::string&, const std::string&) { return answer_; },
        c.charge_in_feedback);
    switch (c.step) {
      case Step::kWriteOff:
        answer_ = Answer(0, taken ? store : staff);
        ASSERT_EQ(parts.WriteOffPartLines(LeadingInteger(order), line), "");
        break;
      case Step::kReturnOld:
        answer_ = Answer(0, old_parts, 0, staff);
        ASSERT_EQ(parts.MakeStockDocumentsFromLines(LeadingInteger(order), "37", std::to_string(line),
                                                    std::to_string(line), ""),
                  "");
        break;
      case Step::kReturnNew:
        answer_ = Answer(0, store);
        ASSERT_EQ(parts.MakeStockDocumentsFromLines(LeadingInteger(order), "16", std::to_string(line),
                                                    Mark(line, "5"), ""),
                  "");
        break;
    }
    const Row head = client_->SelectFirst("select * from wxsj where ID = '" + order + "'");
    EXPECT_EQ(LeadingNumber(head.Get("CLF")), c.clf);
    EXPECT_EQ(LeadingNumber(head.Get("HJJE")), c.hjje);
    EXPECT_EQ(LeadingNumber(head.Get("JCF")), c.jcf);
    EXPECT_EQ(LeadingNumber(head.Get("YHHJ")), c.yhhj);
    EXPECT_EQ(LeadingNumber(head.Get("CJHJ")), c.cjhj);
  }
}

// A new part given back was not used: its line adds nothing more, and the order's totals give up what it
// added in the step's own batch, from the payer the line keeps.
TEST_F(PartsStatusOnHost, ANewPartGivenBackTakesItsLinesChargeOffTheOrder) {
  const long long part = MakePart("PS-退新件");
  const long long store = MakeWarehouse("PS-退新仓");
  SetStock(store, part, 20);
  struct Case {
    const char* zt;
    double yhhj, cjhj;  // after the step
  } const cases[] = {{"用户结算", 15, 0}, {"厂家结算", 15, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zt);
    const bool manufacturer = std::string(c.zt) == "厂家结算";
    // One line of 10 the customer pays, the typed line of 2 × 8 given back new, a check fee of 5.
    const std::string order = std::to_string(
        Exec("insert into wxsj (BH,KID,KFID,CLF,HJJE,JCF,YHHJ,CJHJ,JCFJSLX) values ('PS-" +
             std::to_string(++orders_) + "','1','" + std::to_string(store) + "','26','31','5','" +
             (manufacturer ? "15" : "31") + "','" + (manufacturer ? "16" : "0") + "','假')"));
    Exec("insert into wxmx (DJID,GDID,KID,PJID,SL,DJ,JE,KFID,KCSL) values ('" + order + "','" + order +
         "','1','" + std::to_string(part) + "','-1','10','-10','" + std::to_string(store) + "','-1')");
    const long long line = Exec("insert into wxmx (DJID,GDID,KID,PJID,SL,DJ,JE,ZT,KFID,KCSL) values ('" +
                                order + "','" + order + "','1','" + std::to_string(part) +
                                "','-2','8','-16','" + c.zt + "','" + std::to_string(store) + "','-2')");
    answer_ = Answer(0, store);
    ASSERT_EQ(parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "16", std::to_string(line),
                                                  Mark(line, "5"), ""),
              "");
    const Row stored = client_->SelectFirst("select * from wxmx where ID = '" + std::to_string(line) + "'");
    EXPECT_EQ(stored.Get("TDWID"), "5");
    EXPECT_EQ(stored.Get("ZT"), c.zt) << "the payer stays";
    EXPECT_EQ(ChargeOfPartLine(stored).amount, 0);
    const Row head = client_->SelectFirst("select * from wxsj where ID = '" + order + "'");
    EXPECT_EQ(LeadingNumber(head.Get("CLF")), 10);
    EXPECT_EQ(LeadingNumber(head.Get("HJJE")), 15);
    EXPECT_EQ(LeadingNumber(head.Get("JCF")), 5);
    EXPECT_EQ(LeadingNumber(head.Get("YHHJ")), c.yhhj);
    EXPECT_EQ(LeadingNumber(head.Get("CJHJ")), c.cjhj);
  }
}

// A line the steps moved keeps its warehouse, quantity and moved stock through the order's next save,
// also when the head's warehouse changes; the order's own line follows the head's warehouse.
TEST_F(PartsStatusOnHost, AnOrdersSaveLeavesTheStockOfALineTheStepsMoved) {
  const long long part = MakePart("PS-保存件");
  const long long first = MakeWarehouse("PS-保存仓一");
  const long long second = MakeWarehouse("PS-保存仓二");
  const long long staff = MakeWarehouse("PS-保存员工仓");
  const long long old_parts = MakeWarehouse("PS-保存旧件仓", true);
  SetStock(first, part, 10);
  SetStock(second, part, 10);
  SetStock(staff, part, 1);
  DocumentTypeOptions options;
  (void)layouts_->GetLayoutText("wxsj", &options);
  const std::string order =
      std::to_string(Exec("insert into wxsj (BH,KID,KFID,RQ,YGID) values ('PS-" + std::to_string(++orders_) +
                          "','1','" + std::to_string(first) + "','2026-12-01','1')"));
  // The order's lines as the editor sends them: each with the head's warehouse and the grid's quantity.
  const auto save = [&](long long warehouse, const std::string& staff_id) {
    Row shown = service_->GetHeadById(order);
    const RowSet stored = client_->Select("select * from wxmx where DJID='" + order + "' order by ID");
    RowSet lines;
    for (int i = 1; i <= std::max(stored.GetCount(), 2); ++i) {
      Row row = i <= stored.GetCount() ? stored.GetItem(i) : Row();
      if (i > stored.GetCount()) row.SetID(0);
      row.Set("PJID", std::to_string(part));
      row.Set("KFID", std::to_string(warehouse));
      row.Set("SL", "-1");
      row.Set("DJ", "20");
      row.Set("JE", "-20");
      lines.Append(row);
    }
    Row saved = shown;
    saved.Set("KFID", std::to_string(warehouse));
    saved.Set("YGID", staff_id);
    return service_->SaveDocument(saved, lines, options, RowSet(), RowSet(), "", {},
                                  {.head = &shown, .line_rows = &stored, .stored_head = &shown});
  };
  ASSERT_EQ(save(first, "1"), "");
  ASSERT_EQ(Stock(first, part), 8);
  const long long returned =
      LeadingInteger(Value("select max(ID) as v from wxmx where DJID='" + order + "'", "v"));
  answer_ = Answer(0, old_parts, 0, staff);
  ASSERT_EQ(parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "37", std::to_string(returned),
                                                std::to_string(returned), ""),
            "");
  const auto line_as_stored = [&] {
    return Value("select concat(KFID, '/', SL + 0, '/', KCSL + 0) as v from wxmx where ID = '" +
                     std::to_string(returned) + "'",
                 "v");
  };
  const std::string after_step = line_as_stored();
  ASSERT_EQ(after_step, std::to_string(staff) + "/1/-1");
  ASSERT_EQ(Stock(staff, part), 0);
  ASSERT_EQ(Stock(first, part), 9) << "the step's line gave back what the save took out";

  // Another staff member, then another warehouse: the line the step moved stays as it left it.
  ASSERT_EQ(save(first, "2"), "");
  EXPECT_EQ(line_as_stored(), after_step);
  EXPECT_EQ(Stock(staff, part), 0);
  EXPECT_EQ(Stock(first, part), 9);
  ASSERT_EQ(save(second, "2"), "");
  EXPECT_EQ(line_as_stored(), after_step);
  EXPECT_EQ(Stock(staff, part), 0);
  EXPECT_EQ(Stock(first, part), 10) << "the order's own line left the first warehouse";
  EXPECT_EQ(Stock(second, part), 9) << "the order's own line follows the head's warehouse";
}

// The desk's save of an order that leaves out a line the steps own (lent, returned, written off, applied
// for) is refused naming the line, and nothing is stored or moved; a line the panel's 删除 would delete
// may be left out. A 退旧 line ticked 旧件入库 is not taken in by the order's intake: its step took the
// old part in.
TEST_F(PartsStatusOnHost, TheDesksSaveKeepsTheLinesTheStepsOwnAndTakesAnOldPartInOnce) {
  const long long part = MakePart("PS-留存件");
  const long long store = MakeWarehouse("PS-留存仓");
  const long long staff = MakeWarehouse("PS-留存员工仓");
  const long long old_parts = MakeWarehouse("PS-留存旧件仓", true);
  SetStock(store, part, 10);
  DocumentTypeOptions options;
  (void)layouts_->GetLayoutText("wxsj", &options);
  const std::string order = std::to_string(
      Exec("insert into wxsj (BH,KID,KFID,FPKFID,RQ,YGID) values ('PS-" + std::to_string(++orders_) +
           "','1','" + std::to_string(store) + "','" + std::to_string(old_parts) + "','2026-12-01','1')"));
  const long long typed =
      Exec("insert into wxmx (DJID,KID,PJID,SL,DJ,JE,KFID,KCSL) values ('" + order + "','1','" +
           std::to_string(part) + "','-1','3','-3','" + std::to_string(store) + "','-1')");
  // The save sends the lines it names, each as stored but for `jjrk` on the step line.
  const auto save = [&](const std::vector<long long>& named, const std::string& jjrk = "") {
    Row shown = service_->GetHeadById(order);
    const RowSet stored = client_->Select("select * from wxmx where DJID='" + order + "' order by ID");
    RowSet lines;
    for (int i = 1; i <= stored.GetCount(); ++i) {
      Row row = stored.GetItem(i);
      if (std::find(named.begin(), named.end(), row.GetID()) == named.end()) continue;
      if (!jjrk.empty() && row.GetID() != typed) row.Set("JJRK", jjrk);
      lines.Append(row);
    }
    return service_->SaveDocument(shown, lines, options, RowSet(), RowSet(), "", {},
                                  {.head = &shown, .line_rows = &stored, .stored_head = &shown});
  };
  const std::string everything =
      "select group_concat(concat_ws('/', ID, SL + 0, KFID, ifnull(KCSL,''), "
      "ifnull(TDWID,''), ifnull(JJRK,'')) order by ID) as v from wxmx";
  const std::string stock =
      "select group_concat(concat_ws('/', KFID, Qty + 0, JJSL + 0) order by KFID) as v "
      "from pjkc where PJID = '" +
      std::to_string(part) + "'";
  const struct {
    const char* state;
    const char* caption;
  } owned[] = {{"4", "员工借出"}, {"5", "退新"}, {"6", "退旧"}, {"7", "核销或已用"}, {"2", "申请(未入库)"}};
  for (const auto& c : owned) {
    SCOPED_TRACE(c.caption);
    const long long line =
        Exec("insert into wxmx (DJID,KID,PJID,SL,DJ,JE,KFID,KCSL,TDWID) values ('" + order + "','1','" +
             std::to_string(part) + "','1','8','8','" + std::to_string(staff) + "','-1','" + c.state + "')");
    const std::string lines_before = Value(everything, "v"), stock_before = Value(stock, "v");
    EXPECT_EQ(save({typed}), "配件行（ID " + std::to_string(line) + "）的配件已" + c.caption +
                                 "，只能由配件流程处理，不能在此删除！");
    EXPECT_EQ(Value(everything, "v"), lines_before);
    EXPECT_EQ(Value(stock, "v"), stock_before);
    if (std::string(c.state) == "6") {
      // Named and ticked 旧件入库: kept, and no old part comes in by the order's intake.
      EXPECT_EQ(save({typed, line}, "真"), "");
      EXPECT_EQ(Value("select count(*) as v from wxmx where GDMXID = '" + std::to_string(line) + "'", "v"),
                "0");
      EXPECT_EQ(Stock(old_parts, part, "JJSL"), 0);
      EXPECT_EQ(Value("select ifnull(JJRK,'') as v from wxmx where ID = '" + std::to_string(line) + "'", "v"),
                "");
    }
    Exec("delete from wxmx where ID = '" + std::to_string(line) + "'");
  }
  const long long request = Exec("insert into wxmx (DJID,KID,PJID,SL,XSL,DJ,JE,KCSL,TDWID) values ('" +
                                 order + "','1','" + std::to_string(part) + "','0','-1','8','-8','0','1')");
  EXPECT_EQ(save({typed}), "");
  EXPECT_EQ(Value("select count(*) as v from wxmx where ID = '" + std::to_string(request) + "'", "v"), "0");
}

// An order line typed in the editor took its part out of the order's warehouse when the order was saved;
// the part was then lent to the technician (the loan gives the save's piece back) and its old part given
// back (退旧), which takes the fitted part out of the technician's warehouse: the order deleted, at the
// desk or by the host, leaves each warehouse what it is owed (the lent piece stays lent).
TEST_F(PartsStatusOnHost, AnOldPartGivenBackForATypedLineLeavesOneMovementThroughTheOrdersDelete) {
  DocumentTypeOptions options;
  (void)layouts_->GetLayoutText("wxsj", &options);
  for (const bool by_host : {false, true}) {
    SCOPED_TRACE(by_host ? "delbill" : "the desk's delete");
    const std::string side = by_host ? "H" : "D";
    const long long part = MakePart("PS-键入退旧" + side);
    const long long store = MakeWarehouse("PS-键入总仓" + side);
    const long long staff = MakeWarehouse("PS-键入员工仓" + side);
    const long long old_parts = MakeWarehouse("PS-键入旧件仓" + side, true);
    SetStock(store, part, 10);
    const std::string order =
        std::to_string(Exec("insert into wxsj (BH,KID,KFID,RQ) values ('PS-" + std::to_string(++orders_) +
                            "','1','" + std::to_string(store) + "','2026-12-01')"));
    Row shown = service_->GetHeadById(order);
    const RowSet none;
    RowSet typed;
    Row row;
    row.SetID(0);
    row.Set("PJID", std::to_string(part));
    row.Set("KFID", std::to_string(store));
    row.Set("SL", "-1");
    row.Set("DJ", "20");
    row.Set("JE", "-20");
    typed.Append(row);
    Row saved = shown;
    ASSERT_EQ(service_->SaveDocument(saved, typed, options, RowSet(), RowSet(), "", {},
                                     {.head = &shown, .line_rows = &none, .stored_head = &shown}),
              "");
    ASSERT_EQ(Stock(store, part), 9);
    const long long line =
        LeadingInteger(Value("select max(ID) as v from wxmx where DJID='" + order + "'", "v"));

    answer_ = Answer(0, store, staff);
    ASSERT_EQ(parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "15", std::to_string(line),
                                                  Mark(line, "4"), ""),
              "");
    ASSERT_EQ(Stock(store, part), 9);
    ASSERT_EQ(Stock(staff, part), 1);
    answer_ = Answer(0, old_parts, 0, staff);
    ASSERT_EQ(parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "37", std::to_string(line),
                                                  std::to_string(line), ""),
              "");
    EXPECT_EQ(Stock(store, part), 9) << "the typed line's part is back in the order's warehouse";
    EXPECT_EQ(Stock(staff, part), 0);
    EXPECT_EQ(
        Value("select concat(KFID, '/', KCSL + 0) as v from wxmx where ID = '" + std::to_string(line) + "'",
              "v"),
        std::to_string(staff) + "/-1");

    if (by_host) {
      JsonObject reply;
      std::string request = "sign=delbill&sql=" + order;
      reply.Parse(client_->Request(request));
      ASSERT_EQ(reply.GetValue("code") + " " + reply.GetValue("message"), "200 ");
    } else {
      std::vector<std::string> statements;
      ASSERT_EQ(DeleteDocument(*service_, order, statements), "");
    }
    ASSERT_EQ(Count("wxsj where ID='" + order + "'"), 0);
    EXPECT_EQ(Stock(store, part), 9) << "the piece lent stays lent";
    EXPECT_EQ(Stock(staff, part), 1);
    EXPECT_EQ(Stock(old_parts, part, "JJSL"), 1) << "the old part given back stays with its own intake";
  }
}

// A line typed in the editor takes its piece out of the order's warehouse at its save, at the cost it
// records then; the warehouse's price changes (a purchase), the piece is lent to the technician and then
// fitted (核销 at the technician's warehouse), given back new or its old part given back. The loan gives
// the save's piece back, so one piece leaves the order's warehouse for the technician and each end leaves
// the warehouses as one piece fitted (or none) says; the line keeps the cost its piece left at.
TEST_F(PartsStatusOnHost, ATypedLineLentMovesItsPieceOnceAndRecordsItsCostOnce) {
  DocumentTypeOptions options;
  (void)layouts_->GetLayoutText("wxsj", &options);
  struct Case {
    const char* step;
    double store, staff, kcsl;  // after the step
  } const cases[] = {{"核销", 9, 0, -1}, {"退新", 10, 0, 0}, {"退旧", 9, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const std::string side = c.step;
    const long long part = MakePart("PS-借后" + side);
    const long long store = MakeWarehouse("PS-借后总仓" + side);
    const long long staff = MakeWarehouse("PS-借后员工仓" + side);
    const long long old_parts = MakeWarehouse("PS-借后旧件仓" + side, true);
    SetStock(store, part, 10, 50);
    const std::string order =
        std::to_string(Exec("insert into wxsj (BH,KID,KFID,RQ) values ('PS-" + std::to_string(++orders_) +
                            "','1','" + std::to_string(store) + "','2026-12-01')"));
    Row shown = service_->GetHeadById(order);
    const RowSet none;
    RowSet typed;
    Row row;
    row.SetID(0);
    row.Set("PJID", std::to_string(part));
    row.Set("KFID", std::to_string(store));
    row.Set("SL", "-1");
    row.Set("DJ", "80");
    row.Set("JE", "-80");
    row.Set("CBDJ", "50");  // the warehouse's price, as the editor reads it
    typed.Append(row);
    Row saved = shown;
    ASSERT_EQ(service_->SaveDocument(saved, typed, options, RowSet(), RowSet(), "", {},
                                     {.head = &shown, .line_rows = &none, .stored_head = &shown}),
              "");
    const std::string line = Value("select max(ID) as v from wxmx where DJID='" + order + "'", "v");
    const auto line_as_stored = [&] {
      return Value(
          "select concat(KFID, '/', KCSL + 0, '/', CBDJ + 0) as v from wxmx where ID = '" + line + "'", "v");
    };
    ASSERT_EQ(line_as_stored(), std::to_string(store) + "/-1/50");
    ASSERT_EQ(Stock(store, part), 9);
    Exec("update pjkc set Price = '60' where KFID = '" + std::to_string(store) + "' and PJID = '" +
         std::to_string(part) + "'");

    answer_ = Answer(0, store, staff);
    ASSERT_EQ(parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "15", line,
                                                  Mark(LeadingInteger(line), "4"), ""),
              "");
    EXPECT_EQ(Stock(store, part), 9) << "one piece left the order's warehouse";
    EXPECT_EQ(Stock(staff, part), 1);
    EXPECT_EQ(line_as_stored(), std::to_string(store) + "/0/50") << "the loan's document moved the piece";

    std::string result;
    if (side == "核销") {
      answer_ = Answer(0, staff);
      result = parts_->WriteOffPartLines(LeadingInteger(order), LeadingInteger(line));
    } else if (side == "退新") {
      answer_ = Answer(0, staff, store);
      result = parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "16", line,
                                                   Mark(LeadingInteger(line), "5"), "");
    } else {
      answer_ = Answer(0, old_parts, 0, staff);
      result = parts_->MakeStockDocumentsFromLines(LeadingInteger(order), "37", line, line, "");
    }
    ASSERT_EQ(result, "");
    EXPECT_EQ(Stock(store, part), c.store);
    EXPECT_EQ(Stock(staff, part), c.staff);
    EXPECT_EQ(LeadingNumber(Value("select KCSL from wxmx where ID = '" + line + "'", "KCSL")), c.kcsl);
    EXPECT_EQ(LeadingNumber(Value("select CBDJ from wxmx where ID = '" + line + "'", "CBDJ")), 50)
        << "the cost its piece left at, recorded once";
  }
}

TEST_F(PartsStatusOnHost, RefusalsWriteNothing) {
  const long long part = MakePart("PS-拒绝件");
  const long long warehouse = MakeWarehouse("PS-拒绝仓");
  const auto [order, line] = MakeOrderWithLine(part, "", "1", "2");
  const auto [bare_order, bare_line] = MakeOrderWithLine(0, "1", "", "2");
  const std::string id = std::to_string(line);
  struct Case {
    long long order;
    std::string kind, line, update;
    std::optional<std::string> answer;
    std::string result;
  };
  const Case cases[] = {
      {0, "2", id, Mark(line, "2"), Answer(0, warehouse), "您还没有选择数据"},
      {order, "9", id, Mark(line, "2"), Answer(0, warehouse), "未能正常获取到数据库ID"},
      {order, "15", id, Mark(line, "4"), std::nullopt, "取消"},
      // No partner chosen and no temporary partner.
      {order, "2", id, Mark(line, "2"), Answer(0, warehouse), "没有获取到单位信息！"},
      {bare_order, "15", std::to_string(bare_line), Mark(bare_line, "4"), Answer(0, warehouse),
       "还没有货品物料信息！"},
      {order, "15", id, "", Answer(0, warehouse), "没有获取到单据明细ID"},
  };
  const int heads = Count("wxsj");
  const std::string state = Value("select TDWID from wxmx where ID='" + id + "'", "TDWID");
  for (const Case& c : cases) {
    answer_ = c.answer;
    EXPECT_EQ(parts_->MakeStockDocumentsFromLines(c.order, c.kind, c.line, c.update, "x"), c.result)
        << c.result;
  }
  answer_ = std::nullopt;
  EXPECT_EQ(parts_->WriteOffPartLines(order, line), "取消");
  EXPECT_EQ(parts_->WriteOffPartLines(order, 0), "您还没有选择数据");
  EXPECT_EQ(Count("wxsj"), heads);
  EXPECT_EQ(Value("select TDWID from wxmx where ID='" + id + "'", "TDWID"), state);
}

}  // namespace
}  // namespace vz
