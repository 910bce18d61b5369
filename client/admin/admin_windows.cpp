#include "client/admin/admin_windows.h"

#include "client/admin/operation_log_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"

namespace vz {

void RegisterAdminWindows() {
  RegisterModuleFactory("1171",
                        [](const ModuleEntry&) -> ui::Window* { return new OperationLogWindow(Session()); });
}

}  // namespace vz
