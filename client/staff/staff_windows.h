// The staff and pay windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The clock-in window (3101), the attendance sheet (3111), the wage calculation (4101), the
// commission schemes (1151), the staff records (5101), the staff editor ("员工编辑") and the rewards
// and penalties (4102) and the wage query (4151).
void RegisterStaffWindows();

}  // namespace vz
