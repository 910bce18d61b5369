#include "client/staff/staff_windows.h"

#include "client/shell/module_registry.h"
#include "client/staff/attendance_sheet_window.h"
#include "client/staff/clock_in_window.h"

namespace vz {

namespace {

ui::Window* MakeClockInWindow(const ModuleEntry&) {
  return new ClockInWindow();
}

ui::Window* MakeAttendanceSheetWindow(const ModuleEntry&) {
  return new AttendanceSheetWindow();
}

}  // namespace

void RegisterStaffWindows() {
  RegisterModuleFactory("3101", &MakeClockInWindow);
  RegisterModuleFactory("3111", &MakeAttendanceSheetWindow);
}

}  // namespace vz
