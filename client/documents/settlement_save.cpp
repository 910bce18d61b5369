#include "client/documents/settlement_save.h"

#include <algorithm>
#include <map>

#include "client/data/data_client.h"
#include "client/documents/money_documents.h"
#include "client/documents/posting_rows.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

using Table = DocumentService::Table;

// "ID= '1' or ID= '2'" over the given ids (the column as named).
std::string OrCondition(std::string_view column, const std::vector<std::string>& ids) {
  std::string condition;
  for (const std::string& id : ids) {
    if (!condition.empty()) condition += " or ";
    condition += std::string(column) + "= '" + IdNumber(id) + "'";
  }
  return condition;
}

// "'1','2'" over the given ids, for an "ID in (...)" condition.
std::string IdList(const std::vector<std::string>& ids) {
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "'" : ",'") + IdNumber(id) + "'";
  return list;
}

// What the parts of the settled orders cost, as the part line's rule reads a line's cost: the pieces
// each line adds to its order (a line waiting for its shipment with them; a transfer's mirror, a new
// part given back and a request still waiting for its part none) at the cost they left their warehouse
// at. In cents, as the posting stores it.
double RepairCost(DocumentService& service, const std::vector<std::string>& orders) {
  if (orders.empty()) return 0;
  const RowSet lines = service.QueryLines("select * from wxmx where " + OrCondition("DJID", orders));
  double cost = 0;
  for (int i = 1; i <= lines.GetCount(); ++i) cost += PartLineChargedCost(lines.GetItem(i));
  return RoundToCents(cost);
}

}  // namespace

