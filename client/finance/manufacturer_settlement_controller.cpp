/*
 * Turns a manufacturer's work orders into a settlement: it queries the orders with four fees each,
 * adds up the ticked fees, saves the result under a head and builds the money lines for the audit.
 * LoadFeeTicks and LoadOrders come first, since they record the option rows and order claims that
 * StoreFeeTick and Save later hold against the database. FeeSql feeds both the listing and the
 * holds of a save, so a fee is recomputed by the same rule that filled the grid. Audit needs a
 * head that already has its ID, because the money lines refer to it.
 */
#include "client/finance/manufacturer_settlement_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_client.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/settlement_save.h"
#include "client/documents/table_gateway.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

// Zero and negative IDs count as not chosen, so the "-1" that FillHead writes for a missing
// account also reads as none.
bool Chosen(std::string_view id) {
  return LeadingInteger(id) > 0;
}

std::string Fee(std::string_view stored) {
  return FormatNumber(FiniteLeadingNumber(stored));
}

// A fee of a work order as the settlement counts it, over wxsj and the order's own lines: each fee sums
// its own lines, since joining the part lines and the service items together would count every part
// line once per service item and every service item once per part line.
std::string FeeSql(SettlementColumn column) {
  switch (column) {
    // The check fee counts only when JCFJSLX is 真; otherwise the order stays listed with 0 in that
    // column.
    case kSettlementCheckFee:
      return "CASE WHEN wxsj.JCFJSLX='真' THEN wxsj.JCF ELSE 0 END";
    case kSettlementOtherFee:
      return "wxsj.QTF";
    case kSettlementMaterialFee:
      // What each line the manufacturer pays adds, by the part line's rule: a request waiting for its part
      // adds nothing, and a 退旧 line stored positive adds with its quantity's sign.
      return "(SELECT SUM(CASE WHEN wxmx.ZT='厂家结算' THEN " + PartLineChargeSql("wxmx") +
             " ELSE 0 END) FROM wxmx WHERE wxmx.DJID=wxsj.ID)";
    // Reached for the service fee; any other column passed here would get the service sum as well.
    default:
      return "(SELECT SUM(CASE WHEN wxfwxm.JSLX='厂家结算' THEN wxfwxm.FWJE ELSE 0 END) FROM wxfwxm "
             "WHERE wxfwxm.DJID=wxsj.ID)";
  }
}

}  // namespace

// The condition becomes the whole WHERE clause unchanged, so it must be a complete expression
// without a leading "and". The names CLF, FWJE and JCF are what SettlementOrderRow reads; the
// other fee needs no alias because it is the plain column QTF.
std::string SettlementOrdersQuery(std::string_view condition) {
  return "SELECT wxsj.ID," + std::string(kShownClaimColumns) +
         ",wxsj.CPBH,wxsj.DJLX,wxsj.BXKH,wxsj.DQPP,wxsj.DQXH,wxsj.JH1,wxsj.JH2,"
         "wxsj.KHXM,wxsj.GDDH,wxsj.LXDZ,wxsj.WGRQ," +
         FeeSql(kSettlementMaterialFee) + " AS CLF," + FeeSql(kSettlementServiceFee) + " AS FWJE," +
         FeeSql(kSettlementCheckFee) + " AS JCF," + FeeSql(kSettlementOtherFee) + " FROM wxsj WHERE " +
         std::string(condition) + " ORDER BY wxsj.ID";
}

