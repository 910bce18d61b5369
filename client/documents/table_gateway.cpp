/*
 * Turns requests on one table into SQL text, with the differences between tables read from their
 * specs. Plain writes go straight to the DataClient, and their outcome is read from the answer
 * text together with the client's last error. Writes that must hold a record's shown state, or
 * touch two tables, queue their statements in a SaveBatch and send it through the QueryRunner.
 * Reads pass through the same runner, and combo lists are built from their rows.
 */
#include "client/documents/table_gateway.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "client/data/count_query.h"
#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway_tables.h"
#include "common/text.h"

namespace vz {
namespace {

// Rows that searches and combo fills offer at most.
constexpr std::string_view kSearchLimit = " limit 0,200";

std::unique_ptr<TableGateway> g_tableGateway;

// The 200 rows a search offers are the first in the order of entry; a caller's own order (a brand
// list by its after-sales mark) keeps its keys and takes the ID last, so rows of equal keys come in
// the order they were entered and the same rows are offered each time.
std::string InEntryOrder(std::string_view condition) {
  // A condition ending in "order by BH" becomes "order by BH,ID". Trim keeps the comma next to the
  // last key, and the leading blank it may remove is supplied again by SelectText.
  return HasOwnOrdering(condition) ? Trim(condition) + ",ID" : std::string(condition) + " order by ID";
}

// An id from a caller as the whole number it reads as.
std::string IdText(std::string_view id) {
  // Passing through an integer leaves only digits and perhaps a minus sign, so the result can be
  // spliced into SQL without escaping.
  return std::to_string(LeadingInteger(id));
}

std::string NameOf(GatewayTable table) {
  return std::string(GatewayTableName(table));
}

// The condition is spliced in as it stands, so it brings its own "where" or "order by"; an empty
// one selects the whole table.
std::string SelectText(GatewayTable table, std::string_view condition) {
  return "select  " + std::string(SpecOf(table).select_columns) + " from " + NameOf(table) + " " +
         std::string(condition);
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string ContainsTextCondition(std::string_view column, std::string_view typed) {
  // Escaping protects a quoted value but not a bare column name, so the name is limited to ASCII
  // letters, digits and underscores. A qualified name such as "khsj.MC" is therefore refused too.
  if (!IsPlainIdentifier(column)) return " where 1=0";
  return " where " + std::string(column) + " like '%" + EscapeSqlLike(typed) + "%'";
}

// Members are initialised in the order of their declaration, so show_message_ takes its copy
// before runner_ receives the moved original. Declaring runner_ first would leave show_message_
// with a moved-from function.
TableGateway::TableGateway(DataClient& client, QueryRunner::MessageShower show_message)
    : client_(client), show_message_(show_message), runner_(client, std::move(show_message)) {}

void TableGateway::ShowMessage(const std::string& text) const {
  if (show_message_) show_message_(text);
}

std::string TableGateway::ExecuteWrite(const std::string& statement) {
  return client_.ExecuteUpdate(statement);
}

std::string TableGateway::Clause(GatewayTable table, const Row& row) const {
  const GatewayTableSpec& spec = SpecOf(table);
  // A table's own column list takes precedence over a builder method; a table with neither gets an
  // empty clause.
  if (!spec.own_columns.empty()) return value_builder_.BuildClause(row, SplitAtCommas(spec.own_columns));
  if (spec.builder == nullptr) return {};
  return (value_builder_.*spec.builder)(row);
}

std::string TableGateway::RunInsertChecks(GatewayTable table, const Row& row) {
  const GatewayTableSpec& spec = SpecOf(table);
  if (!spec.required_message.empty() && row.Get(spec.required_column).empty())
    return std::string(spec.required_message);
  // A figure within the tolerance of zero, on either side, counts as not entered.
  if (!spec.nonzero_message.empty() &&
      std::fabs(LeadingNumber(row.Get(spec.nonzero_column))) <= kNumberTolerance)
    return std::string(spec.nonzero_message);
  // Insert runs these checks while the row still has its incoming ID, so the record with that ID
  // does not count as a duplicate. InsertPartner has already set the ID to 0.
  const std::string id = std::to_string(row.GetID());
  // Another record holding the value refuses it; a look-up that got no answer refuses it as well.
  auto taken = [&](std::string_view column, std::string_view message) -> std::string {
    // An empty message means the table does not have this check, and no query is sent.
    if (message.empty()) return {};
    const Row found = Find(table, " where " + std::string(column) + "='" + EscapeSqlText(row.Get(column)) +
                                      "' and ID<>'" + id + "'");
    if (found.GetID() > 0) return std::string(message);
    // Find gives ID 0 both for no match and for a failed query; the last error tells them apart
    // and is empty when the value is free.
    return client_.GetLastError();
  };
  if (std::string refusal = taken("MC", spec.name_taken_message); !refusal.empty()) return refusal;
  return taken("BH", spec.code_taken_message);
}

std::string TableGateway::TakeInsertAnswer(const std::string& answer, Row& row) {
  // An answer of "57" without an error gives the row ID 57. The error is tested as well because an
  // error text may itself begin with a number.
  if (LeadingNumber(answer) > kNumberTolerance && client_.GetLastError().empty()) {
    row.SetID(LeadingInteger(answer));
    return {};
  }
  // No id and no error: the request never got its reply.
  return answer.empty() ? std::string(kNoReplyText) : answer;
}

std::string TableGateway::InsertStatement(GatewayTable table, const Row& row) const {
  // ID 0 makes the clause builder write the insert form. It is set on a copy because the checks
  // still need the caller's ID.
  Row fresh = row;
  fresh.SetID(0);
  return "insert into " + NameOf(table) + " " + Clause(table, fresh) + ";";
}

std::string TableGateway::Insert(GatewayTable table, Row& row) {
  const std::string statement = InsertStatement(table, row);
  if (std::string refusal = RunInsertChecks(table, row); !refusal.empty()) return refusal;
  row.SetID(0);
  return TakeInsertAnswer(ExecuteWrite(statement), row);
}

// No insert checks run here, and the answer goes back unread, so the caller has to tell a new id
// from an error text.
std::string TableGateway::InsertText(GatewayTable table, std::string_view assignments) {
  return ExecuteWrite("insert into " + NameOf(table) + " " +
                      value_builder_.BuildInsertFromAssignments(assignments) + ";");
}

std::string TableGateway::UpdateRow(GatewayTable table, const Row& row) {
  return UpdateAnswer(ExecuteWrite("update " + NameOf(table) + " set " + Clause(table, row) +
                                   " where ID = '" + IdText(row.Get("ID")) + "'"));
}

std::string TableGateway::UpdateAnswer(const std::string& answer) {
  // The host answers an id for a text holding "insert " (a typed name or remark may): only the error
  // tells a failure, and an update has no id to hand back.
  return client_.GetLastError().empty() ? std::string() : answer;
}

std::string TableGateway::UpdateChangedRow(GatewayTable table, const Row& row, const Row& shown) {
  const GatewayTableSpec& spec = SpecOf(table);
  // The same choice as in Clause, so both kinds of update cover the same columns. A table with
  // neither source gives an empty list, and only the record's existence is then checked.
  const std::vector<std::string> columns = !spec.own_columns.empty() ? SplitAtCommas(spec.own_columns)
                                           : spec.builder != nullptr
                                               ? value_builder_.ClauseColumns(spec.builder)
                                               : std::vector<std::string>();
  return UpdateHeldColumns(table, row, shown, columns);
}

std::string ColumnChangedText(std::string_view table, std::string_view column) {
  return "【" + std::string(table) + "." + std::string(column) + "】" + std::string(kColumnChangedText);
}

std::string TableGateway::UpdateHeldColumns(GatewayTable table, const Row& row, const Row& shown,
                                            const std::vector<std::string>& columns) {
  // The record's existence, then each changed column at its shown value with a refusal naming it.
  HeldRow held{.table = NameOf(table),
               .id = LeadingInteger(row.Get("ID")),
               .gone_message = std::string(kRecordDeletedText)};
  SaveBatch batch;
  batch.AddHeld(held);
  // If MC went from "A" to "B" and BH stayed the same, the batch holds the record, holds MC at "A"
  // and updates MC alone.
  for (const std::string& column : columns) {
    if (row.Get(column) == shown.Get(column)) continue;
    // Each changed column gets a held row of its own, because a held row has a single
    // moved_message and the refusal must name the column.
    HeldRow changed = held;
    changed.shown = {{column, shown.Get(column)}};
    changed.moved_message = ColumnChangedText(held.table, column);
    batch.AddHeld(changed);
  }
  if (const std::string clause = value_builder_.BuildChangedClause(row, shown, columns); !clause.empty())
    batch.Add("update " + held.table + " set " + clause + " where ID = '" + std::to_string(held.id) + "'");
  return batch.Send(runner_).error;
}

std::string TableGateway::UpdateText(GatewayTable table, std::string_view assignments_and_where) {
  return UpdateAnswer(ExecuteWrite("update " + NameOf(table) + " set " + std::string(assignments_and_where)));
}

// With no shown values, only the record's existence is held.
std::string TableGateway::DeleteById(GatewayTable table, std::string_view id) {
  return DeleteShownRow(table, LeadingInteger(id), {}, {});
}

std::string TableGateway::DeleteShownRow(GatewayTable table, long long id, const std::vector<ShownValue>& shown,
                                         std::string_view moved_message) {
  // A record another desk deleted first is told, not deleted "again".
  SaveBatch batch;
  batch.AddHeld({.table = NameOf(table),
                 .id = id,
                 .shown = shown,
                 .moved_message = std::string(moved_message),
                 .gone_message = std::string(kRecordDeletedText)});
  batch.Add("delete from " + NameOf(table) + " where ID ='" + std::to_string(id) + "'");
  return batch.Send(runner_).error;
}

// The condition comes without the word "where", unlike those of Find and List, and must not be
// empty, or the statement would break off after "where".
std::string TableGateway::DeleteWhere(GatewayTable table, std::string_view condition) {
  return ExecuteWrite("delete from " + NameOf(table) + " where " + std::string(condition));
}

// Unless the condition has an order of its own, the database decides which of several matching
// rows comes first.
Row TableGateway::Find(GatewayTable table, std::string_view condition) {
  return runner_.SelectRow(SelectText(table, condition));
}

Row TableGateway::GetById(GatewayTable table, std::string_view id) {
  return Find(table, " where ID = '" + IdText(id) + "'");
}

RowSet TableGateway::List(GatewayTable table, std::string_view condition) {
  return runner_.SelectRows(SelectText(table, condition));
}

RowSet TableGateway::Search(GatewayTable table, std::string_view condition) {
  // The limit has to follow the order by, so the caller's condition must not contain a limit
  // itself.
  return runner_.SelectRows(SelectText(table, InEntryOrder(condition)) + std::string(kSearchLimit));
}

RowSet TableGateway::Query(GatewayTable, std::string_view sql) {
  return runner_.SelectRows(sql);
}

// RowSet positions run from 1 to GetCount. The blank item is added even when there are no rows,
// and again on each call for the same combo.
void TableGateway::AppendComboRows(const RowSet& rows, ComboFill& combo) {
  combo.items.push_back({"", -1});
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    combo.items.push_back({row.Get("MC"), row.GetID()});
  }
}

ComboFill TableGateway::FillCombo(GatewayTable table, std::string_view condition, long long selected_id) {
  ComboFill combo;
  AppendComboRows(Search(table, condition), combo);
  // The decrement happens inside the test, so four items are visited as 3, 2, 1. Going backwards
  // finds the last match, and the blank item at 0 is never compared, so a selected_id of -1 does
  // not select it.
  for (std::size_t i = combo.items.size(); i-- > 1;) {
    if (combo.items[i].data == selected_id) {
      combo.current = static_cast<int>(i);
      break;
    }
  }
  return combo;
}

void TableGateway::AddToCombo(GatewayTable table, ComboFill& combo, std::string_view condition) {
  AppendComboRows(Search(table, condition), combo);
}

void TableGateway::FillApplianceCategoryCombo(ComboFill& combo) {
  // List instead of Search, so neither the row limit nor the order by ID is added.
  AppendComboRows(List(GatewayTable::kDqlb, ""), combo);
}

std::string TableGateway::InsertPartner(Row& row) {
  // Cleared first so that Clause writes the insert form; after a refusal or a failed send the row
  // keeps ID 0.
  row.SetID(0);
  // The partner and the counter that the next partner code comes from: both or neither.
  SaveBatch batch;
  batch.AddRegisteredInsert(kBaseIdPlaceholder, "insert into khsj " + Clause(GatewayTable::kKhsj, row));
  // The database does the addition itself, so partners added at two desks at the same moment are
  // both counted.
  batch.Add("update klb set  NO=NO+1,RQ='" + FormatDateText(std::chrono::system_clock::now(), 0) +
            "' where KMC='khsj'");
  // The batch has only been filled so far; a refusal here drops it before Send.
  if (std::string refusal = RunInsertChecks(GatewayTable::kKhsj, row); !refusal.empty()) return refusal;
  const SaveBatchResult result = batch.Send(runner_);
  if (!result.ok()) return result.error;
  // The partner's new id is filed in the result under the placeholder its insert was registered
  // with.
  row.SetID(LeadingInteger(result.GetId(kBaseIdPlaceholder)));
  return {};
}

// An empty answer can mean either that the id is not among the rows or that its name is blank.
std::string TableGateway::LookupNameInRows(const RowSet& rows, long long id) {
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    if (row.GetID() == id) return row.Get("MC");
  }
  return {};
}

RowSet TableGateway::ListCashAndBankAccounts(int page_size) {
  // Only 0 is replaced by the default; 50 gives "limit 0,50".
  const int limit = page_size == 0 ? 200 : page_size;
  return runner_.SelectRows(
      "select  * from kjkm  where (BH like '1001%' or BH like '1002%') and XS <> '真' order by BH,ID "
      "limit 0," +
      std::to_string(limit));
}

std::unique_ptr<SystemSettings> TableGateway::LoadSettings() {
  DataService service(client_, show_message_);
  return SettingsLoader::LoadSettings(service);
}

std::string TableGateway::BuildSettingsJson(SystemSettings& settings) {
  return SettingsLoader::SettingsToJson(settings);
}

void SetUpTableGateway(DataClient& client, QueryRunner::MessageShower show_message) {
  // A second call destroys the earlier gateway, so references obtained from GetTableGateway before
  // it must not be used afterwards. The gateway keeps a reference to the client, which has to
  // outlive it.
  g_tableGateway = std::make_unique<TableGateway>(client, std::move(show_message));
}

TableGateway& GetTableGateway() {
  return *g_tableGateway;
}

}  // namespace vz
