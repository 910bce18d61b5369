/*
 * Composes the SQL and directive lines of one save as texts, keeps them in order, and sends them
 * as a single batch. The free functions build the texts, and SaveBatch mostly appends what they
 * return. A hold is a compound statement that locks what it checks and raises an error when the
 * database no longer matches what the save relied on, so it has to stand before the writes it
 * guards. Nothing reaches the host until Send, which checks the whole list, hands it to the runner
 * and turns the reply into a result with either an error text or the reply.
 */
#include "client/documents/save_batch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "client/data/data_client.h"
#include "client/data/query_runner.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {
namespace {

// The request layer's own refusal of the same statement, so a caller sees one text either way.
std::string WhereRefusal(const std::string& statement) {
  // The search is case-sensitive, so an update or delete must spell the word in lower case to
  // pass.
  if (statement.find("where") != std::string::npos) return {};
  if (!IsUpdateOrDeleteStatement(statement)) return {};
  return "更新 或 删除 语句中没有【where】关键字。\r\n\r\n  " + statement;
}

// One check of a hold: the host recognises a compound statement made only of these as one that reads
// rows, so a batch holding it still runs again after a deadlock.
std::string RefusalClause(std::string_view select, bool when_found, std::string_view message) {
  // With `when_found` false the test becomes "IF NOT EXISTS", so a missing row raises the error.
  // SQLSTATE 45000 is the general state for errors raised by the user's own SQL. The message is
  // escaped because it may hold a name with a quote; `select` goes in as given and must be
  // complete SQL.
  return " IF " + std::string(when_found ? "" : "NOT ") + "EXISTS (" + std::string(select) +
         ") THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" + EscapeSqlText(message) + "'; END IF;";
}

// A stored text as a desk reads it: the reply writes each line break (a CR LF pair as one) as a
// backslash and "n", which the desk turns back into CR LF in a text of several lines (IsMultiLineMember)
// and leaves as it is in any other column. A text holding a line break or a backslash can read back unlike it
// is stored, so its shown value is held against either form.
std::string ReadForm(const std::string& column) {
  // The pair CR LF is replaced first so that it counts as one break; replacing single CRs first
  // would turn it into two. Only then does each LF become a backslash and "n".
  const std::string wire =
      "replace(replace(replace(ifnull(" + column + ",''),'\\r\\n','\\n'),'\\r','\\n'),'\\n','\\\\n')";
  // Cuts off a table alias: "a.BZ" gives "BZ". Without a dot, rfind gives npos, and adding 1 wraps
  // to 0, which keeps the whole name.
  std::string member = column.substr(column.rfind('.') + 1);
  for (char& c : member) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return IsMultiLineMember(member) ? "replace(" + wire + ",'\\\\n','\\r\\n')" : wire;
}

}  // namespace

std::string PlainDecimal(double value) {
  // Infinity and NaN would print as words, which are no numbers in SQL or in a stock line.
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10f", value);
  // The zeros are stripped back to the decimal point at most, then the point itself goes: 10 is
  // printed as "10.0000000000", cut to "10." and returned as "10".
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  // A tiny negative value such as -0.00000000001 rounds to "-0.0000000000" and would end as "-0".
  if (text == "-0") text = "0";
  return text;
}

std::string StockDeltaLineText(std::string_view warehouse_id, std::string_view part_id, double quantity,
                               std::string_view unit_cost, std::string_view cost_mode,
                               std::string_view fallback_cost) {
  // The text needs a name of its own because the list below holds only views, which must not
  // outlive it.
  const std::string quantity_text = PlainDecimal(quantity);
  std::string line = "_pjkc,";
  for (std::string_view field :
       {warehouse_id, part_id, std::string_view(quantity_text), unit_cost, cost_mode, fallback_cost}) {
    // The fields are not escaped, so none may hold a comma itself. Warehouse 3, part 17 and
    // quantity -2.5 begin the line with "_pjkc,3,17,-2.5,".
    line += field;
    line += ',';
  }
  return line;
}

std::string ShownCondition(const HeldRow& row) {
  std::string condition = "ID = '" + std::to_string(row.id) + "'";
  for (const ShownValue& value : row.shown) {
    const std::string shown = EscapeSqlText(value.value);
    // Only a value with a backslash or line break can differ between its stored and its read form.
    // A multi-line column storing "a", LF, "b" is shown with CR LF: the direct comparison misses
    // it, and the read form matches. Other values need just the direct comparison.
    if (value.value.find_first_of("\\\r\n") == std::string::npos) {
      condition += " and ifnull(" + value.column + ",'') = '" + shown + "'";
    } else {
      condition += " and (ifnull(" + value.column + ",'') = '" + shown + "' or " + ReadForm(value.column) +
                   " = '" + shown + "')";
    }
  }
  return condition;
}

