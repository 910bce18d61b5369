// How windows open the staff editor "员工编辑" and the rights window for one staff member: the window
// parameters they read, named once for the administration and staff areas.
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kStaffEditorItem = "员工编辑";
// The staff ID the editor reads: empty for a new record, "-1" for the next new record after "保存新增".
inline constexpr std::string_view kStaffEditIdParam = "g_staffEditIdParam";
// The staff ID the rights window opens on.
inline constexpr std::string_view kRightsStaffParam = "g_rightsStaffParam";

}  // namespace vz
