// The window parameters that carry an order or a record to the service windows opened on one order
// (the contact cards, the WeChat intake), named once for every opener: the order lists, the
// work-order editor, the main window's tabs and the notice links.
#pragma once

#include <string_view>

namespace vz {

// "客户联系卡": the cards of one order; "客户联系卡 - 编辑": one card (a new one without a card ID).
inline constexpr std::string_view kContactCardItem = "客户联系卡";
inline constexpr std::string_view kContactCardEditItem = "客户联系卡 - 编辑";
inline constexpr std::string_view kContactCardOrderParam = "g_contactCardOrderParam";
inline constexpr std::string_view kContactCardIdParam = "g_contactCardIdParam";
// "微信接单": the report the tab or the link named (the window shows the newest report whatever it is).
inline constexpr std::string_view kWeChatIntakeItem = "微信接单";
inline constexpr std::string_view kWeChatOrderParam = "g_wechatOrderParam";

}  // namespace vz
