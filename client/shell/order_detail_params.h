// How windows open the read-only work-order view "工单详情": its menu-only entry and the window
// parameter that carries the order's ID (the work-order editor and the batch audit open it).
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kOrderDetailEntry = "工单详情";
inline constexpr std::string_view kOrderDetailIdParam = "g_orderDetailId";

}  // namespace vz