std::string HoldStatement(const HeldRow& row) {
  // The first check locks the row; the second reads it again under that lock. Both read what is
  // committed now: a plain read would see the batch's snapshot, taken at its first plain read, and so
  // miss a change another desk committed after it.
  std::string text = "BEGIN NOT ATOMIC" + RefusalClause("select 1 from " + row.table + " where ID = '" +
                                                            std::to_string(row.id) + "' for update",
                                                        false, row.gone_message);
  // The existence check stands first so that a deleted row gets the message for a deleted one;
  // this check alone would report it as changed. With no shown values it would only repeat the
  // first.
  if (!row.shown.empty()) {
    text += RefusalClause("select 1 from " + row.table + " where " + ShownCondition(row) + " for update",
                          false, row.moved_message);
  }
  return text + " END";
}

std::string ChildRowsHoldStatement(const HeldChildRows& rows) {
  const std::string parent = "select 1 from " + rows.table + " where " + rows.parent_column + " = '" +
                             std::to_string(rows.parent_id) + "'";
  // With rows 4 and 7 the list is "'4','7'", and the first check refuses when the parent has a row
  // outside it. With no rows the "not in" part is left out, since an empty list is not valid SQL,
  // and then any child row refuses.
  std::string shown_ids;
  for (const HeldRow& row : rows.rows)
    shown_ids += (shown_ids.empty() ? "'" : ",'") + std::to_string(row.id) + "'";
  std::string text =
      "BEGIN NOT ATOMIC" +
      RefusalClause(parent + (shown_ids.empty() ? "" : " and ID not in (" + shown_ids + ")") + " for update",
                    true, rows.moved_message);
  // Finds rows that were removed, moved to another parent or changed: each shown row must still be
  // there under this parent with its values.
  for (const HeldRow& row : rows.rows)
    text += RefusalClause(parent + " and " + ShownCondition(row) + " for update", false, rows.moved_message);
  return text + " END";
}

std::string RefusalStatement(std::string_view select, bool when_found, std::string_view message) {
  return "BEGIN NOT ATOMIC" + RefusalClause(select, when_found, message) + " END";
}

std::string ReferenceGoneText(std::string_view kind, std::string_view name, long long id, std::string_view action) {
  // A name of blanks counts as none, so the ID stands in the brackets instead: 【12】.
  const std::string shown = Trim(name);
  return std::string(kReferenceGoneStart) + std::string(kind) + "【" +
         (shown.empty() ? std::to_string(id) : shown) + "】已被删除，不能" + std::string(action) + "！";
}

std::string ExistenceHoldStatement(std::string_view table, long long id, std::string_view gone_message) {
  // A share lock lets several saves rely on the same record at once, where "for update" would make
  // them wait for each other.
  return RefusalStatement(
      "select 1 from " + std::string(table) + " where ID = '" + std::to_string(id) + "' lock in share mode",
      false, gone_message);
}

void AppendRelativeUpdate(std::vector<std::string>& statements, std::string_view table, long long id,
                          std::string_view assignments, std::string_view gone_message) {
  // An ID of 0 or less stands for no record, so there is nothing to hold or write.
  if (id <= 0) return;
  std::string hold = HoldStatement(
      {.table = std::string(table), .id = id, .gone_message = std::string(gone_message)});
  // Holds are compared as whole texts. Two updates of one row with the same message share one
  // hold, whose lock lasts to the end of the batch; a hold with another message or with shown
  // columns does not count as the same and a new one is added.
  if (std::find(statements.begin(), statements.end(), hold) == statements.end())
    statements.push_back(std::move(hold));
  statements.push_back("update " + std::string(table) + " set " + std::string(assignments) + " where ID ='" +
                       std::to_string(id) + "'");
}

