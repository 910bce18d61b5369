// The work-order picker's rules without widgets: its search turned into SQL (typed texts matched
// literally, pages in ID order), the date field it searches on and the label it shows, and the answer
// it leaves for its opener.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// sys.ini: the date field the picker searches on, "WGRQ" (完工日期) or "FJRQ" (发件日期).
inline constexpr std::string_view kOrderPickerDateSection = "查询日期";
inline constexpr std::string_view kOrderPickerDateKey = "维修多项查询日期";
// The stored choice when the key is absent at opening.
inline constexpr std::string_view kOrderPickerDefaultChoice = "完工日期";
inline constexpr std::string_view kOrderPickerClearLink = "清除条件";

// The search fields as the operator left them.
struct OrderPickerSearch {
  std::string customer;        // KHXM
  std::string brand;           // DQPP
  std::string category;        // DQLB
  std::string model;           // DQXH
  std::string number;          // BH
  std::string factory_number;  // CPBH
  std::string technician;      // WXYXM
  std::string warranty;        // BX
  std::string order_type;      // DJLX
  std::string status;          // HHZT
  std::string store;           // GMSD
  long long partner_id = 0;    // JSDWID when above 0
  std::string stored_date_field;  // the sys.ini value; see OrderPickerDateField
  std::string start;           // "YYYY-MM-DD"
  std::string end;             // "YYYY-MM-DD"; the whole day counts
  std::string opener_condition;  // the opener's own SQL text, appended as it stands
};

// "FJRQ" when the stored value is FJRQ in any letter case, else "WGRQ" (also for "RQ", "完工日期", "").
std::string OrderPickerDateField(std::string_view stored);
// The date label for a stored value: "发件日期" or "完工日期".
std::string OrderPickerDateLabel(std::string_view stored);

// The orders not cancelled that match every field, in ID order.
std::string OrderPickerQuery(const OrderPickerSearch& search);

// One grid row as the answer reads it: whether it is ticked, and its order ID.
struct OrderPickerRow {
  bool ticked = false;
  std::string id;
};
// The ticked rows' IDs joined by "#" in grid order; with none ticked, the cursor row's ID (cursor_row
// counts the grid's rows, the title row being 0); "" when nothing was picked.
std::string OrderPickerAnswer(const std::vector<OrderPickerRow>& rows, int cursor_row);

}  // namespace vz
