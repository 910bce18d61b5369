#include "client/staff/attendance_settings_controller.h"

#include <cstdlib>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Quoted(std::string_view value) {
  return "'" + EscapeSqlText(value) + "'";
}

std::string IdText(std::string_view id) {
  return std::to_string(std::atoll(std::string(id).c_str()));
}

}  // namespace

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
  const Row row = data_.SelectRow("select * from kqsz where ID='" + IdText(id) + "'");
  if (row.GetID() < 1) return {};
  return {row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")};
}

std::string AttendanceSettingsController::Save(int tab, std::string_view mode, std::string_view selected_id,
                                               const AttendanceSetting& entry) {
  if (entry.name.empty()) return std::string(kEnterNameText);
  const std::string assignments = "MC=" + Quoted(entry.name) + ",RQ=" + Quoted(entry.from) + ",RQ1=" +
                                  Quoted(entry.to) + ",LX='" + std::to_string(tab) + "',YCSJ=" + Quoted(entry.value);
  if (mode == kEditModeNew) {
    (void)documents_.InsertAttendanceSettingText(assignments);
  } else if (mode == kEditModeChange && std::atoll(std::string(selected_id).c_str()) > 0) {
    (void)documents_.UpdateAttendanceSettingsFields(assignments + " where ID ='" + IdText(selected_id) + "'");
  } else {
    return {};
  }
  return data_.GetLastError();
}

void AttendanceSettingsController::Delete(std::string_view id) {
  (void)documents_.DeleteAttendanceSettingsWhere("ID ='" + IdText(id) + "'");
}

}  // namespace vz
