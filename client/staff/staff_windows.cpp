#include "client/staff/staff_windows.h"

#include "client/shell/module_registry.h"
#include "client/staff/clock_in_window.h"

namespace vz {

namespace {

ui::Window* MakeClockInWindow(const ModuleEntry&) {
  return new ClockInWindow();
}

}  // namespace

void RegisterStaffWindows() {
  RegisterModuleFactory("3101", &MakeClockInWindow);
}

}  // namespace vz