// Builds one locking select per order that finds a row only when a ticked fee has moved by more
// than 0.000001. Unticked fees are left out, as they don't enter the total, and with no fee ticked
// an order gets no statement at all.
std::vector<std::string> SettlementFeeHolds(const std::vector<SettlementRow>& rows,
                                            const SettlementFeeTicks& ticks) {
  std::vector<std::string> holds;
  for (const SettlementRow& row : rows) {
    if (!Chosen(row[kSettlementOrderId])) continue;
    std::string moved;
    for (std::size_t i = 0; i < kSettlementFees.size(); ++i) {
      if (!ticks[i]) continue;
      // An order without matching lines sums to NULL, and a comparison with NULL is not true.
      // Without ifnull, a fee shown as 120 whose lines were all deleted since would go unnoticed;
      // as 0 it differs by 120 and is refused.
      const SettlementColumn column = kSettlementFees[i].column;
      // The material fee shows without its sign, as the lines store it negative.
      std::string stored = "ifnull(" + FeeSql(column) + ",0)";
      // Mirrors the fabs in SettlementOrderRow: lines summing to -120 show as 120, and without abs
      // here the difference would be 240 and refuse an unchanged order.
      if (column == kSettlementMaterialFee) stored = "abs(" + stored + ")";
      moved += (moved.empty() ? "" : " or ") + std::string("abs(") + stored + " - (" +
               PlainDecimal(FiniteLeadingNumber(Trim(row[column]))) + ")) > 0.000001";
    }
    if (moved.empty()) continue;
    holds.push_back(RefusalStatement("select 1 from wxsj where wxsj.ID = '" +
                                         IdNumberText(row[kSettlementOrderId]) + "' and (" + moved +
                                         ") for update",
                                     true, std::string(kSettlementFeesMovedText) + row[kSettlementNumber]));
  }
  return holds;
}

SettlementRow SettlementOrderRow(const Row& order) {
  SettlementRow row;
  row[kSettlementNumber] = order.Get("BH");
  row[kSettlementFactoryNumber] = order.Get("CPBH");
  row[kSettlementOrderKind] = order.Get("DJLX");
  row[kSettlementCard] = order.Get("BXKH");
  // Brand and model share one grid cell, joined by a space that stays even when either is empty.
  row[kSettlementModel] = order.Get("DQPP") + " " + order.Get("DQXH");
  row[kSettlementSerial1] = order.Get("JH1");
  row[kSettlementSerial2] = order.Get("JH2");
  row[kSettlementCheckFee] = Fee(order.Get("JCF"));
  row[kSettlementOtherFee] = Fee(order.Get("QTF"));
  row[kSettlementMaterialFee] = FormatNumber(std::fabs(FiniteLeadingNumber(order.Get("CLF"))));
  row[kSettlementServiceFee] = Fee(order.Get("FWJE"));
  row[kSettlementCustomer] = order.Get("KHXM");
  row[kSettlementPhone] = order.Get("GDDH");
  row[kSettlementAddress] = order.Get("LXDZ");
  row[kSettlementFinished] = order.Get("WGRQ");
  row[kSettlementOrderId] = order.Get("ID");
  return row;
}

// With fees of 50, 10, 120 and 80 in the order of kSettlementFees and only the third unticked, the
// row comes to 140.
double SettlementRowFees(const SettlementRow& row, const SettlementFeeTicks& ticks) {
  double sum = 0;
  for (std::size_t i = 0; i < kSettlementFees.size(); ++i)
    if (ticks[i]) sum += FiniteLeadingNumber(Trim(row[kSettlementFees[i].column]));
  return sum;
}

// Fees are added from every row, while the order count takes only rows with an order ID.
SettlementAmount ComputeSettlementAmount(const std::vector<SettlementRow>& rows, const SettlementFeeTicks& ticks) {
  SettlementAmount amount;
  for (const SettlementRow& row : rows) {
    amount.total += SettlementRowFees(row, ticks);
    if (!row[kSettlementOrderId].empty()) ++amount.orders;
  }
  return amount;
}

// Listed and picked IDs go through IdNumberText before they are compared. With "12#15#12" picked
// and 15 already listed, 12 is added once, 15 is skipped and the second 12 is found in seen,
// giving "wxsj.ID= '12'".
std::string PickedOrdersCondition(std::string_view picked, const std::vector<std::string>& listed_ids) {
  std::vector<std::string> seen;
  for (const std::string& id : listed_ids)
    if (Chosen(id)) seen.push_back(IdNumberText(id));
  std::string condition;
  std::size_t start = 0;
  while (start <= picked.size()) {
    // After the last "#" find returns npos, which min cuts to the length; start then moves past
    // the end and the loop stops. An empty text makes one pass whose empty part is skipped.
    const std::size_t end = std::min(picked.find('#', start), picked.size());
    const std::string_view part = picked.substr(start, end - start);
    start = end + 1;
    if (!Chosen(part)) continue;
    const std::string id = IdNumberText(part);
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
    seen.push_back(id);
    condition += (condition.empty() ? "" : " or ") + std::string("wxsj.ID= '") + id + "'";
  }
  return condition;
}

