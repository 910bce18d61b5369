// The window parameters that carry an order or a record to the service windows opened on one order
// (the contact cards, the WeChat intake), named once for every opener: the order lists, the
// work-order editor, the main window's tabs and the notice links.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// "客户联系卡": the cards of one order; "客户联系卡 - 编辑": one card (a new one without a card ID).
inline constexpr std::string_view kContactCardItem = "客户联系卡";
inline constexpr std::string_view kContactCardEditItem = "客户联系卡 - 编辑";
inline constexpr std::string_view kContactCardOrderParam = "g_contactCardOrderParam";
inline constexpr std::string_view kContactCardIdParam = "g_contactCardIdParam";
// "微信接单": the report the tab or the link named (the window shows the newest report whatever it is).
inline constexpr std::string_view kWeChatIntakeItem = "微信接单";
inline constexpr std::string_view kWeChatOrderParam = "g_wechatOrderParam";
// The work-order editor opened on a WeChat report the intake could not store as it came: the report's
// tctx ID and the members its new order takes (a JSON object), mended in the editor before the save.
inline constexpr std::string_view kWorkOrderReportParam = "g_workOrderReportParam";
inline constexpr std::string_view kWorkOrderReportFieldsParam = "g_workOrderReportFields";

inline constexpr std::string_view kReportTakenText = "此微信报单已被接收或删除，不能重复接单！";

// The report row of that ID, read again just before it becomes an order ("" for no ID above 0).
std::string ReportQuery(std::string_view report_id);
// The statements that end the save of the report's new order: refused with kReportTakenText when the
// report row is gone by then (imported or deleted at another desk), else the report is deleted in the
// same save, so that a report becomes one order, once. None for no ID above 0.
std::vector<std::string> TakeReportStatements(std::string_view report_id);

}  // namespace vz
