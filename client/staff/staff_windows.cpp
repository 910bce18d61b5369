/*
 * Ties the codes of the staff and pay modules to functions that build their windows.
 * RegisterStaffWindows hands the module registry one code and one factory pointer per window, so
 * no window is built while registering; a window comes into being when its factory is called. The
 * assessment windows are entered through register functions of their own instead.
 */
#include "client/staff/staff_windows.h"

#include "client/shell/module_registry.h"
#include "client/staff/attendance_sheet_window.h"
#include "client/staff/clock_in_window.h"
#include "client/staff/commission_scheme_window.h"
#include "client/staff/informant_assessment_window.h"
#include "client/staff/reward_penalty_windows.h"
#include "client/staff/staff_edit_window.h"
#include "client/staff/staff_list_window.h"
#include "client/staff/technician_assessment_window.h"
#include "client/staff/wage_calculation_window.h"
#include "client/staff/wage_query_window.h"

namespace vz {

namespace {

// The factories here share one signature, so the registry can hold them as plain function
// pointers; the module entry goes unused. The new window is returned raw and no pointer to it is
// kept here, so it belongs to the caller.
ui::Window* MakeClockInWindow(const ModuleEntry&) {
  return new ClockInWindow();
}

ui::Window* MakeAttendanceSheetWindow(const ModuleEntry&) {
  return new AttendanceSheetWindow();
}

ui::Window* MakeWageCalculationWindow(const ModuleEntry&) {
  return new WageCalculationWindow();
}

ui::Window* MakeCommissionSchemeWindow(const ModuleEntry&) {
  return new CommissionSchemeWindow();
}

ui::Window* MakeStaffListWindow(const ModuleEntry&) {
  return new StaffListWindow();
}

ui::Window* MakeStaffEditWindow(const ModuleEntry&) {
  return new StaffEditWindow();
}

ui::Window* MakeRewardPenaltyListWindow(const ModuleEntry&) {
  return new RewardPenaltyListWindow();
}

ui::Window* MakeWageQueryWindow(const ModuleEntry&) {
  return new WageQueryWindow();
}

}  // namespace

void RegisterStaffWindows() {
  RegisterModuleFactory("3101", &MakeClockInWindow);
  RegisterModuleFactory("3111", &MakeAttendanceSheetWindow);
  RegisterModuleFactory("4101", &MakeWageCalculationWindow);
  RegisterModuleFactory("1151", &MakeCommissionSchemeWindow);
  RegisterModuleFactory("5101", &MakeStaffListWindow);
  RegisterModuleFactory("4102", &MakeRewardPenaltyListWindow);
  RegisterModuleFactory("4151", &MakeWageQueryWindow);
  // This key is a text rather than a number, and the only one here passed with a third argument.
  RegisterModuleFactory("员工编辑", &MakeStaffEditWindow, true);
  // The technician factory is local to its own source file, so it can't be named here and is
  // reached through this call.
  RegisterInformantAssessmentWindow();
  RegisterTechnicianAssessmentWindow();
}

}  // namespace vz
