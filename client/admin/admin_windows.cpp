/*
 * Gives the shell one factory for each administration entry, keyed by a module number or a menu
 * text. The window entries answer with a new window, built here in a lambda or by a Make function
 * of the window's own source. The backup and restore entries run their command to its end inside
 * the factory and answer null, and the exit backup goes through a hook of its own.
 */
#include "client/admin/admin_windows.h"

#include "client/admin/client_backup_commands.h"
#include "client/admin/help_viewer_window.h"
#include "client/admin/import_wizard_window.h"
#include "client/admin/layout_editor_window.h"
#include "client/admin/operation_log_window.h"
#include "client/admin/password_window.h"
#include "client/admin/reminder_settings_window.h"
#include "client/admin/rights_window.h"
#include "client/admin/system_rebuild_window.h"
#include "client/admin/system_settings_window.h"
#include "client/admin/upgrade_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/exit_window.h"
#include "client/shell/module_registry.h"

namespace vz {

void RegisterAdminWindows() {
  // Session() is called when the factory runs, not here, so registering needs no session.
  RegisterModuleFactory("1171",
                        [](const ModuleEntry&) -> ui::Window* { return new OperationLogWindow(Session()); });
  RegisterModuleFactory(
      "修改密码", [](const ModuleEntry&) -> ui::Window* { return new PasswordWindow(Session()); }, true);
  RegisterModuleFactory("5111", &MakeRightsWindow);
  RegisterModuleFactory(kLayoutEditorItem, &MakeLayoutEditorWindow, true);
  RegisterModuleFactory("1141", &MakeImportWizardWindow);
  RegisterModuleFactory(
      "1121", [](const ModuleEntry&) -> ui::Window* { return new SystemSettingsWindow(Session()); });
  RegisterModuleFactory(
      "设置", [](const ModuleEntry&) -> ui::Window* { return new ReminderSettingsWindow(Session()); }, true);
  RegisterModuleFactory("1131", &MakeSystemRebuildWindow);
  RegisterModuleFactory("help", &MakeHelpViewerWindow);
  RegisterModuleFactory("系统升级", &MakeUpgradeWindow, true);
  RegisterModuleFactory("1101", &RunBackupModule);
  RegisterModuleFactory("1111", &RunRestoreModule);
  // The number 1111 and this menu text share one function, so both ways in meet the same right and
  // restore code.
  RegisterModuleFactory("系统数据恢复", &RunRestoreModule, true);
  RegisterExitBackup(&RunClientExitBackup);
}

}  // namespace vz