std::string SaveManufacturerSettlement(DocumentService& service, Row& head,
                                       const std::vector<std::string>& order_ids,
                                       std::string_view order_state, const ShownSettlement& shown) {
  const std::string_view shown_state = shown.state;
  if (order_ids.empty()) return std::string(kNoSettlementLinesText);
  SaveBatch batch;
  std::string settlement;
  const bool is_new = head.GetID() < 1;
  // The picked orders are locked first and must still be free or this settlement's own: two desks
  // picking one order, the second save is refused. What the claim writes over them besides JSBH (the
  // settling manufacturer, the claim's kind and the order state) is held as the window listed it.
  const std::string claimed_text(kSettlementOrdersClaimedText);
  const std::string own = is_new ? std::string() : IdNumber(head.Get("ID"));
  std::vector<std::string> touched = order_ids;
  if (shown.orders != nullptr) touched.insert(touched.end(), shown.orders->begin(), shown.orders->end());
  const RowSet read =
      service.QueryRows("select ID, BH, JSBH, JSLB, JSDWID, HHZT from wxsj where ID in (" + IdList(touched) +
                        ")" + (own.empty() ? std::string() : " or JSBH = '" + own + "'"));
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  std::map<long long, Row> orders_read;
  for (int i = 1; i <= read.GetCount(); ++i) orders_read[read.GetItem(i).GetID()] = read.GetItem(i);
  // The order as the window listed it; as read now when it keeps no list.
  auto listed = [&](long long order) -> const Row& {
    if (shown.claims != nullptr)
      if (const auto found = shown.claims->find(order); found != shown.claims->end()) return found->second;
    return orders_read[order];
  };
  // The claim's own columns besides JSBH, held with a refusal that names the order.
  auto hold_listed = [&](long long order) {
    const Row& row = listed(order);
    const std::string number = row.Get("BH").empty() ? std::to_string(order) : row.Get("BH");
    batch.AddHeld(
        {.table = "wxsj",
         .id = order,
         .shown = {{"JSLB", row.Get("JSLB")}, {"JSDWID", row.Get("JSDWID")}, {"HHZT", row.Get("HHZT")}},
         .moved_message = std::string(kSettlementOrderChangedText) + number,
         .gone_message = claimed_text});
  };
  for (const std::string& order : order_ids) {
    const long long id = LeadingInteger(IdNumber(order));
    batch.AddHeld({.table = "wxsj", .id = id, .gone_message = claimed_text});
    // Free, or this settlement's own as the window showed it.
    const bool shown_own =
        shown.orders != nullptr && !own.empty() &&
        std::find(shown.orders->begin(), shown.orders->end(), order) != shown.orders->end();
    const std::string claim =
        shown_own || (shown.orders == nullptr && orders_read[id].Get("JSBH") == own) ? own : std::string();
    batch.AddHeld({.table = "wxsj",
                   .id = id,
                   .shown = {{"JSBH", claim}},
                   .moved_message = claimed_text,
                   .gone_message = claimed_text});
    hold_listed(id);
  }
  batch.Append(shown.checks);
  const std::string claimed = "select BH from wxsj where (" + OrCondition("ID", order_ids) +
                              ") and JSBH <> '' and JSBH <> '" + own + "'";
  batch.AddRefusal(claimed, true, claimed_text);
  if (is_new) {
    service.AddNumberedHead(batch, Table::kWxsj, kInvoiceIdPlaceholder, head);
    settlement = std::string(kInvoiceIdPlaceholder);
  } else {
    const Row stored = service.GetHeadById(head.Get("ID"));
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    if (stored.GetID() == 0) return std::string(kRecordGoneText);
    KeepStoredNumber(stored, head);
    settlement = IdNumber(head.Get("ID"));
    // First: a settlement deleted, audited or taken back on another desk since the window showed it is
    // refused before its orders are released or its head rewritten.
    batch.AddHeld({.table = "wxsj",
                   .id = head.GetID(),
                   .shown = {{"SH", std::string(shown_state)}},
                   .moved_message = std::string(kAuditStateMovedText)});
    // The orders it releases are those it held as shown, none added or taken away meanwhile.
    RowSet held;
    if (shown.orders != nullptr) {
      for (const std::string& order : *shown.orders) {
        Row row;
        row.SetID(LeadingInteger(IdNumber(order)));
        held.Append(row);
      }
    } else {
      held = service.QueryRows("select ID from wxsj where JSBH='" + settlement + "'");
      if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    }
    batch.Append(HoldRowsAsRead("wxsj", held, {}, "JSBH='" + settlement + "'", kSettlementOrdersMovedText));
    std::vector<std::string> released;
    for (int i = 1; i <= held.GetCount(); ++i) {
      const long long order = held.GetItem(i).GetID();
      released.push_back(std::to_string(order));
      batch.AddHeld({.table = "wxsj",
                     .id = order,
                     .shown = {{"JSBH", settlement}},
                     .moved_message = std::string(kSettlementOrdersMovedText),
                     .gone_message = std::string(kSettlementOrdersMovedText)});
      hold_listed(order);
    }
    // Only the head columns that differ from the head shown, each held at its shown value; the print
    // count stays as printing left it.
    const Row& shown_head = shown.head != nullptr ? *shown.head : stored;
    if (head.Get("RQ").substr(0, 10) == shown_head.Get("RQ").substr(0, 10))
      head.Set("RQ", shown_head.Get("RQ"));
    const std::vector<std::string> columns =
        service.value_builder().ClauseColumns(&SqlValueBuilder::BuildWxsjHeadUpdateClause);
    HoldChangedHeadColumns(batch, head, shown_head, columns);
    if (!released.empty())
      batch.Add("update wxsj set JSBH='',JSLB='',JSDWID='' where ID in (" + IdList(released) + ")");
    const std::string assignments = service.value_builder().BuildChangedClause(head, shown_head, columns);
    if (!assignments.empty())
      batch.Add("update wxsj set " + assignments + " where ID = '" + settlement + "'");
  }
  std::string mark = "update wxsj set JSBH='" + settlement + "',JSLB='厂家结算',JSDWID='" +
                     EscapeSqlText(head.Get("DWID")) + "'";
  if (!Trim(order_state).empty()) mark += ",HHZT='" + EscapeSqlText(order_state) + "'";
  batch.Add(mark + " where ID in (" + IdList(order_ids) + ")");

  const SaveBatchResult result = service.SendBatch(batch);
  if (result.error == claimed_text) {
    const RowSet taken = service.QueryLines(claimed);
    std::string numbers;
    for (int i = 1; i <= taken.GetCount(); ++i)
      numbers += (numbers.empty() ? "" : "，") + taken.GetItem(i).Get("BH");
    return claimed_text + numbers;
  }
  if (!result.ok()) return result.error;
  if (is_new) service.TakeNumberedHead(result, Table::kWxsj, kInvoiceIdPlaceholder, head);
  if (shown.claims != nullptr) {
    // The orders as this save left them: a later save of the window holds that.
    if (shown.orders != nullptr) {
      for (const std::string& order : *shown.orders) {
        Row& row = (*shown.claims)[LeadingInteger(IdNumber(order))];
        for (const char* column : {"JSBH", "JSLB", "JSDWID"}) row.Set(column, "");
      }
    }
    for (const std::string& order : order_ids) {
      Row& row = (*shown.claims)[LeadingInteger(IdNumber(order))];
      row.Set("JSBH", std::to_string(head.GetID()));
      row.Set("JSLB", "厂家结算");
      row.Set("JSDWID", head.Get("DWID"));
      if (!Trim(order_state).empty()) row.Set("HHZT", std::string(order_state));
    }
  }
  return {};
}

