#include "client/workorders/commission_entry_controller.h"

#include <cmath>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/typed_numbers.h"
#include "common/text.h"

namespace vz {

namespace {

// The order ID of a list row as a whole number above 0; "" for anything else.
std::string OrderId(std::string_view text) {
  const long long id = LeadingInteger(text);
  return LeadingNumber(text) > kNumberTolerance && id >= 1 ? std::to_string(id) : std::string();
}

// An order's columns the guards read; its wage mark counts only while the sheet that set it exists, so
// a mark left by a deleted sheet locks nothing.
std::string GuardSelect() {
  return "select ID, BH, SH, if(exists(select 1 from wxsj wage_sheet where wage_sheet.ID = wxsj.JSID and "
         "wage_sheet.KID = '39'), JSID, '') as JSID from wxsj where ";
}

const ShownOrder& ShownOf(const ShownOrders& shown, long long id) {
  static const ShownOrder kNothingShown{};
  const auto found = shown.find(id);
  return found == shown.end() ? kNothingShown : found->second;
}

bool IsWageSettled(const Row& order) {
  return LeadingInteger(order.Get("JSID")) > 0;
}

// Why an order's column must keep its stored value; "" when the edit may go ahead.
std::string LockedReason(const Row& order, std::string_view key) {
  const bool money = key == kCommissionKey || key == kOtherCommissionKey || key == kTotalKey;
  if (money && IsWageSettled(order)) return "工单 " + order.Get("BH") + std::string(kWageSettledText);
  if (key == kTotalKey && order.Get("SH") == "3")
    return "工单 " + order.Get("BH") + std::string(kAuditedTotalText);
  return {};
}

// The holds of a commission written to an order: its guards as a refusal each (so a sheet that settled
// it or an audit meanwhile stops the write with the same words as the read guard), the written head
// column as the list showed it and, for the technician commission, the order's technician rows as the
// list read them. Answers whether the order has technician rows to write too.
bool HoldOrderCell(SaveBatch& batch, const Row& order, std::string_view key, const ShownOrder& shown) {
  const std::string id = std::to_string(order.GetID());
  const bool money = key == kCommissionKey || key == kOtherCommissionKey || key == kTotalKey;
  if (money) {
    batch.AddRefusal("select 1 from wxsj where ID = '" + id +
                         "' and exists(select 1 from wxsj wage_sheet where wage_sheet.ID = wxsj.JSID and "
                         "wage_sheet.KID = '39') for update",
                     true, "工单 " + order.Get("BH") + std::string(kWageSettledText));
  }
  if (key == kTotalKey) {
    batch.AddRefusal("select 1 from wxsj where ID = '" + id + "' and SH = '3' for update", true,
                     "工单 " + order.Get("BH") + std::string(kAuditedTotalText));
  }
  const std::string moved = "工单 " + order.Get("BH") + std::string(kCellMovedText);
  batch.AddHeld({.table = "wxsj",
                 .id = order.GetID(),
                 .shown = {{std::string(key), shown.cells.Get(std::string(key))}},
                 .moved_message = moved});
  if (key == kCommissionKey) {
    batch.Append(HoldRowsAsRead("wxyg", shown.technicians, {"WXYTC"}, "DJID = '" + id + "'", moved));
    return shown.technicians.GetCount() > 0;
  }
  return false;
}

std::vector<std::string> CommissionStatements(std::string_view amount, const std::string& id,
                                              bool with_technicians) {
  std::vector<std::string> statements = {"update wxsj set WXYTC = '" + std::string(amount) +
                                         "' where ID = '" + id + "'"};
  // Rows held as none are not written: the hold of an empty set names no column to write.
  if (with_technicians)
    statements.push_back("update wxyg set WXYTC = '" + std::string(amount) + "' where DJID = '" + id + "'");
  return statements;
}

RowSet ReadOrders(DataService& data, const std::string& condition) {
  return data.SelectRows(GuardSelect() + condition);
}

}  // namespace

std::string AmountText(std::string_view typed) {
  const std::optional<double> value = WholeTypedNumber(typed);
  if (!value) return {};
  return FormatNumber(*value == 0 ? 0.0 : *value);
}

ShownOrders ListedTechnicians(DataService& data, const std::vector<long long>& order_ids) {
  ShownOrders shown;
  std::string list;
  for (long long id : order_ids) {
    if (id < 1) continue;
    shown[id];
    list += (list.empty() ? "'" : ",'") + std::to_string(id) + "'";
  }
  if (list.empty()) return shown;
  const RowSet rows =
      data.SelectRows("select ID, DJID, WXYTC from wxyg where DJID in (" + list + ") order by ID");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const auto found = shown.find(LeadingInteger(row.Get("DJID")));
    if (found != shown.end()) found->second.technicians.Append(row);
  }
  return shown;
}

