// How windows open the complaint and rework record "返修投诉" (module 2141 a complaint, 2151 a rework):
// the window parameters it reads (the kind, the record's ID, a source order handed by the work-order
// lists, emptied once read) and those it shares with the work-order editor it opens for a new rework
// (the record's remark for the new order, and the order the editor saved, "" or "0" when none).
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kComplaintModule = "2141";
inline constexpr std::string_view kReworkModule = "2151";
inline constexpr std::string_view kComplaintListModule = "2181";
inline constexpr std::string_view kComplaintKindParam = "g_complaintKindParam";
inline constexpr std::string_view kComplaintIdParam = "g_complaintIdParam";
inline constexpr std::string_view kComplaintOrderParam = "g_complaintOrderParam";
inline constexpr std::string_view kReworkRemarkParam = "g_reworkRemarkParam";
inline constexpr std::string_view kReworkSavedOrderParam = "g_lastSavedWorkOrderParam";
// The work-order editor's menu entry and its open request ("返修wxsj_" + the source order's ID).
inline constexpr std::string_view kWorkOrderEditorItem = "维修安装工单";
inline constexpr std::string_view kWorkOrderIntakeParam = "g_workOrderIntakeParam";
inline constexpr std::string_view kReworkRequestPrefix = "返修wxsj_";

}  // namespace vz