// Every fee starts ticked and every remembered row blank, so an option that is not stored counts,
// and nothing from an earlier load remains to be held by StoreFeeTick.
SettlementFeeTicks ManufacturerSettlementController::LoadFeeTicks() {
  SettlementFeeTicks ticks{true, true, true, true};
  shown_fee_rows_ = {};
  const RowSet rows = gateway().ListConfigRows(" where BH ='9995_01' or BH='9995_02' or BH ='9995_03'");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row option = rows.GetItem(i);
    for (std::size_t f = 0; f < kSettlementFees.size(); ++f) {
      if (kSettlementFees[f].key.empty() || option.Get("BH") != kSettlementFees[f].key) continue;
      // Any stored value other than 真 unticks the fee.
      ticks[f] = option.Get("SZ") == "真";
      shown_fee_rows_[f] = option;
    }
  }
  return ticks;
}

std::string ManufacturerSettlementController::StoreFeeTick(const SettlementFee& fee, bool ticked) {
  if (fee.key.empty()) return {};
  // The place is worked out from the address, so the argument has to be the array's own entry and
  // not a copy; the same index then finds its row in shown_fee_rows_.
  const auto index = std::size_t(&fee - kSettlementFees.data());
  if (index >= kSettlementFees.size()) return {};
  // The tick goes over the option as the window showed it: another desk's change of the same option, or
  // its delete, meanwhile refuses it.
  const std::string flag = ticked ? "真" : "假";
  SaveBatch batch;
  batch.AddHeldSetting(shown_fee_rows_[index], fee.key, flag, fee.caption);
  if (std::string error = batch.Send(gateway().runner()).error; !error.empty()) return error;
  // Reads the stored row back so that the next tick is held against it. With the old row kept, a
  // second change in the same window would be compared with a value this window itself had
  // replaced.
  shown_fee_rows_[index] = gateway().FindConfigRow(" where BH='" + std::string(fee.key) + "'");
  return {};
}

std::vector<SettlementRow> ManufacturerSettlementController::LoadOrders(std::string_view condition,
                                                                        ShownOrderClaims* claims) {
  std::vector<SettlementRow> rows;
  // PickedOrdersCondition gives an empty text when nothing is left to add; the query would then
  // have a WHERE with no expression.
  if (Trim(condition).empty()) return rows;
  const RowSet orders = documents().Query(SettlementOrdersQuery(condition));
  for (int i = 1; i <= orders.GetCount(); ++i) {
    const Row order = orders.GetItem(i);
    rows.push_back(SettlementOrderRow(order));
    if (claims == nullptr) continue;
    // The map is added to and not cleared, so orders picked later join those already listed; an
    // order loaded again has these five columns overwritten.
    Row& listed = (*claims)[LeadingInteger(order.Get("ID"))];
    for (const char* column : {"BH", "JSBH", "JSLB", "JSDWID", "HHZT"}) listed.Set(column, order.Get(column));
  }
  return rows;
}

SettlementRefusal ManufacturerSettlementController::Check(const SettlementInput& input) {
  const std::string required(kSettlementRequiredText);
  if (!Chosen(input.partner_id)) return {required, SettlementField::kPartner};
  if (!Chosen(input.staff_id)) return {required, SettlementField::kStaff};
  if (!IsTypedAmount(input.settled)) return {NotANumberText("本次结算")};
  if (!IsTypedAmount(input.discount)) return {NotANumberText("优惠")};
  // An account is needed only when money moves: "0" passes without one, "200" or "-200" does not.
  // The typed-amount checks come first because VoucherAmount reads the same text here.
  if (!Chosen(input.account_id) && std::fabs(VoucherAmount(input.settled)) > kNumberTolerance)
    return {required, SettlementField::kAccount};
  for (const SettlementRow& row : input.rows)
    if (!row[kSettlementOrderId].empty()) return {};
  return {std::string(kSettlementNoLinesText)};
}