std::vector<std::string> HoldRowsAsRead(const std::string& table, const RowSet& rows,
                                        const std::vector<std::string>& columns,
                                        const std::string& set_condition, std::string_view message) {
  std::vector<std::string> holds;
  std::string ids;
  // GetItem counts from 1, so the last index is the count itself.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    HeldRow held{.table = table,
                 .id = row.GetID(),
                 .moved_message = std::string(message),
                 .gone_message = std::string(message)};
    for (const std::string& column : columns) held.shown.push_back({column, row.Get(column)});
    holds.push_back(HoldStatement(held));
    ids += (ids.empty() ? "" : ",") + std::to_string(row.GetID());
  }
  // Looks for rows that joined the set after the read. With no rows read, any row that meets the
  // condition refuses. An "or" in `set_condition` needs its own parentheses, because " and ID not
  // in" is joined to it.
  holds.push_back(RefusalStatement("select 1 from " + table + " where " + set_condition +
                                       (ids.empty() ? std::string() : " and ID not in (" + ids + ")") +
                                       " for update",
                                   true, message));
  return holds;
}

std::string StoredTextSha256(std::string_view column) {
  // NULL hashes like an empty text. The read and the hold must both use this expression, otherwise
  // their hashes could differ for an unchanged text.
  return "sha2(ifnull(" + std::string(column) + ",''),256)";
}

std::string StoredTextHold(std::string_view table, long long id, std::string_view column,
                           std::string_view sha256, std::string_view message) {
  // Comparing hashes keeps the statement short however long the stored text is. A deleted row ends
  // the batch with the same message as a changed text, since either way no row is found.
  return RefusalStatement("select 1 from " + std::string(table) + " where ID = '" + std::to_string(id) +
                              "' and " + StoredTextSha256(column) + " = '" + EscapeSqlText(sha256) +
                              "' for update",
                          false, message);
}

std::string SaveWhileStoredTextMoves(const std::function<std::string()>& save) {
  std::string refusal;
  // Success or any other refusal ends the loop at once. `save` has to read the stored text again
  // on each run, because an old hash would be refused again.
  for (int run = 0; run < 3; ++run) {
    refusal = save();
    if (refusal != kStoredTextMovedText) break;
  }
  return refusal;
}

std::string SaveBatchResult::GetId(std::string_view placeholder) const {
  if (reply.empty()) return {};
  JsonObject json;
  if (!json.Parse(reply)) return {};
  // The host's IDs stand in the first element of "data" under the placeholder's own name, as in
  // "data[0]._invoiceid_".
  return json.GetValue("data[0]." + std::string(placeholder));
}

std::string SettledDocumentId(const std::string& reply, std::string_view shown_id) {
  JsonObject json;
  // The code is tested here because the reply may not have passed through Send.
  if (!json.Parse(reply) || json.GetValue("code") != "200") return {};
  const std::string id = LeadingInteger(shown_id) > 0 ? std::string(shown_id)
                                                      : SaveBatchResult{.reply = reply}.GetId(kInvoiceIdPlaceholder);
  // An ID that does not start with a positive number counts as none, so the caller gets either a
  // usable ID or "".
  return LeadingInteger(id) > 0 ? id : std::string();
}

void SaveBatch::Add(std::string statement) {
  statements_.push_back(std::move(statement));
}

void SaveBatch::AddHeld(const HeldRow& row) {
  Add(HoldStatement(row));
}

void SaveBatch::AddHeldChildRows(const HeldChildRows& rows) {
  Add(ChildRowsHoldStatement(rows));
}

void SaveBatch::AddRelativeUpdate(std::string_view table, long long id, std::string_view assignments,
                                  std::string_view gone_message) {
  // The batch's own list is passed, so a hold added by any earlier call is found and not repeated.
  AppendRelativeUpdate(statements_, table, id, assignments, gone_message);
}

void SaveBatch::AddRefusal(std::string_view select, bool when_found, std::string_view message) {
  Add(RefusalStatement(select, when_found, message));
}

bool SaveBatch::AddHeldUpdate(std::string_view table, long long id, const Row& shown, const Row& row,
                              const std::vector<std::string>& columns, std::string_view moved_message,
                              std::string_view gone_message) {
  HeldRow held{.table = std::string(table),
               .id = id,
               .moved_message = std::string(moved_message),
               .gone_message = std::string(gone_message)};
  std::string assignments;
  for (const std::string& column : columns) {
    // An unchanged column is neither held nor written, so two desks that change different columns
    // of one row can both save.
    if (row.Get(column) == shown.Get(column)) continue;
    held.shown.push_back({column, shown.Get(column)});
    assignments += (assignments.empty() ? "" : ",") + column + " = '" + EscapeSqlText(row.Get(column)) + "'";
  }
  // Leaves before anything is appended, so a row without changes puts no hold into the batch.
  if (assignments.empty()) return false;
  // The hold must come before the update: afterwards it would find the new values in place of the
  // shown ones and refuse this save's own write.
  AddHeld(held);
  Add("update " + held.table + " set " + assignments + " where ID = '" + std::to_string(id) + "'");
  return true;
}

