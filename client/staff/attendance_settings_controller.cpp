#include "client/staff/attendance_settings_controller.h"

#include <cstdlib>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/staff/staff_sql.h"
#include "common/text.h"

namespace vz {

std::vector<AttendanceSetting> AttendanceSettingsController::Load(int tab) {
  std::vector<AttendanceSetting> entries;
  const RowSet rows = documents_.SelectAttendanceSettings(" where LX = '" + std::to_string(tab) + "'");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    entries.push_back({row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")});
  }
  return entries;
}

AttendanceSetting AttendanceSettingsController::Read(std::string_view id) {
  const Row row = data_.SelectRow("select * from kqsz where ID='" + SqlIdText(id) + "'");
  if (row.GetID() < 1) return {};
  return {row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")};
}

namespace {

Row StoredForm(int tab, const AttendanceSetting& entry) {
  Row row;
  row.Set("MC", entry.name);
  row.Set("RQ", entry.from);
  row.Set("RQ1", entry.to);
  row.Set("LX", std::to_string(tab));
  row.Set("YCSJ", entry.value);
  return row;
}

}  // namespace

std::string AttendanceSettingsController::Save(int tab, std::string_view mode, std::string_view selected_id,
                                               const AttendanceSetting& entry,
                                               const AttendanceSetting& shown) {
  if (entry.name.empty()) return std::string(kEnterNameText);
  if (mode == kEditModeNew) {
    const std::string assignments = "MC=" + QuotedSqlText(entry.name) + ",RQ=" + QuotedSqlText(entry.from) +
                                    ",RQ1=" + QuotedSqlText(entry.to) + ",LX='" + std::to_string(tab) +
                                    "',YCSJ=" + QuotedSqlText(entry.value);
    (void)documents_.InsertAttendanceSettingText(assignments);
  } else if (mode == kEditModeChange && std::atoll(std::string(selected_id).c_str()) > 0) {
    const SqlValueBuilder& builder = documents_.value_builder();
    const std::string changed =
        builder.BuildChangedClause(StoredForm(tab, entry), StoredForm(tab, shown),
                                   builder.ClauseColumns(&SqlValueBuilder::BuildKqszClause));
    if (changed.empty()) return {};
    (void)documents_.UpdateAttendanceSettingsFields(changed + " where ID ='" + SqlIdText(selected_id) + "'");
  } else {
    return {};
  }
  return data_.GetLastError();
}

void AttendanceSettingsController::Delete(std::string_view id) {
  (void)documents_.DeleteAttendanceSettingsWhere("ID ='" + SqlIdText(id) + "'");
}

}  // namespace vz