std::string SaveCommissionCell(DataService& data, DocumentService& documents, std::string_view key,
                               std::string_view id_text, std::string_view typed, const ShownOrders& shown) {
  bool editable = false;
  for (std::string_view column : kEditableKeys) editable = editable || column == key;
  if (!editable) return {};
  const std::string id = OrderId(id_text);
  if (id.empty()) return std::string(kNoOrderChosenText);
  const std::string amount = key == kProgressKey ? std::string() : AmountText(typed);
  if (key != kProgressKey && amount.empty()) return std::string(kAmountNotNumberText);
  const RowSet orders = ReadOrders(data, "ID ='" + id + "'");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  const Row order = orders.GetItem(1);
  if (order.GetID() < 1) return std::string(kRecordGoneText);
  if (std::string reason = LockedReason(order, key); !reason.empty()) return reason;
  SaveBatch batch;
  const bool with_technicians = HoldOrderCell(batch, order, key, ShownOf(shown, order.GetID()));
  if (key == kProgressKey) {
    batch.Add("update wxsj set KF = '" + EscapeSqlText(typed) + "' where ID = '" + id + "'");
  } else if (key == kCommissionKey) {
    batch.Append(CommissionStatements(amount, id, with_technicians));
  } else {
    batch.Add("update wxsj set " + std::string(key) + " = '" + amount + "' where ID = '" + id + "'");
  }
  return documents.SendBatch(batch).error;
}

std::string StoredCellText(DataService& data, std::string_view key, std::string_view id_text) {
  bool editable = false;
  for (std::string_view column : kEditableKeys) editable = editable || column == key;
  const std::string id = OrderId(id_text);
  if (!editable || id.empty()) return {};
  const std::string column(key);
  return data.SelectRow("select " + column + " from wxsj where ID ='" + id + "'").Get(column);
}

bool IsRefusedEdit(std::string_view message) {
  return message == kAmountNotNumberText || message.ends_with(kWageSettledText) ||
         message.ends_with(kAuditedTotalText);
}

std::string SaveBatchCommission(DataService& data, DocumentService& documents,
                                const std::vector<std::string>& ticked_ids, std::string_view typed,
                                const ShownOrders& shown) {
  // An amount that is no number is refused, not dropped: "1,200" is no commission of 1.
  if (!Trim(typed).empty() && !WholeTypedNumber(typed)) return NotANumberText(kBatchAmountField);
  const std::string amount = AmountText(typed);
  if (amount.empty() || std::fabs(WholeTypedNumber(amount).value_or(0)) <= kNumberTolerance) return {};
  std::vector<std::string> ids;
  for (const std::string& text : ticked_ids) {
    if (std::string id = OrderId(text); !id.empty()) ids.push_back(std::move(id));
  }
  if (ids.empty()) return std::string(kNoOrderChosenText);
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "'" : ",'") + id + "'";
  // One settled order stops the whole batch before anything is written.
  const RowSet orders = ReadOrders(data, "ID in (" + list + ") order by ID");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  for (int i = 1; i <= orders.GetCount(); ++i) {
    if (std::string reason = LockedReason(orders.GetItem(i), kCommissionKey); !reason.empty()) return reason;
  }
  // Each order is held as the list showed it: one another desk settled, changed or deleted since stops
  // the batch.
  SaveBatch batch;
  std::vector<bool> with_technicians;
  for (int i = 1; i <= orders.GetCount(); ++i) {
    const Row order = orders.GetItem(i);
    with_technicians.push_back(HoldOrderCell(batch, order, kCommissionKey, ShownOf(shown, order.GetID())));
  }
  if (orders.GetCount() < static_cast<int>(ids.size())) return std::string(kRecordGoneText);
  for (int i = 1; i <= orders.GetCount(); ++i) {
    batch.Append(CommissionStatements(amount, std::to_string(orders.GetItem(i).GetID()),
                                      with_technicians[std::size_t(i - 1)]));
  }
  if (std::string error = documents.SendBatch(batch).error; !error.empty()) return error;
  return std::string(kBatchDoneText);
}

std::vector<std::string> CommissionTemplateMenuItems(const RowSet& templates, std::string_view current) {
  std::vector<std::string> items;
  for (int i = 1; i <= templates.GetCount(); ++i) {
    const Row row = templates.GetItem(i);
    const std::string name = row.Get("MC");
    items.push_back((name == current ? "√ " : "") + name + "'lpzmb_" + std::to_string(row.GetID()) + "'");
  }
  return items;
}

}  // namespace vz
