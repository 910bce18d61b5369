/*
 * Reads, checks and writes the kqsz rows behind the attendance settings. Save first has
 * RefusedAttendanceValue judge the typed texts, then brings them into stored form and either
 * inserts a row or updates the columns that differ from what the operator was shown. Updates and
 * deletes travel in a SaveBatch together with a held row, so another desk's conflicting change
 * refuses them; an insert goes out directly and its error is read afterwards. For an update the
 * caller must hand back, as `shown`, the row its edit fields were filled from.
 */
#include "client/staff/attendance_settings_controller.h"

#include <cstdlib>
#include <optional>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/staff/staff_sql.h"
#include "common/text.h"

namespace vz {

std::vector<AttendanceSetting> AttendanceSettingsController::Load(int tab) {
  std::vector<AttendanceSetting> entries;
  const RowSet rows = documents_.SelectAttendanceSettings(" where LX = '" + std::to_string(tab) + "'");
  // RowSet numbers its rows from 1.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    entries.push_back({row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")});
  }
  return entries;
}

AttendanceSetting AttendanceSettingsController::Read(std::string_view id) {
  const Row row = data_.SelectRow("select * from kqsz where ID='" + SqlIdText(id) + "'");
  // No such row: the setting returned has all its texts empty, and the empty id tells the caller.
  if (row.GetID() < 1) return {};
  return {row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")};
}

namespace {

// A shift's time of day as typed: "H:MM" or "HH:MM", hours below 24 and minutes below 60.
bool IsTimeOfDayText(std::string_view text) {
  const std::size_t colon = text.find(':');
  // One or two characters before the colon and exactly two after: "8:05" has its colon at 1 and 1
  // + 3 = 4 characters, while "08:5" would need 5 and is refused.
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return false;
  const std::optional<long long> hours = WholeTypedInteger(text.substr(0, colon));
  const std::optional<long long> minutes = WholeTypedInteger(text.substr(colon + 1));
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // The digit test is needed beside the number test, since a signed hour such as "+5" in "+5:30"
  // fits the length rule.
  return digits(text.substr(0, colon)) && digits(text.substr(colon + 1)) && hours && *hours < 24 && minutes &&
         *minutes < 60;
}

// The minutes and amounts as the check read them: a full-width number as its ASCII value.
Row StoredForm(int tab, const AttendanceSetting& entry) {
  // Shift times are kept as typed, because only a rule's from and to are amounts; the third value
  // is an amount on both tabs.
  Row row;
  row.Set("MC", entry.name);
  row.Set("RQ", tab == 0 ? entry.from : TypedAmountAsSent(entry.from));
  row.Set("RQ1", tab == 0 ? entry.to : TypedAmountAsSent(entry.to));
  row.Set("LX", std::to_string(tab));
  row.Set("YCSJ", TypedAmountAsSent(entry.value));
  return row;
}

}  // namespace

// Values are checked in the order from, to, value, and the first failure is the one returned. Any
// tab other than 0 is checked as a deduction rule.
std::string RefusedAttendanceValue(int tab, const AttendanceSetting& entry, const AttendanceSetting* shown) {
  // A value counts as typed when there is nothing to compare with or when its text differs from
  // the shown one.
  const auto typed = [&](const std::string AttendanceSetting::* member) {
    return shown == nullptr || entry.*member != shown->*member;
  };
  const std::string from = Trim(entry.from);
  const std::string to = Trim(entry.to);
  if (tab == 0) {
    if (typed(&AttendanceSetting::from) && !from.empty() && !IsTimeOfDayText(from))
      return std::string(kShiftStartNotATimeText);
    if (typed(&AttendanceSetting::to) && !to.empty() && !IsTimeOfDayText(to))
      return std::string(kShiftEndNotATimeText);
  } else {
    if (typed(&AttendanceSetting::from) && !IsTypedAmount(from)) return NotANumberText("从(分钟)");
    if (typed(&AttendanceSetting::to) && !IsTypedAmount(to)) return NotANumberText("到(分钟)");
  }
  if (typed(&AttendanceSetting::value) && !IsTypedAmount(entry.value))
    return NotANumberText(tab == 0 ? "延迟" : "扣款");
  return {};
}

std::string AttendanceSettingsController::Save(int tab, std::string_view mode, std::string_view selected_id,
                                               const AttendanceSetting& entry,
                                               const AttendanceSetting& shown) {
  if (entry.name.empty()) return std::string(kEnterNameText);
  // A new row is checked whole; an update only in what the operator changed, so that a value an
  // older version stored stays readable as it is.
  if (std::string refused = RefusedAttendanceValue(tab, entry, mode == kEditModeNew ? nullptr : &shown);
      !refused.empty())
    return refused;
  if (mode == kEditModeNew) {
    const Row stored = StoredForm(tab, entry);
    const std::string assignments = "MC=" + QuotedSqlText(entry.name) +
                                    ",RQ=" + QuotedSqlText(stored.Get("RQ")) +
                                    ",RQ1=" + QuotedSqlText(stored.Get("RQ1")) + ",LX='" +
                                    std::to_string(tab) + "',YCSJ=" + QuotedSqlText(stored.Get("YCSJ"));
    (void)documents_.InsertAttendanceSettingText(assignments);
  } else if (mode == kEditModeChange && std::atoll(std::string(selected_id).c_str()) > 0) {
    const SqlValueBuilder& builder = documents_.value_builder();
    const Row written = StoredForm(tab, entry);
    // Both sides go through the same conversion, so retyping a full-width amount as the same ASCII
    // number is no change.
    const Row as_shown = StoredForm(tab, shown);
    const std::vector<std::string> columns = builder.ClauseColumns(&SqlValueBuilder::BuildKqszClause);
    const std::string changed = builder.BuildChangedClause(written, as_shown, columns);
    // With no changed column the update would have an empty set list, so nothing is sent and the
    // save counts as done.
    if (changed.empty()) return {};
    // Each changed column still holds what the list showed: another desk's change of it, or its
    // deletion of the setting, refuses the save.
    HeldRow held{.table = "kqsz",
                 .id = std::atoll(std::string(selected_id).c_str()),
                 .moved_message = std::string(kRecordChangedText),
                 .gone_message = std::string(kRecordDeletedText)};
    // Only the changed columns are held. If the operator turns YCSJ from 10 into 20, the row must
    // still have 10 there; a name changed by another desk meanwhile neither blocks the save nor is
    // overwritten.
    for (const std::string& column : columns)
      if (written.Get(column) != as_shown.Get(column)) held.shown.push_back({column, as_shown.Get(column)});
    SaveBatch batch;
    batch.AddHeld(held);
    batch.Add("update kqsz set " + changed + " where ID ='" + SqlIdText(selected_id) + "'");
    return documents_.SendBatch(batch).error;
  } else {
    return {};
  }
  // Only an insert gets here; the other branches have returned.
  return data_.GetLastError();
}

std::string AttendanceSettingsController::Delete(std::string_view id) {
  // A setting another desk deleted first is told, not deleted "again".
  SaveBatch batch;
  // No column values are given to compare, so a setting that was merely changed elsewhere is still
  // deleted; only a missing row refuses.
  batch.AddHeld({.table = "kqsz",
                 .id = std::atoll(SqlIdText(id).c_str()),
                 .gone_message = std::string(kRecordDeletedText)});
  batch.Add("delete from kqsz where ID ='" + SqlIdText(id) + "'");
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
