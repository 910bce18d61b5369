// The administration windows built on the shell, given to the module table at start.
#pragma once

namespace vz {

void RegisterAdminWindows();

}  // namespace vz
