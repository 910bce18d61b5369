#include "apps/desk/desk_windows.h"

#include "client/admin/admin_windows.h"

namespace vz {

void RegisterDeskWindows() {
  // One line per business area that has built windows: Register<Area>Windows().
  RegisterAdminWindows();
}

}  // namespace vz
