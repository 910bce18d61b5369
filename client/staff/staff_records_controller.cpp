#include "client/staff/staff_records_controller.h"

#include <algorithm>
#include <chrono>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/record_guard.h"
#include "client/documents/record_numbering.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/date_texts.h"
#include "client/shell/lookup_lists.h"
#include "client/staff/staff_list_layout.h"
#include "common/text.h"

namespace vz {

namespace {

bool IsAbove(std::string_view id) {
  return LeadingNumber(id) > kNumberTolerance;
}

std::string IdNumber(std::string_view id) {
  return std::to_string(std::max<long long>(0, LeadingInteger(id)));
}

// A date text worth keeping: one that reads as a date other than the empty date.
bool HoldsDate(std::string_view text) {
  const std::optional<DateTime> date = ParseDateTime(text);
  return date && !date->IsEmpty();
}

const char* Flag(bool set) {
  return set ? "真" : "假";
}

// The columns a stored record's save writes: the panel's fields and the remark and flags below it, as
// far as the staff table has them. The rest (the password, the login counts) stays as stored, so a
// password changed meanwhile is never written back over.
std::vector<std::string> EditorColumns(const SqlValueBuilder& builder, const StaffEditInput& input) {
  // The table's columns, read off an insert clause: "(BH,MC,...) values (...)".
  const std::string clause = builder.BuildYgsjClause(Row());
  const std::string names = clause.substr(1, clause.find(')') - 1);
  std::vector<std::string> known;
  for (std::size_t from = 0; from <= names.size();) {
    const std::size_t comma = std::min(names.find(',', from), names.size());
    known.push_back(names.substr(from, comma - from));
    from = comma + 1;
  }
  std::vector<std::string> wanted{"BZ", "CZY", "YWY", "QXZID", "XS"};
  for (const auto& field : input.fields) wanted.push_back(field.first);
  std::vector<std::string> columns;
  for (const std::string& column : wanted) {
    const bool is_known = std::find(known.begin(), known.end(), column) != known.end();
    if (is_known && column != "MM" && std::find(columns.begin(), columns.end(), column) == columns.end())
      columns.push_back(column);
  }
  return columns;
}

}  // namespace

std::string StaffSearchSql(const StaffRecordSearch& search) {
  std::string condition =
      "BH like '%" + EscapeSqlLike(search.number) + "%' and MC like '%" + EscapeSqlLike(search.name) + "%'";
  condition += search.left ? " and XS = '真'" : " and XS <> '真'";
  if (search.store) condition += " and MDID='" + std::to_string(*search.store) + "'";
  return "select * from ygsj where " + condition + " order by ID";
}

std::optional<long long> StaffListStore(bool all_stores_right, int combo_index, long long combo_data,
                                        std::string_view operator_store) {
  if (all_stores_right) {
    if (combo_index > 0) return combo_data;
    return std::nullopt;
  }
  // Without the right the list keeps to the operator's own store, whatever the box shows.
  return std::max<long long>(0, LeadingInteger(operator_store));
}

std::vector<std::string> StaffListCells(const Row& staff, const RowSet& columns, const RowSet& stores,
                                        const RowSet& schemes) {
  std::vector<std::string> cells{std::string()};
  for (int j = 1; j <= columns.GetCount(); ++j) {
    const std::string key = columns.GetItem(j).Get("LM");
    const std::string value = staff.Get(key);
    if (key == "MDID") {
      cells.push_back(LookupNameById(stores, value));
    } else if (key == "TCID") {
      cells.push_back(LookupNameById(schemes, value));
    } else {
      cells.push_back(value);
    }
  }
  return cells;
}

Row& StaffEditRecord() {
  static Row record;
  return record;
}

namespace {

// The stored record as the editor showed it: a save writes only the columns the operator changed
// from it, so another desk's change to any other column stays.
Row& StaffShownRecord() {
  static Row record;
  return record;
}

}  // namespace

StaffRecordsController::StaffRecordsController(DataService& data, TableGateway& gateway,
                                               DocumentService& documents)
    : data_(data), gateway_(gateway), documents_(documents) {}

Pager StaffRecordsController::List(std::string_view sql, int page_size) {
  page_.SetPageSize(page_size);
  page_.SetSql(sql);
  return LoadPage(1);
}

Pager StaffRecordsController::LoadPage(int page) {
  return QueryListPage(data_, page_, page);
}

void StaffRecordsController::LoadNames() {
  if (names_loaded_) return;
  schemes_ = documents_.SelectCommissionFormulas("");
  stores_ = gateway_.ListStores(" where XS <>'真'");
  names_loaded_ = true;
}

std::string StaffRecordsController::Delete(long long id) {
  std::string condition = "ID ='" + std::to_string(id) + "'";
  if (data_.LookupValue("ygsj", "XT", condition) == "1") return std::string(kSystemStaffText);
  return DeleteUnusedRecord(gateway_, GatewayTable::kYgsj, "YGID", id);
}

void StaffRecordsController::OpenRecord(std::string& edit_id) {
  Row& record = StaffEditRecord();
  if (IsAbove(edit_id)) {
    record = gateway_.GetEmployeeById(IdNumber(edit_id));
    StaffShownRecord() = record;
    return;
  }
  edit_id.clear();
  Row fresh;
  fresh.Set("BH", NextRecordCode(gateway_, "ygsj", "YG", LocalToday()));
  fresh.Set("YWY", "真");
  fresh.Set("QXZID", "真");
  // A new employee starts in the store of the operator entering him, so that the store's own lists
  // (the technicians a dispatch offers, 员工信息 without the all-stores right) show him.
  if (const long long store = LeadingInteger(documents_.GetOperator().store_id); store > 0)
    fresh.Set("MDID", std::to_string(store));
  record = fresh;
}

std::string StaffRecordsController::ShownText(std::string_view key, std::string_view value, bool date_field) {
  if (key == "TCID")
    return IsAbove(value) ? documents_.GetCommissionFormulaById(IdNumber(value)).Get("MC") : "";
  if (key == "MDID") return IsAbove(value) ? gateway_.GetStoreById(IdNumber(value)).Get("MC") : "";
  // A new record starts with empty dates rather than the dates of the record shown before.
  if (date_field && !HoldsDate(value)) return {};
  return std::string(value);
}

StaffSaveResult StaffRecordsController::Save(std::string_view edit_id, const StaffEditInput& input) {
  Row& record = StaffEditRecord();
  // The base wage typed that is no number is refused before anything is written; a stored one left
  // alone stays as it is.
  const Row none;
  const Row& shown_before = IsAbove(edit_id) ? StaffShownRecord() : none;
  for (const auto& [key, value] : input.fields) {
    if (std::string refusal = ChangedAmountRefusal(key, "基本工资", value, shown_before, {"JBGZ"});
        !refusal.empty())
      return {refusal, {}};
  }
  for (const auto& [key, value] : input.fields) {
    if (key == "CSRQ" || key == "DZRQ") {
      record.Set(key, HoldsDate(value) ? value : std::string());
    } else {
      record.Set(key, ChangedAmountText(key, value, shown_before, {"JBGZ"}));
    }
  }
  record.Set("BZ", input.remark);
  record.Set("CZY", Flag(input.operator_flag));
  record.Set("YWY", Flag(input.salesman));
  record.Set("QXZID", Flag(input.technician));
  record.Set("XS", Flag(input.left));
  if (record.GetID() == 0) record.Set("MM", kNewStaffPassword);
  if (record.Get("MC").empty()) return {std::string(kStaffNameRequiredText), {}};
  const Row same = gateway_.FindEmployee(" where BH='" + EscapeSqlText(record.Get("BH")) + "' and ID<>'" +
                                         std::to_string(std::max<long long>(0, record.GetID())) + "'");
  if (same.GetID() > 0) return {std::string(kStaffNumberTakenText), {}};
  if (IsAbove(edit_id)) {
    // Only what the operator changed is written, held as shown; a record deleted meanwhile is refused.
    Row held = record;
    held.SetID(LeadingInteger(IdNumber(edit_id)));
    if (std::string error = gateway_.UpdateHeldColumns(GatewayTable::kYgsj, held, StaffShownRecord(),
                                                       EditorColumns(gateway_.value_builder(), input));
        !error.empty())
      return {error, {}};
    // What is stored now, other desks' changes included, is what the list and a next save start from.
    record = gateway_.GetEmployeeById(IdNumber(edit_id));
    StaffShownRecord() = record;
    return {};
  }
  if (std::string error = gateway_.InsertEmployee(record); !error.empty()) return {error, {}};

  // The record is saved; what goes with it is told when it fails, without undoing the save.
  StaffSaveResult result;
  const std::string counted = gateway_.UpdateDocumentKinds(
      " NO=NO+1,RQ='" + FormatDateText(GetSessionDateTime(), 0) + "' WHERE KMC='ygsj'");
  if (!counted.empty()) result.notice = counted;
  if (record.Get("QXZID") == "真") {
    Row warehouse;
    warehouse.Set("BH", NextRecordCode(gateway_, "kfsj", "KF", LocalToday()));
    warehouse.Set("MC", record.Get("MC") + "库");
    warehouse.Set("SX1", "1");
    warehouse.Set("SX2", "0");
    warehouse.Set("SXYGID", std::to_string(record.GetID()));
    if (const std::string error = gateway_.InsertWarehouse(warehouse); !error.empty())
      result.notice += (result.notice.empty() ? "" : "\r\n") + error;
  }
  return result;
}

StaffRecordsController::PasswordChange StaffRecordsController::ChangePassword(std::string_view operator_id,
                                                                              std::string_view operator_code,
                                                                              std::string_view edit_id,
                                                                              std::string_view typed) {
  if (operator_id != "1" || !IsAbove(edit_id)) return {};
  std::string without_blanks(typed);
  std::erase_if(without_blanks, [](unsigned char c) { return c == ' ' || c == '\t'; });
  if (without_blanks.empty()) return {};
  // The password as read with the record (never shown) is still stored: another desk's change of it
  // meanwhile, or the record's deletion, refuses the new one.
  const long long id = LeadingInteger(IdNumber(edit_id));
  const Row& shown = StaffShownRecord();
  const std::vector<std::string> batch = {
      HoldStatement({.table = "ygsj",
                     .id = id,
                     .shown = {{"MM", shown.GetID() == id ? shown.Get("MM") : std::string()}},
                     .moved_message = std::string(kRecordChangedText),
                     .gone_message = std::string(kRecordDeletedText)}),
      "update ygsj set MM='" + EscapeSqlText(typed) + "' where ID='" + std::to_string(id) + "'"};
  // The administrator's own record: the sender logs in with the new password from now on, also when the
  // reply of this batch is lost and the sender finishes it.
  if (id == LeadingInteger(operator_id)) {
    data_.ExecuteOwnPasswordChange(batch, operator_code, typed);
  } else {
    data_.ExecuteBatch(batch);
  }
  std::string error = data_.GetLastError();
  const bool changed = error.empty();
  if (changed && shown.GetID() == id) StaffShownRecord().Set("MM", WithFullWidthAmpersands(typed));
  return {std::move(error), changed};
}

}  // namespace vz