void ManufacturerSettlementController::FillHead(const SettlementInput& input, Row& head) {
  // The sign applies to the total and the amount settled, but not to the discount: 300, 200 and 10
  // are stored as -300, -200 and 10 when the options negate.
  const double sign = StoresNegated(input.options) ? -1 : 1;
  head.Set("BH", input.number);
  head.Set("RQ", input.date);
  head.Set("DWID", IdNumberText(input.partner_id));
  head.Set("KHXM", input.partner_name);
  head.Set("YGID", IdNumberText(input.staff_id));
  head.Set("JSFS", input.settlement_mode);
  head.Set("ZHID", Chosen(input.account_id) ? IdNumberText(input.account_id) : "-1");
  head.Set("HJJE", FormatNumber(sign * VoucherAmount(input.total)));
  head.Set("BCJS", FormatNumber(sign * VoucherAmount(input.settled)));
  head.Set("YHJE", FormatNumber(VoucherAmount(input.discount)));
  head.Set("BZ", input.remark);
  head.Set("MDID", input.store_id);
  // The maker's stamp is the new settlement's.
  if (head.GetID() <= 0) {
    head.Set("ZDYG", input.operator_name);
    head.Set("ZDRQ", input.now);
  }
  head.Set("KID", IdNumberText(input.kind_id));
  head.Set("BY1", "F");
  head.Set("BY2", "F");
}

// Each amount is the row's ticked fees without the sign FillHead applies; Audit hands the options
// on separately. Rows without an order ID get no line.
RowSet ManufacturerSettlementController::BuildMoneyLines(const SettlementInput& input,
                                                         std::string_view settlement_id) {
  RowSet lines;
  for (const SettlementRow& row : input.rows) {
    if (row[kSettlementOrderId].empty()) continue;
    Row line;
    line.Set("DJID", IdNumberText(settlement_id));
    line.Set("RQ", input.now);
    line.Set("JE", "0");
    line.Set("XJE", FormatNumber(SettlementRowFees(row, input.ticks)));
    line.Set("SFKDID", IdNumberText(row[kSettlementOrderId]));
    line.Set("SFKDKID", "1");
    line.Set("MDID", input.store_id);
    line.Set("TYPE", "进");
    line.Set("DWID", IdNumberText(input.partner_id));
    line.Set("KID", IdNumberText(input.kind_id));
    line.Set("ZHID", Chosen(input.account_id) ? IdNumberText(input.account_id) : "-1");
    line.Set("JSLB", "1");
    lines.Append(line);
  }
  return lines;
}

// The head is filled only after the checks, the question and the number have passed, so a refusal
// by any of them leaves the caller's head as it was.
SettlementRefusal ManufacturerSettlementController::Save(DataService& data, const SettlementInput& input, Row& head,
                                                         const Confirmation& ask) {
  if (SettlementRefusal refused = Check(input); refused.Refused()) return refused;
  if (std::fabs(VoucherAmount(input.total)) <= kNumberTolerance && !ask(std::string(kSettlementNoTotalQuestion)))
    return {std::string(kCancelledText)};
  if (NumberTaken(data, input.kind_id, input.number, input.voucher_id))
    return {std::string(kSettlementNumberTakenText)};
  FillHead(input, head);
  std::vector<std::string> orders;  // the last row first
  // Inserting at the front reverses the grid: rows 7, 8, 9 are handed over as 9, 8, 7.
  for (const SettlementRow& row : input.rows)
    if (!row[kSettlementOrderId].empty())
      orders.insert(orders.begin(), IdNumberText(row[kSettlementOrderId]));
  // Carries what the window last saw, as opposed to what is being written: the head, the held
  // orders, the fees and the claims that LoadOrders gathered.
  ShownSettlement shown(input.shown_state);
  shown.head = input.shown_head;
  shown.orders = input.shown_orders;
  // The total is made of the fees the grid shows: each order's counted fees are held as shown.
  shown.checks = SettlementFeeHolds(input.rows, input.ticks);
  shown.claims = input.shown_claims;
  return {SaveManufacturerSettlement(documents(), head, orders, input.order_state, shown)};
}

// The lines are built from the rows and ticks in the input, not read back, so these must still
// match what was saved.
std::string ManufacturerSettlementController::Audit(const SettlementInput& input, const Row& head) {
  return AuditManufacturerSettlement(documents(), head, BuildMoneyLines(input, std::to_string(head.GetID())),
                                     input.options);
}

}  // namespace vz
