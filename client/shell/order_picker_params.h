// How windows open the work-order picker "维修安装工单选择": its menu-only entry, the tag of the
// settlement mode (several orders ticked; any other tag picks one), and the window parameters it reads
// (an extra condition and a settlement partner, both emptied when it closes) and answers (the picked
// work-order IDs joined by "#", empty when nothing was picked).
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kOrderPickerItem = "维修安装工单选择";
inline constexpr std::string_view kOrderPickerSettlementTag = "厂家结算";
inline constexpr std::string_view kOrderPickerConditionParam = "g_orderPickerCondition";
inline constexpr std::string_view kOrderPickerPartnerParam = "g_orderPickerPartnerId";
inline constexpr std::string_view kOrderPickerResultParam = "g_orderPickerResult";

}  // namespace vz
