#include "client/admin/admin_windows.h"

#include "client/admin/layout_editor_window.h"
#include "client/admin/rights_window.h"
#include "client/shell/module_registry.h"

namespace vz {

void RegisterAdminWindows() {
  RegisterModuleFactory("5111", &MakeRightsWindow);
  RegisterModuleFactory(kLayoutEditorItem, &MakeLayoutEditorWindow, true);
}

}  // namespace vz