void SaveBatch::AddHeldSetting(const Row& shown, std::string_view key, std::string_view value,
                               std::string_view name, std::string_view kind) {
  const std::string named = std::string(kind) + "【" + std::string(name) + "】";
  const std::string moved = named + std::string(kEntryChangedText);
  const std::string gone = named + "已被他人删除，不能保存！";
  if (shown.GetID() > 0) {
    // The copy differs from the shown row in SZ alone, which lets AddHeldUpdate decide whether
    // there is a change.
    Row row = shown;
    row.Set("SZ", value);
    // With the value unchanged there is nothing to write, yet the row's existence is still held,
    // so a setting deleted meanwhile is reported and not passed over.
    if (!AddHeldUpdate("sysinfo", shown.GetID(), shown, row, {"SZ"}, moved, gone))
      AddHeld({.table = "sysinfo", .id = shown.GetID(), .gone_message = gone});
    return;
  }
  const std::string escaped_key = EscapeSqlText(key);
  // No row was shown for this key, so one found now was stored by someone else. The insert follows
  // only when this check finds none.
  AddRefusal("select 1 from sysinfo where BH = '" + escaped_key + "' for update", true, moved);
  Add("insert into sysinfo set BH = '" + escaped_key + "', SZ = '" + EscapeSqlText(value) + "', MC = '" +
      EscapeSqlText(name) + "'");
}

void SaveBatch::Append(const std::vector<std::string>& statements) {
  // The given order is kept, so a caller has to append its holds before the writes they guard.
  statements_.insert(statements_.end(), statements.begin(), statements.end());
}

void SaveBatch::AddRegisteredInsert(std::string_view placeholder, std::string_view insert_statement) {
  // A single space joins the placeholder to its insert; the numbering directives use commas.
  statements_.push_back(std::string(placeholder) + " " + std::string(insert_statement));
}

void SaveBatch::AddDocumentNumbering(std::string_view placeholder, std::string_view number,
                                     std::string_view kind_id) {
  // This directive ends with a comma, while the "clbasebh" line below ends with its prefix.
  statements_.push_back("clBH," + std::string(placeholder) + "," + std::string(number) + "," +
                        std::string(kind_id) + ",");
}

void SaveBatch::AddMasterNumbering(std::string_view placeholder, std::string_view table,
                                   std::string_view prefix) {
  statements_.push_back("clbasebh," + std::string(placeholder) + "," + std::string(table) + "," +
                        std::string(prefix));
}

void SaveBatch::AddStockDelta(std::string_view warehouse_id, std::string_view part_id, double quantity,
                              std::string_view unit_cost, std::string_view cost_mode,
                              std::string_view fallback_cost) {
  statements_.push_back(
      StockDeltaLineText(warehouse_id, part_id, quantity, unit_cost, cost_mode, fallback_cost));
}

std::string SaveBatch::CheckBeforeSending() const {
  // This pass covers the whole list before the other checks, so a missing "where" is reported
  // first even when an earlier statement is empty or holds "&".
  for (const std::string& statement : statements_) {
    if (std::string refusal = WhereRefusal(statement); !refusal.empty()) return refusal;
  }
  if (statements_.empty()) return std::string(kNoStatementsText);
  for (const std::string& statement : statements_) {
    if (Trim(statement).empty()) return std::string(kEmptyStatementText);
    if (statement.find('&') != std::string::npos) return std::string(kAmpersandText) + statement;
  }
  return {};
}

SaveBatchResult SaveBatch::Send(QueryRunner& runner) const {
  SaveBatchResult result;
  result.error = CheckBeforeSending();
  // A refused batch returns here with nothing sent, and the statements stay in the list.
  if (!result.ok()) return result;
  std::string reply = runner.ExecuteBatch(statements_);
  JsonObject json;
  // Only a reply that says "200" proves that the batch ran: no reply at all leaves no last error.
  if (json.Parse(reply) && json.GetValue("code") == "200") {
    result.reply = std::move(reply);
    return result;
  }
  // The error must not stay empty, because ok() would then report success. The runner's last error
  // comes first, then the raw reply, and with no reply the text for a missing link.
  result.error = runner.ReportLastError(0);
  if (result.error.empty()) result.error = reply.empty() ? std::string(kNoReplyText) : reply;
  return result;
}

}  // namespace vz