std::string AuditManufacturerSettlement(DocumentService& service, const Row& head,
                                        const RowSet& settlement_lines, const DocumentTypeOptions& options) {
  // In cents, as the lines store them: the receivable line and the balance it moves stay equal.
  const double total = RoundToCents(FiniteLeadingNumber(head.Get("HJJE")));
  const double settled = RoundToCents(FiniteLeadingNumber(head.Get("BCJS")));
  const double discount = RoundToCents(FiniteLeadingNumber(head.Get("YHJE")));
  if (settled + discount - total > kNumberTolerance) return std::string(kSettlementOverAmountText);
  std::vector<std::string> orders;  // the last line's order first
  std::vector<std::string> inserts;
  for (int i = 1; i <= settlement_lines.GetCount(); ++i) {
    Row line = settlement_lines.GetItem(i);
    line.SetID(0);
    inserts.push_back("insert into sfkmx " + service.BuildClause(Table::kSfkmx, line));
    orders.insert(orders.begin(), line.Get("SFKDID"));
  }
  const double cost = RepairCost(service, orders);
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;

  const std::string id = IdNumber(head.Get("ID"));
  // The audit state of the settlement and its orders as read now, none audited: held in the batch, so
  // that two desks auditing at once post it once, a settlement deleted meanwhile posts nothing, and an
  // order another desk audited meanwhile refuses the audit.
  std::map<long long, std::string> states;
  const RowSet read = service.QueryRows("select ID, SH from wxsj where ID in (" + IdList(orders) +
                                        (orders.empty() ? "" : ",") + "'" + id + "')");
  if (std::string error = service.client().GetLastError(); !error.empty()) return error;
  for (int i = 1; i <= read.GetCount(); ++i) states[read.GetItem(i).GetID()] = read.GetItem(i).Get("SH");
  const auto state = states.find(LeadingInteger(id));
  if (state == states.end()) return std::string(kRecordGoneText);
  if (state->second == "3") return std::string(kSettlementAuditedText);
  SaveBatch batch;
  batch.AddHeld({.table = "wxsj",
                 .id = LeadingInteger(id),
                 .shown = {{"SH", state->second}},
                 .moved_message = std::string(kSettlementAuditedText)});
  // The orders the audit marks audited are the settlement's, as many as it lists and none audited
  // meanwhile.
  RowSet claimed;
  for (const std::string& order : orders) {
    Row row;
    row.SetID(LeadingInteger(IdNumber(order)));
    row.Set("JSBH", id);
    const auto order_state = states.find(row.GetID());
    if (order_state == states.end() || order_state->second == "3")
      return std::string(kSettlementOrdersMovedText);
    row.Set("SH", order_state->second);
    claimed.Append(row);
  }
  batch.Append(
      HoldRowsAsRead("wxsj", claimed, {"JSBH", "SH"}, "JSBH='" + id + "'", kSettlementOrdersMovedText));
  batch.Append(inserts);
  const std::string manufacturer = head.Get("DWID");
  const std::string account = head.Get("ZHID");
  const std::string kind = head.Get("KID");
  PostingRows rows(service, {id, kind, head.Get("YGID"), "", service.GetOperator().store_id});
  // Every posting names the manufacturer: one another desk deleted meanwhile refuses the settlement.
  std::vector<std::string> partner_rows;
  if (std::string hold = PostingRows::PartnerHold(manufacturer, head.Get("KHXM")); !hold.empty())
    partner_rows.push_back(std::move(hold));
  if (HasMoneyAccount(account) && IsNonZero(settled)) {
    // Money booked on an account another desk deleted meanwhile would show on none.
    const long long account_id = LeadingInteger(IdNumber(account));
    if (account_id > 0)
      batch.Add(
          ExistenceHoldStatement("kjkm", account_id, ReferenceGoneText(kMoneyAccountKind, {}, account_id)));
    batch.Add(rows.PostingLine(account, manufacturer, settled));
    const bool incoming = options.GetStep1Direction().substr(0, 1) == "i";
    batch.Add(rows.MoneyLine(account, manufacturer, id, "1", settled, "", "1", incoming ? "出" : "进"));
  }
  if (IsNonZero(discount)) batch.Add(rows.PostingLine(kDiscountAccount, manufacturer, discount));
  if (IsNonZero(total)) batch.Add(rows.PostingLine(kRepairIncomeAccount, manufacturer, total));
  if (IsNonZero(cost)) batch.Add(rows.PostingLine(kRepairCostAccount, manufacturer, cost));
  const double remainder = RoundToCents(total - settled - discount);
  if (IsNonZero(remainder)) {
    batch.Add(rows.PostingLine(kReceivablesAccount, manufacturer, remainder));
    PostingRows::AppendPartnerBalanceUpdate(partner_rows, manufacturer, remainder, head.Get("KHXM"));
  }
  batch.Append(partner_rows);
  std::string audited = "update wxsj set SHYG='" + EscapeSqlText(service.GetOperator().name) + "',SHRQ='" +
                        rows.time().substr(0, 10) + "',SH='3' where ";
  orders.push_back(id);
  batch.Add(audited + "ID in (" + IdList(orders) + ")");
  return service.SendBatch(batch).error;
}

}  // namespace vz
