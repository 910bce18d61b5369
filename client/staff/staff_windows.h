// The staff and pay windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The clock-in window (3101) and the attendance sheet (3111).
void RegisterStaffWindows();

}  // namespace vz
