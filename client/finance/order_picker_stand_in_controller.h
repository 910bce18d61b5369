// The list and the answer of the work-order picker's stand-in: until the real picker with its search
// fields is built, the entry "维修安装工单选择" lists the work orders the opener's hand-over values
// select and answers the picked IDs the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The stand-in shows at most this many orders, the newest first.
inline constexpr int kOrderPickerStandInRows = 500;

// Work orders that are not cancelled, of the settlement partner when its ID is above 0, under the
// opener's extra condition (code of the opener's, appended as it stands).
std::string OrderPickerStandInQuery(std::string_view partner_id, std::string_view condition);

// One grid row as the answer reads it.
struct PickerRow {
  bool ticked = false;
  std::string id;
};
// The ticked rows' IDs joined by "#"; with none ticked, the cursor row's ID (cursor_row counts from 1,
// 0 or less for none); "" when nothing was picked.
std::string PickedOrderIds(const std::vector<PickerRow>& rows, int cursor_row);

}  // namespace vz
