// What the two service-order list windows "维修检测" and "安装管理" do themselves, without widgets: the
// sys.ini keys their menu ticks mirror and clearing an order's app confirmation. Everything else of the
// lists (search area, status boxes, query, pages) is the list controller's.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DataService;
class DocumentService;

inline constexpr std::string_view kOtherSection = "其它";
inline constexpr std::string_view kTechnicianSortKey = "维修维修员排序";
inline constexpr std::string_view kNoOrderRowText = "没有选择工单条目！";
inline constexpr std::string_view kNoOrderIdText = "没有获取工单ID！";
inline constexpr std::string_view kAuditedOrderText = "当前单据已审核，不能更改！";
inline constexpr std::string_view kClearedText = "清除完成";
// The completion dates changed at another desk between the read and the clearing.
inline constexpr std::string_view kOrderDatesMovedText = "此工单的完工时间已被他人更改，请刷新后再操作！";

// sys.ini "其它" keys of a list: "维修..." for the repair list, "安装..." for the installation list.
std::string ShowTotalsKey(bool installation);     // "维修显示金额总计"
std::string AscendingSortKey(bool installation);  // "维修排序"

// Empties the completion date and the app confirmation time of the order whose ID the list row holds,
// unless it is audited. Answers the message for the operator: "清除完成", the refusal, or the error
// text of the failed read or update. The clearing holds the audit guard and the dates as read: an audit,
// a completion or a deletion another desk saved meanwhile refuses it and nothing is written.
std::string ClearAppConfirmDate(DataService& data, DocumentService& documents, std::string_view order_id);

}  // namespace vz
