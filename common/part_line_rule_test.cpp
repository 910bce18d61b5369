#include "common/part_line_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "common/text.h"

namespace vz {
namespace {

Row LineIn(PartLineState state) {
  Row line;
  line.SetID(12);
  line.Set("TDWID", std::string(PartLineStateMark(state)));
  return line;
}

// Every state by every step, on an order audited or not: which may start, and on an audited order the
// ones that change money are refused naming the audit.
TEST(PartLineRuleTest, WhichStepStartsFromWhichStateOnWhichOrder) {
  using S = PartLineState;
  using P = PartStep;
  const std::map<S, std::vector<P>> offered = {
      {S::kTyped, {P::kApply, P::kLend, P::kDelete}},
      {S::kUnapplied, {P::kApply, P::kLend, P::kDelete}},
      {S::kApplied, {}},
      {S::kStockedIn, {P::kLend}},
      {S::kLent, {P::kReturnNew, P::kReturnOld, P::kWriteOff}},
      {S::kReturnedNew, {}},
      {S::kReturnedOld, {}},
      {S::kWrittenOff, {}},
  };
  constexpr std::string_view kMoved = "moved";
  for (S state : kPartLineStates) {
    for (P step : kPartSteps) {
      const auto& steps = offered.at(state);
      const bool starts = std::find(steps.begin(), steps.end(), step) != steps.end();
      const bool money =
          step == P::kReturnNew || step == P::kReturnOld || step == P::kWriteOff || step == P::kDelete;
      const Row line = LineIn(state);
      const std::string label =
          "state " + std::string(PartLineStateMark(state)) + " step " + std::string(PartStepWord(step));
      EXPECT_EQ(PartStepStartsFrom(state, step), starts) << label;
      EXPECT_EQ(PartStepRefusal(line, step, false, kMoved), starts ? "" : kMoved) << label;
      const std::string audited = PartStepRefusal(line, step, true, kMoved);
      if (money)
        EXPECT_EQ(audited, AuditedOrderStepText(step)) << label;
      else
        EXPECT_EQ(audited, starts ? "" : kMoved) << label;
      // A save may drop only what the panel's 删除 deletes; the steps own the rest.
      EXPECT_EQ(SaveMayDropLine(line), state == S::kTyped || state == S::kUnapplied) << label;
    }
  }
  EXPECT_EQ(AuditedOrderStepText(P::kWriteOff), "工单已审核，不能核销配件！");
  EXPECT_EQ(AuditedOrderStepText(P::kDelete), "工单已审核，不能删除配件！");
}

TEST(PartLineRuleTest, StateIsReadFromTheStepMarkNeverFromTheSettlement) {
  Row line;
  line.Set("ZT", "退旧");
  EXPECT_EQ(PartLineStateOf(line), PartLineState::kTyped);
  EXPECT_FALSE(MovedByPartsStep(line));
  line.Set("TDWID", " 6 ");
  line.Set("ZT", "厂家结算");
  EXPECT_EQ(PartLineStateOf(line), PartLineState::kReturnedOld);
  EXPECT_TRUE(MovedByPartsStep(line));
  EXPECT_EQ(PartLineStateName("6"), "退旧");
  EXPECT_EQ(PartLineStateName(""), "");
  EXPECT_EQ(StepMovedMarksSql(), "'4','5','6','7'");
  EXPECT_FALSE(IsPayerText("退旧"));
  EXPECT_TRUE(IsPayerText("厂家结算"));
  EXPECT_EQ(SettlementOfNewLine("保内"), "厂家结算");
  EXPECT_EQ(SettlementOfNewLine("过保"), "用户结算");
  EXPECT_EQ(SettlementOfNewLine(""), "用户结算");
}

// What a save may write of a line: a step line keeps its part, warehouse, quantities and moved stock;
// a line whose 退旧 took its old part in keeps its 旧件入库 mark and is no old part of the order's intake;
// a line on any step's mark, which no shipment sends, keeps its 需货运 tick.
TEST(PartLineRuleTest, ColumnsASaveMayChange) {
  for (PartLineState state : kPartLineStates) {
    const Row line = LineIn(state);
    const bool steps = state == PartLineState::kLent || state == PartLineState::kReturnedNew ||
                       state == PartLineState::kReturnedOld || state == PartLineState::kWrittenOff;
    for (std::string_view column : {"PJID", "KFID", "SL", "XSL", "KCSL", "TDWID"})
      EXPECT_EQ(SaveMayChangeColumn(line, column), !steps) << column;
    for (std::string_view column : {"DJ", "JE", "ZT", "SM"}) EXPECT_TRUE(SaveMayChangeColumn(line, column));
    EXPECT_EQ(SaveMayChangeColumn(line, "XHY"), state == PartLineState::kTyped);
    EXPECT_EQ(SaveMayChangeColumn(line, "JJRK"), state != PartLineState::kReturnedOld);
    EXPECT_EQ(OrderIntakeTakesOldPart(line), state != PartLineState::kReturnedOld);
    Row pending = line;
    pending.Set("SL", "0");
    pending.Set("XSL", "-1");
    pending.Set("KCSL", "0");
    EXPECT_EQ(ShipmentSendsLine(pending), state == PartLineState::kTyped);
  }
}

// What waits for a shipment is one definition: a typed line with only a pending quantity, on an order
// not shipped. A shipment leaves it in the shipped form (its quantity its own and kept as what it
// shipped), which never waits again; the desk's old form (XSL beside SL) reads alike. Its pieces cost
// nothing until they leave.
TEST(PartLineRuleTest, WhatWaitsForAShipmentAndWhatItCosts) {
  const auto line = [](const char* tdwid, const char* sl, const char* xsl, const char* kcsl) {
    Row row;
    row.SetID(31);
    row.Set("TDWID", tdwid);
    row.Set("SL", sl);
    row.Set("XSL", xsl);
    row.Set("KCSL", kcsl);
    row.Set("JE", "-20");
    row.Set("CBDJ", "8");
    return row;
  };
  const auto head = [](const char* state) {
    Row row;
    row.Set(kFreightStateAlias, state);
    row.Set("KID", "1");
    return row;
  };
  struct Case {
    const char* what;
    Row line;
    const char* freight_state;
    double awaits;
    bool shipped;
    double cost;
  } const cases[] = {
      {"typed, waiting", line("", "0", "-2", "0"), "", 2, false, 0},
      {"typed, waiting, incoming sign, moved nothing said", line("", "", "3", ""), "", 3, false, 0},
      {"typed, waiting, a visit's result in the state", line("", "0", "-1", "0"), "满意", 1, false, 0},
      {"typed, waiting on a shipped order", line("", "0", "-1", "0"), "2", 0, false, 0},
      {"typed, waiting on a signed order", line("", "0", "-1", "0"), " 3 ", 0, false, 0},
      {"shipped the desk's way", line("", "-1", "-1", "-1"), "", 0, true, 8},
      {"pending beside a quantity whose pieces it has not moved", line("", "-2", "-2", "0"), "", 2, false, 0},
      {"took its stock at the save", line("", "-1", "0", "-1"), "", 0, false, 8},
      {"shipped by billsendgoods before (XSL 0)", line("", "-2", "", "-2"), "2", 0, false, 16},
      {"a request waiting for its part", line("1", "0", "-1", "0"), "", 0, false, 0},
      {"lent", line("4", "0", "-1", "0"), "", 0, false, 0},
      {"written off", line("7", "-1", "", "-1"), "", 0, false, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(PiecesAwaitingShipment(head(c.freight_state), c.line), c.awaits);
    EXPECT_EQ(PartLineShipped(c.line), c.shipped);
    EXPECT_DOUBLE_EQ(PartLineCost(c.line), c.cost);
    EXPECT_DOUBLE_EQ(PartLineChargedCost(c.line), 8 * PartLineChargedQuantity(c.line)) << "left or not";
    if (!ShipmentSendsLine(c.line)) continue;
    Row shipped = ShippedPartLine(c.line);
    shipped.Set("KCSL", FormatNumber(StockMovedInState(shipped)));
    EXPECT_TRUE(PartLineShipped(shipped));
    EXPECT_DOUBLE_EQ(PiecesAwaitingShipment(head(""), shipped), 0) << "never waits again";
    EXPECT_DOUBLE_EQ(PartLineSignedQuantity(shipped), PartLineSignedQuantity(c.line));
    EXPECT_DOUBLE_EQ(ChargeOfPartLine(shipped).amount, ChargeOfPartLine(c.line).amount) << "charged alike";
    EXPECT_DOUBLE_EQ(PartLineCost(shipped), 8 * std::fabs(PartLineSignedQuantity(c.line)));
  }
  // A sale's XSL is what it still sends beside what its save moved, whatever that was.
  Row sale = head("");
  sale.Set("KID", "3");
  EXPECT_DOUBLE_EQ(PiecesAwaitingShipment(sale, line("", "-2", "-1", "-2")), 1);
  EXPECT_DOUBLE_EQ(PiecesAwaitingShipment(sale, line("", "-2", "0", "-2")), 0);
  sale.Set(kFreightStateAlias, "2");
  EXPECT_DOUBLE_EQ(PiecesAwaitingShipment(sale, line("", "-2", "-1", "-2")), 0);
  EXPECT_TRUE(OrderShipped(head("2")));
  EXPECT_TRUE(OrderShipped(head("3")));
  EXPECT_FALSE(OrderShipped(head("")));
  EXPECT_FALSE(OrderShipped(head("0")));
  // The refusals name the row (or the line's ID) and the waybill.
  EXPECT_EQ(ShippedLineChangedText(line("", "-1", "-1", "-1"), 2, "SF-001"),
            "第 2 行的配件已随货运单【SF-001】发出，不能更改其数量、配件或仓库！");
  EXPECT_EQ(ShippedOrderLineWaitsText(line("", "0", "-1", "0"), 0, " SF-001 "),
            "此单已随货运单【SF-001】发货，配件行（ID 31）不能再等待发货！");
  // A peer's shipment may name no waybill.
  EXPECT_EQ(ShippedLineChangedText(line("", "-1", "-1", "-1"), 0, ""),
            "配件行（ID 31）的配件已发货，不能更改其数量、配件或仓库！");
  EXPECT_EQ(ShippedOrderLineWaitsText(line("", "0", "-1", "0"), 3, ""),
            "此单已发货，第 3 行不能再等待发货！");
  // Deleting a shipped row, a shipped order, or making a shipped order wait again names the waybill too.
  EXPECT_EQ(StepLineDroppedText(line("", "-1", "-1", "-1"), 1, "SF-001"),
            "第 1 行的配件已随货运单【SF-001】发出，不能删除！");
  EXPECT_EQ(PartStepRefusal(line("", "-1", "-1", "-1"), PartStep::kDelete, false, "moved", "SF-001"),
            "配件行（ID 31）的配件已随货运单【SF-001】发出，不能删除！");
  EXPECT_EQ(StepLineDroppedText(line("", "-1", "-1", "-1"), 1), "第 1 行的配件已发货，不能删除！");
  EXPECT_EQ(ShippedOrderDeleteText("SF-001"),
            "此单已随货运单【SF-001】发货，发出的配件只能由收回它们的单据（退货）收回，不能删除！");
  EXPECT_EQ(ShippedOrderReopenText("SF-001"), "此单已随货运单【SF-001】发货，不能改为未发货！");
}

TEST(PartLineRuleTest, OneQuantityAndWhatALineAdds) {
  struct Case {
    const char *sl, *xsl, *je, *zt;
    double quantity, amount;
    bool manufacturer;
    const char* tdwid = "";
  } cases[] = {
      {"-1", "", "-3", "用户结算", 1, 3, false},        // typed in an outgoing order
      {"0", "-1", "-5", "", 1, 0, false, "1"},          // a request waiting for its part adds nothing
      {"0", "-1", "-5", "", 1, 0, false, "4"},          // lent before it had a quantity: still waiting
      {"0", "-1", "-7", "", 1, 7, false},               // typed, waiting for its shipment: charged
      {"0", "-2", "-7", "厂家结算", 2, 7, true, " 9"},  // a mark of no state reads as typed
      {"-1", "-1", "-5", "", 1, 5, false},              // a request given its quantity: one piece
      {"1", "", "5", "厂家结算", 1, 5, true},           // a 退旧 line stored positive
      {"1", "", "-20", "", 1, -20, false},              // a row at odds with itself takes off
      {"-2", "", "-0.125", "厂家结算", 2, 0.13, true},  // to the cent once
      {"1", "", "3", "DB", 1, 0, false},                // a transfer's mirror
      {"-1", "", "-3", "厂家结算", 1, 0, true, "5"},    // its new part given back: nothing used
      {"-1", "", "-3", "用户结算", 1, 3, false, "4"},   // lent, still the order's
      {"", "", "", "", 0, 0, false},
  };
  for (const Case& c : cases) {
    Row line;
    line.Set("SL", c.sl);
    line.Set("XSL", c.xsl);
    line.Set("JE", c.je);
    line.Set("ZT", c.zt);
    line.Set("TDWID", c.tdwid);
    EXPECT_DOUBLE_EQ(PartLineQuantity(line), c.quantity) << c.sl << "/" << c.xsl;
    const PartLineCharge charge = ChargeOfPartLine(line);
    EXPECT_DOUBLE_EQ(charge.amount, c.amount) << c.sl << "/" << c.je;
    EXPECT_EQ(charge.manufacturer, c.manufacturer) << c.zt;
    // The amount stored for what the line adds reads back as it.
    EXPECT_DOUBLE_EQ(
        StoredAmountOfCharge(c.amount, FiniteLeadingNumber(c.sl)) * (FiniteLeadingNumber(c.sl) < 0 ? -1 : 1),
        c.amount);
  }
  auto line = [](const char* sl, const char* je, const char* zt) {
    Row row;
    row.Set("SL", sl);
    row.Set("JE", je);
    row.Set("ZT", zt);
    return row;
  };
  // A typed line, a 退旧 line and a request: the request adds nothing, the 退旧 line adds with its sign.
  const PartLinesTotals totals =
      TotalsOfPartLines({line("-1", "-3", "用户结算"), line("1", "20.02", "厂家结算"), line("0", "-5", "")});
  EXPECT_DOUBLE_EQ(totals.parts, 23.02);
  EXPECT_DOUBLE_EQ(totals.customer, 3);
  EXPECT_DOUBLE_EQ(totals.manufacturer, 20.02);
}

// A work order's money as the desk forms it: services 50 (the manufacturer's 20), parts (customer 3,
// manufacturer 20), fees from their stored summary (a name with a dash, a fee of nothing and one below
// nothing count nothing), and the check fee on its payer's share; with the charge typed on the feedback
// panel the check fee is what the typed charge leaves.
TEST(PartLineRuleTest, TheOrdersMoneyIsItsServicesLinesFeesAndCheckFee) {
  WorkOrderMoneyParts in;
  in.services_customer = 30;
  in.services_manufacturer = 20;
  in.parts = {23, 3, 20};
  in.fees = "上门-费-5-用户结算 运费-7.5-厂家结算 杂费-0-用户结算 退费--4-用户结算 ";
  in.check_fee = 10;
  in.charged = 150;
  struct Case {
    const char* what;
    bool in_feedback, maker_pays;
    WorkOrderMoney expected;
  } cases[] = {
      {"charged total formed", false, false, {95.5, 10, 48, 47.5}},
      {"the manufacturer pays the check fee", false, true, {95.5, 10, 38, 57.5}},
      {"charge typed on the feedback panel", true, false, {150, 64.5, 102.5, 47.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    in.charge_in_feedback = c.in_feedback;
    in.manufacturer_pays_check_fee = c.maker_pays;
    const WorkOrderMoney out = FormWorkOrderMoney(in);
    EXPECT_DOUBLE_EQ(out.charged, c.expected.charged);
    EXPECT_DOUBLE_EQ(out.check_fee, c.expected.check_fee);
    EXPECT_DOUBLE_EQ(out.customer, c.expected.customer);
    EXPECT_DOUBLE_EQ(out.manufacturer, c.expected.manufacturer);
  }
}

// The amount each writer stores for a line's pieces at its price, in every state a line is written in,
// and what the line then adds by the rule that reads it back.
TEST(PartLineRuleTest, TheAmountALineStoresForItsPiecesAtItsPrice) {
  using S = PartLineState;
  struct Case {
    const char* what;
    S state;
    const char *sl, *xsl;
    double price;
    double stored, adds;
  } const cases[] = {
      {"typed in an outgoing order", S::kTyped, "-2", "", 3.5, -7, 7},
      {"typed in an incoming document", S::kTyped, "2", "", 3.5, 7, 7},
      {"the panel's request, waiting", S::kUnapplied, "", "-1", 50, -50, 0},
      {"applied for, waiting", S::kApplied, "0", "-3", 2, -6, 0},
      {"lent, given its quantity", S::kLent, "-1", "-1", 8, -8, 8},
      {"its old part given back, stored positive", S::kReturnedOld, "2", "", 8, 16, 16},
      {"written off", S::kWrittenOff, "-2", "", 8, -16, 16},
      {"its new part given back keeps its amount and adds nothing", S::kReturnedNew, "-1", "", 7, -7, 0},
      {"priced below zero takes off", S::kWrittenOff, "-1", "", -20, 20, -20},
      {"to the cent, half away from zero", S::kReturnedOld, "3", "", 0.125, 0.38, 0.38},
      {"to the cent on the negative side alike", S::kWrittenOff, "-3", "", 0.125, -0.38, 0.38},
      {"a third of a piece", S::kTyped, "-0.3333", "", 3, -1, 1},
      {"free", S::kWrittenOff, "-1", "", 0, 0, 0},
      {"no quantity at all", S::kTyped, "", "", 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row line = LineIn(c.state);
    line.Set("SL", c.sl);
    line.Set("XSL", c.xsl);
    const double stored = StoredAmountOfPartLine(PartLineSignedQuantity(line), c.price);
    EXPECT_DOUBLE_EQ(stored, c.stored);
    EXPECT_FALSE(std::signbit(stored) && stored == 0) << "no negative zero";
    line.Set("JE", FormatNumber(stored));
    EXPECT_DOUBLE_EQ(ChargeOfPartLine(line).amount, c.adds);
  }
}

// Which of the two a pending line (SL 0, XSL set) is comes from its step mark: typed, it waits for its
// shipment and is charged as typed; on a step's mark it waits for its part and adds nothing. The SQL
// forms read every case alike (checked against the same table in the protocol tests on MariaDB).
TEST(PartLineRuleTest, APendingLineWaitsForItsShipmentOrForItsPartByItsMark) {
  struct Case {
    const char *tdwid, *sl, *xsl;
    bool for_part, for_shipment;
    double charged_quantity;
  } const cases[] = {
      {"", "0", "-1", false, true, 1},  {"", "", "3", false, true, 3},    {"1", "0", "-1", true, false, 0},
      {"3", "0", "-2", true, false, 0}, {"4", "0", "-1", true, false, 0}, {"", "-1", "-1", false, false, 1},
      {"2", "-1", "", false, false, 1}, {"", "0", "0", false, false, 0},  {"5", "0", "-1", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tdwid) + "/" + c.sl + "/" + c.xsl);
    Row line;
    line.Set("TDWID", c.tdwid);
    line.Set("SL", c.sl);
    line.Set("XSL", c.xsl);
    line.Set("JE", "-4");
    EXPECT_EQ(PartLineWaitsForPart(line), c.for_part);
    EXPECT_EQ(PartLineWaitsForShipment(line), c.for_shipment);
    EXPECT_DOUBLE_EQ(PartLineChargedQuantity(line), c.charged_quantity);
    EXPECT_EQ(ChargeOfPartLine(line).amount != 0, c.charged_quantity != 0);
  }
  // The SQL forms name the step marks; a typed line's pending quantity is its signed quantity there.
  EXPECT_NE(PartLineAddsSql("wxmx").find("'7'"), std::string::npos);
  EXPECT_NE(PartLineChargeSql("wxmx").find("wxmx.XSL"), std::string::npos);
}

// Stock moves by difference: each step, save and shipment moves what the line's new state says it has
// moved minus what it moved, so a piece taken at the save is not taken again by 核销 or the shipment.
TEST(PartLineRuleTest, StockMovesByTheDifferenceFromWhatTheLineMoved) {
  const auto line = [](const char* tdwid, const char* sl, const char* xsl, const char* kcsl,
                       const char* kfid) {
    Row row;
    row.Set("TDWID", tdwid);
    row.Set("SL", sl);
    row.Set("XSL", xsl);
    row.Set("KCSL", kcsl);
    row.Set("KFID", kfid);
    return row;
  };
  const auto moves = [](const Row& before, const Row& after) {
    std::string text;
    for (const PartLineStockMove& move : StockMovesOfPartLine(before, after))
      text += (text.empty() ? "" : " ") + move.warehouse + ":" + FormatNumber(move.quantity);
    return text;
  };
  struct Case {
    const char* what;
    Row before, after;
    const char* moves;
    double kcsl;
  } const cases[] = {
      {"a typed line saved", line("", "0", "", "", "1"), line("", "-1", "", "", "1"), "1:-1", -1},
      {"saved waiting for its shipment", line("", "0", "", "", "1"), line("", "0", "-1", "", "1"), "", 0},
      {"shipped after waiting", line("", "0", "-1", "0", "1"), line("", "-1", "0", "0", "1"), "1:-1", -1},
      {"shipped after taking its stock at the save", line("", "-1", "", "-1", "1"),
       line("", "-1", "", "-1", "1"), "", -1},
      {"written off after a save took its piece", line("1", "-1", "", "-1", "1"),
       line("7", "-1", "", "-1", "1"), "", -1},
      {"a lent request written off", line("4", "0", "-1", "0", "1"), line("7", "-1", "", "0", "1"), "1:-1",
       -1},
      {"lent after a save took its piece: the save's piece goes back", line("", "-1", "", "-1", "1"),
       line("4", "-1", "", "-1", "1"), "1:1", 0},
      {"written off in the technician's warehouse after its loan", line("4", "-1", "", "0", "1"),
       line("7", "-1", "", "0", "9"), "9:-1", -1},
      {"退旧 in the technician's warehouse", line("4", "-1", "", "-1", "1"), line("6", "1", "", "-1", "9"),
       "1:1 9:-1", -1},
      {"退新 gives back what it moved", line("4", "-1", "", "-1", "1"), line("5", "-1", "", "-1", "1"), "1:1",
       0},
      {"a quantity changed in the editor", line("", "-1", "", "-1", "1"), line("", "-3", "", "-1", "1"),
       "1:-2", -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(moves(c.before, c.after), c.moves);
    EXPECT_DOUBLE_EQ(StockMovedInState(c.after), c.kcsl);
  }
}

TEST(PartLineRuleTest, MovedStockIsTheLinesMark) {
  Row line;
  EXPECT_EQ(MovedStock(line), 0);
  line.Set("KCSL", "NULL");
  EXPECT_EQ(MovedStock(line), 0);
  line.Set("KCSL", " -2 ");
  EXPECT_EQ(MovedStock(line), -2);
}

}  // namespace
}  // namespace vz
