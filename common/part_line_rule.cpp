#include "common/part_line_rule.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/text.h"

namespace vz {
namespace {

struct StateRow {
  PartLineState state;
  std::string_view mark;
  std::string_view name;
  // The steps that may start from the state, as the panel's menu offers them.
  std::array<bool, 6> starts;  // apply, lend, return new, return old, write off, delete
  bool moved_by_steps;
};

// The one table of a line's life.
constexpr StateRow kStates[] = {
    {PartLineState::kTyped, "", "", {true, true, false, false, false, true}, false},
    {PartLineState::kUnapplied, "1", "未申请", {true, true, false, false, false, true}, false},
    {PartLineState::kApplied, "2", "申请(未入库)", {false, false, false, false, false, false}, false},
    {PartLineState::kStockedIn, "3", "申请(已入库)", {false, true, false, false, false, false}, false},
    {PartLineState::kLent, "4", "员工借出", {false, false, true, true, true, false}, true},
    {PartLineState::kReturnedNew, "5", "退新", {false, false, false, false, false, false}, true},
    {PartLineState::kReturnedOld, "6", "退旧", {false, false, false, false, false, false}, true},
    {PartLineState::kWrittenOff, "7", "核销或已用", {false, false, false, false, false, false}, true},
};

constexpr std::string_view kStepWords[] = {"入库", "出库", "退新", "退旧", "核销", "删除"};
// The step as an audit refusal names it.
constexpr std::string_view kStepDoings[] = {"申请", "借出", "退新", "退旧", "核销", "删除"};

const StateRow& RowOf(PartLineState state) {
  for (const StateRow& row : kStates)
    if (row.state == state) return row;
  return kStates[0];
}

std::size_t Index(PartStep step) {
  return static_cast<std::size_t>(step);
}

// Columns the steps write of a line and a save never does.
constexpr std::string_view kStepColumns[] = {"PJID",  "KFID",  "SL", "XSL", "KCSL", "TDWID",
                                             "TYGID", "TPPID", "S1", "S2",  "S5"};

// The step marks of every state but the typed line's, quoted and joined for an SQL list.
std::string StepMarksSql() {
  std::string marks;
  for (const StateRow& row : kStates)
    if (row.state != PartLineState::kTyped)
      marks += (marks.empty() ? "'" : ",'") + std::string(row.mark) + "'";
  return marks;
}

// Whether the line in table `t` is typed, as SQL: read as PartLineStateOf reads the mark (trimmed, and a
// mark of no state is a typed line).
std::string TypedSql(const std::string& t) {
  return "trim(ifnull(" + t + ".TDWID,'')) not in (" + StepMarksSql() + ")";
}

}  // namespace

PartLineState PartLineStateOf(const Row& line) {
  const std::string mark = Trim(line.Get("TDWID"));
  for (const StateRow& row : kStates)
    if (!row.mark.empty() && row.mark == mark) return row.state;
  return PartLineState::kTyped;
}

std::string_view PartLineStateMark(PartLineState state) {
  return RowOf(state).mark;
}

std::string PartLineStateName(std::string_view mark) {
  for (const StateRow& row : kStates)
    if (!row.mark.empty() && row.mark == mark) return std::string(row.name);
  return {};
}

std::string_view PartStepWord(PartStep step) {
  return kStepWords[Index(step)];
}

std::optional<PartStep> PartStepOfWord(std::string_view word) {
  for (PartStep step : kPartSteps)
    if (PartStepWord(step) == word) return step;
  return std::nullopt;
}

bool PartStepStartsFrom(PartLineState state, PartStep step) {
  return RowOf(state).starts[Index(step)];
}

bool PartStepChangesMoney(PartStep step) {
  // 退旧 and 核销 give the line its quantity and amount; a new part given back was not used, so the
  // line adds nothing more; a delete takes the line's amount off. An application and a loan leave what
  // the line adds as it was.
  return step == PartStep::kReturnNew || step == PartStep::kReturnOld || step == PartStep::kWriteOff ||
         step == PartStep::kDelete;
}

std::string AuditedOrderStepText(PartStep step) {
  return "工单已审核，不能" + std::string(kStepDoings[Index(step)]) + "配件！";
}

std::string PartStepRefusal(const Row& line, PartStep step, bool order_audited, std::string_view moved_text,
                            std::string_view waybill) {
  if (order_audited && PartStepChangesMoney(step)) return AuditedOrderStepText(step);
  if (!PartStepStartsFrom(PartLineStateOf(line), step)) return std::string(moved_text);
  // What left with a shipment stays as it left: deleting the line would count its pieces back.
  if (step == PartStep::kDelete && PartLineShipped(line)) return StepLineDroppedText(line, 0, waybill);
  return {};
}

std::string StepMovedMarksSql() {
  std::string list;
  for (const StateRow& row : kStates)
    if (row.moved_by_steps) list += (list.empty() ? "'" : ",'") + std::string(row.mark) + "'";
  return list;
}

bool MovedByPartsStep(const Row& line) {
  return RowOf(PartLineStateOf(line)).moved_by_steps;
}

bool SaveMayDropLine(const Row& line) {
  return PartStepStartsFrom(PartLineStateOf(line), PartStep::kDelete) && !PartLineShipped(line);
}

namespace {

// "随货运单【SF-001】" where the shipment has a waybill, "" where it has none (a peer's shipment).
std::string WithWaybill(std::string_view waybill) {
  const std::string number = Trim(waybill);
  return number.empty() ? std::string() : "随货运单【" + number + "】";
}

// A line as a refusal names it: its row when the operator sees one, else its ID.
std::string LineNamed(const Row& line, int row) {
  return row > 0 ? "第 " + std::to_string(row) + " 行" : "配件行（ID " + std::to_string(line.GetID()) + "）";
}

}  // namespace

std::string StepLineDroppedText(const Row& line, int row, std::string_view waybill) {
  if (PartLineShipped(line)) {
    const std::string with = WithWaybill(waybill);
    return LineNamed(line, row) + "的配件已" + (with.empty() ? "发货" : with + "发出") + "，不能删除！";
  }
  return LineNamed(line, row) + "的配件已" + PartLineStateName(Trim(line.Get("TDWID"))) +
         "，只能由配件流程处理，不能在此删除！";
}

std::string StepLineFreightChangedText(const Row& line, int row) {
  return LineNamed(line, row) + "的配件在配件流程中（" + PartLineStateName(Trim(line.Get("TDWID"))) +
         "），其库存只由配件流程移动，不能在此更改需货运！";
}

std::string ShippedLineChangedText(const Row& line, int row, std::string_view waybill) {
  const std::string with = WithWaybill(waybill);
  return LineNamed(line, row) + "的配件已" + (with.empty() ? "发货" : with + "发出") +
         "，不能更改其数量、配件或仓库！";
}

std::string ShippedOrderLineWaitsText(const Row& line, int row, std::string_view waybill) {
  return "此单已" + WithWaybill(waybill) + "发货，" + LineNamed(line, row) + "不能再等待发货！";
}

bool SaveMayChangeColumn(const Row& line, std::string_view column) {
  const PartLineState state = PartLineStateOf(line);
  if (state == PartLineState::kReturnedOld && column == "JJRK") return false;
  if (state != PartLineState::kTyped && column == "XHY") return false;
  if (!RowOf(state).moved_by_steps) return true;
  return std::find(std::begin(kStepColumns), std::end(kStepColumns), column) == std::end(kStepColumns);
}

double StockMovedInState(const Row& line) {
  switch (PartLineStateOf(line)) {
    case PartLineState::kLent:
      // The loan moves its pieces by a stock document of its own; what the line moved before goes back.
    case PartLineState::kReturnedNew:
      return 0;
    case PartLineState::kReturnedOld:
      // Its piece was fitted from the technician's warehouse, whatever sign its intake stored it with.
      return -std::fabs(FiniteLeadingNumber(line.Get("SL")));
    default:
      // Its quantity as stored: none while it waits for its part or its shipment.
      return FiniteLeadingNumber(line.Get("SL"));
  }
}

std::vector<PartLineStockMove> StockMovesOfPartLine(const Row& before, const Row& after) {
  std::vector<PartLineStockMove> moves;
  const std::string was = Trim(before.Get("KFID"));
  const std::string now = Trim(after.Get("KFID"));
  const double moved = MovedStock(before);
  const double target = StockMovedInState(after);
  if (was == now) {
    if (!IsZeroNumber(target - moved)) moves.push_back({now, target - moved});
    return moves;
  }
  if (!IsZeroNumber(moved)) moves.push_back({was, -moved});
  if (!IsZeroNumber(target)) moves.push_back({now, target});
  return moves;
}

bool OrderIntakeTakesOldPart(const Row& line) {
  return PartLineStateOf(line) != PartLineState::kReturnedOld;
}

double MovedStock(const Row& line) {
  const std::string marked = Trim(line.Get("KCSL"));
  return marked.empty() || marked == "NULL" ? 0 : FiniteLeadingNumber(marked);
}

double PartLineQuantity(const Row& line) {
  const double quantity = FiniteLeadingNumber(line.Get("SL"));
  if (!IsZeroNumber(quantity)) return std::fabs(quantity);
  return std::fabs(FiniteLeadingNumber(line.Get("XSL")));
}

double PartLineSignedQuantity(const Row& line) {
  const double quantity = FiniteLeadingNumber(line.Get("SL"));
  return IsZeroNumber(quantity) ? FiniteLeadingNumber(line.Get("XSL")) : quantity;
}

namespace {

// Whether the line holds no quantity of its own yet, only the one it waits for (XSL).
bool Pending(const Row& line) {
  return IsZeroNumber(FiniteLeadingNumber(line.Get("SL"))) &&
         !IsZeroNumber(FiniteLeadingNumber(line.Get("XSL")));
}

std::string ZeroSql(const std::string& t, const char* column) {
  return "round(ifnull(" + t + "." + column + ", 0) + 0, 8) = 0";
}

// The line's quantity with the sign it is stored with, as SQL: SL once it has one, else XSL.
std::string SignedQuantitySql(const std::string& t) {
  return "IF(" + ZeroSql(t, "SL") + ", ifnull(" + t + ".XSL, 0) + 0, " + t + ".SL + 0)";
}

}  // namespace

bool PartLineWaitsForPart(const Row& line) {
  return Pending(line) && PartLineStateOf(line) != PartLineState::kTyped;
}

bool PartLineWaitsForShipment(const Row& line) {
  return Pending(line) && PartLineStateOf(line) == PartLineState::kTyped;
}

namespace {

// The pieces of a typed line's pending quantity (XSL) that its stock has not moved yet (KCSL), unsigned.
double PiecesNotMoved(const Row& line) {
  if (PartLineStateOf(line) != PartLineState::kTyped) return 0;
  const double rest = std::fabs(FiniteLeadingNumber(line.Get("XSL"))) - std::fabs(MovedStock(line));
  return rest > kNumberTolerance ? rest : 0;
}

// Whether the line in table `t` ships pieces it has not moved yet, as SQL (PiecesNotMoved above 0).
std::string WaitsForShipmentSql(const std::string& t) {
  return "(" + TypedSql(t) + " AND round(abs(ifnull(" + t + ".XSL, 0) + 0) - abs(ifnull(" + t +
         ".KCSL, 0) + 0), 8) > 0)";
}

constexpr std::string_view kShippedStates[] = {"2", "3"};

}  // namespace

bool ShipmentSendsLine(const Row& line) {
  return PiecesNotMoved(line) > 0;
}

std::string ShipmentSendsLineSql(std::string_view table) {
  return WaitsForShipmentSql(std::string(table));
}

std::string FreightFactSql(std::string_view head_table, std::string_view column) {
  const std::string h(head_table), c(column), record(kOrderShipmentTable);
  return "IF(trim(ifnull(" + h + ".KID,'')) = '" + std::string(kWorkOrderKindText) + "', ifnull((select " +
         record + "." + c + " from " + record + " where " + record + ".DJID = " + h +
         ".ID limit 1),''), ifnull(" + h + "." + c + ",''))";
}

std::string FreightFactsSql(std::string_view head_table) {
  std::string list;
  for (const FreightFact& fact : kFreightFacts)
    list += (list.empty() ? "" : ",") + FreightFactSql(head_table, fact.column) + " as " +
            std::string(fact.alias);
  return list;
}

bool ShipmentKeptApart(const Row& head) {
  return Trim(head.Get("KID")) == kWorkOrderKindText;
}

namespace {

std::string ShippedStatesSql() {
  std::string shipped;
  for (std::string_view state : kShippedStates)
    shipped += (shipped.empty() ? "'" : ",'") + std::string(state) + "'";
  return shipped;
}

}  // namespace

bool OrderShipped(const Row& head) {
  const std::string state = Trim(head.Get(kFreightStateAlias));
  return std::find(std::begin(kShippedStates), std::end(kShippedStates), state) != std::end(kShippedStates);
}

std::string OrderShippedSql(std::string_view head_table) {
  return "(trim(" + FreightFactSql(head_table, "HFJG") + ") in (" + ShippedStatesSql() + "))";
}

std::string RecordedShipmentLockSql(std::string_view order_id) {
  return "select 1 from " + std::string(kOrderShipmentTable) + " where DJID = '" +
         std::to_string(LeadingInteger(order_id)) + "' and trim(ifnull(HFJG,'')) in (" + ShippedStatesSql() +
         ") for update";
}

std::string ShippedOrderReopenText(std::string_view waybill) {
  return "此单已" + WithWaybill(waybill) + "发货，不能改为未发货！";
}

std::string ShippedOrderDeleteText(std::string_view waybill) {
  return "此单已" + WithWaybill(waybill) + "发货，发出的配件只能由收回它们的单据（退货）收回，不能删除！";
}

double PiecesAwaitingShipment(const Row& head, const Row& line) {
  if (OrderShipped(head)) return 0;
  if (Trim(head.Get("KID")) == kWorkOrderKindText || Trim(line.Get("KID")) == kWorkOrderKindText)
    return PiecesNotMoved(line);
  // Another document's line (a sale's) still sends its whole pending quantity, beside what it moved.
  if (PartLineStateOf(line) != PartLineState::kTyped) return 0;
  return std::fabs(FiniteLeadingNumber(line.Get("XSL")));
}

std::string AwaitsShipmentSql(std::string_view head_table, std::string_view line_table) {
  const std::string h(head_table), t(line_table);
  const std::string work_order = "(trim(ifnull(" + h + ".KID,'')) = '" + std::string(kWorkOrderKindText) +
                                 "' OR trim(ifnull(" + t + ".KID,'')) = '" + std::string(kWorkOrderKindText) +
                                 "')";
  return "(NOT " + OrderShippedSql(h) + " AND IF(" + work_order + ", " + WaitsForShipmentSql(t) + ", " +
         TypedSql(t) + " AND NOT " + ZeroSql(t, "XSL") + "))";
}

Row ShippedPartLine(const Row& line) {
  Row shipped = line;
  const double quantity = PartLineSignedQuantity(line);
  shipped.Set("SL", FormatNumber(quantity));
  shipped.Set("XSL", FormatNumber(quantity));
  return shipped;
}

bool PartLineShipped(const Row& line) {
  return PartLineStateOf(line) == PartLineState::kTyped &&
         !IsZeroNumber(FiniteLeadingNumber(line.Get("SL"))) &&
         !IsZeroNumber(FiniteLeadingNumber(line.Get("XSL"))) && !ShipmentSendsLine(line);
}

std::string PartLineShippedSql(std::string_view table) {
  const std::string t(table);
  return "(" + TypedSql(t) + " AND NOT " + ZeroSql(t, "SL") + " AND NOT " + ZeroSql(t, "XSL") + " AND NOT " +
         WaitsForShipmentSql(t) + ")";
}

namespace {

// Whether the line adds nothing to its order: a transfer's mirror, a new part given back (it used
// nothing), a line without a quantity of its own on a step's mark (a request still waiting for its
// part), a line with no quantity at all. A typed line waiting for its shipment adds what it was typed at.
bool AddsNothing(const Row& line) {
  if (Trim(line.Get("ZT")) == kTransferMirrorText || PartLineStateOf(line) == PartLineState::kReturnedNew)
    return true;
  if (!IsZeroNumber(FiniteLeadingNumber(line.Get("SL")))) return false;
  return !PartLineWaitsForShipment(line);
}

// The same condition as SQL over the line table `t`.
std::string AddsNothingSql(const std::string& t) {
  return "ifnull(" + t + ".ZT,'') = '" + std::string(kTransferMirrorText) + "' OR trim(ifnull(" + t +
         ".TDWID,'')) = '" + std::string(PartLineStateMark(PartLineState::kReturnedNew)) + "' OR (" +
         ZeroSql(t, "SL") + " AND NOT (" + TypedSql(t) + " AND NOT " + ZeroSql(t, "XSL") + "))";
}

}  // namespace

std::string PartLineAddsSql(std::string_view table) {
  return "NOT (" + AddsNothingSql(std::string(table)) + ")";
}

PartLineCharge ChargeOfPartLine(const Row& line) {
  PartLineCharge charge;
  charge.manufacturer = Trim(line.Get("ZT")) == kManufacturerSettlesText;
  if (AddsNothing(line)) return charge;
  const double quantity = PartLineSignedQuantity(line);
  const double stored = RoundHalfAway(FiniteLeadingNumber(line.Get("JE")), 2);
  charge.amount = quantity < 0 ? -stored : stored;
  return charge;
}

std::string PartLineChargeSql(std::string_view table) {
  const std::string t(table);
  return "IF(" + AddsNothingSql(t) + ", 0, IF(" + SignedQuantitySql(t) + " < 0, -round(" + t +
         ".JE + 0, 2), round(" + t + ".JE + 0, 2)))";
}

double PartLineChargedQuantity(const Row& line) {
  return AddsNothing(line) ? 0 : std::fabs(PartLineSignedQuantity(line));
}

std::string PartLineChargedQuantitySql(std::string_view table) {
  const std::string t(table);
  return "IF(" + AddsNothingSql(t) + ", 0, abs(" + SignedQuantitySql(t) + "))";
}

double PartLineCost(const Row& line) {
  return ShipmentSendsLine(line) ? 0 : PartLineChargedCost(line);
}

double AuditedPartsCost(const std::vector<Row>& lines, bool work_order) {
  double cost = 0;
  for (const Row& line : lines)
    cost += work_order ? PartLineCost(line)
                       : FiniteLeadingNumber(line.Get("CBDJ")) * FiniteLeadingNumber(line.Get("SL"));
  return std::fabs(cost);
}

double PartLineChargedCost(const Row& line) {
  return std::fabs(FiniteLeadingNumber(line.Get("CBDJ"))) * PartLineChargedQuantity(line);
}

std::string PartLineCostSql(std::string_view table) {
  const std::string t(table);
  return "IF(" + WaitsForShipmentSql(t) + ", 0, abs(ifnull(" + t + ".CBDJ, 0) + 0) * " +
         PartLineChargedQuantitySql(t) + ")";
}

PartLinesTotals TotalsOfPartLines(const std::vector<Row>& lines) {
  PartLinesTotals totals;
  for (const Row& line : lines) {
    const PartLineCharge charge = ChargeOfPartLine(line);
    totals.parts += charge.amount;
    (charge.manufacturer ? totals.manufacturer : totals.customer) += charge.amount;
  }
  totals.parts = RoundHalfAway(totals.parts, 2);
  totals.customer = RoundHalfAway(totals.customer, 2);
  totals.manufacturer = RoundHalfAway(totals.manufacturer, 2);
  return totals;
}

WorkOrderMoney FormWorkOrderMoney(const WorkOrderMoneyParts& in) {
  double customer = in.services_customer + in.parts.customer;
  double manufacturer = in.services_manufacturer + in.parts.manufacturer;
  // The fees a payer's share counts: each one above nothing, by the payer written after its amount.
  double fees = 0;
  std::string_view text = in.fees;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view fee = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    const std::size_t payer_at = fee.rfind('-');
    if (payer_at == std::string_view::npos || payer_at == 0) continue;
    const std::size_t amount_at = fee.rfind('-', payer_at - 1);
    // A dash just before the amount is its sign: a fee below nothing counts nothing.
    if (amount_at == std::string_view::npos || (amount_at > 0 && fee[amount_at - 1] == '-')) continue;
    const double amount = RoundHalfAway(
        FiniteLeadingNumber(std::string(fee.substr(amount_at + 1, payer_at - amount_at - 1))), 2);
    if (!(amount > kNumberTolerance)) continue;
    (fee.substr(payer_at + 1) == kManufacturerSettlesText ? manufacturer : customer) += amount;
    fees += amount;
  }
  WorkOrderMoney out;
  const double services = RoundHalfAway(in.services_customer + in.services_manufacturer, 2);
  const double parts = RoundHalfAway(in.parts.parts, 2);
  fees = RoundHalfAway(fees, 2);
  if (in.charge_in_feedback) {
    out.charged = RoundHalfAway(in.charged, 2);
    out.check_fee = RoundHalfAway(out.charged - services - parts - fees, 2);
  } else {
    out.check_fee = RoundHalfAway(in.check_fee, 2);
    out.charged = RoundHalfAway(out.check_fee + services + parts + fees, 2);
  }
  (in.manufacturer_pays_check_fee ? manufacturer : customer) += out.check_fee;
  out.customer = RoundHalfAway(customer, 2);
  out.manufacturer = RoundHalfAway(manufacturer, 2);
  return out;
}

double StoredAmountOfCharge(double charge, double quantity) {
  return quantity < 0 ? -charge : charge;
}

double StoredAmountOfPartLine(double quantity, double price) {
  const double pieces = RoundHalfAway(std::fabs(quantity) * price, 2);
  return pieces == 0 ? 0 : StoredAmountOfCharge(pieces, quantity);
}

std::string_view SettlementOfNewLine(std::string_view warranty) {
  return Trim(warranty) == "保内" ? kManufacturerSettlesText : kCustomerSettlesText;
}

bool IsPayerText(std::string_view settlement) {
  const std::string text = Trim(settlement);
  return text == kManufacturerSettlesText || text == kCustomerSettlesText;
}

}  // namespace vz
