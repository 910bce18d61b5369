// The texts and statements of the work-order lists' commands, apart from the controller so that they
// can be tested without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/listed_rows.h"
#include "client/service/complaint_params.h"  // kComplaintOrderParam
#include "client/service/follow_up_visit_controller.h"
#include "client/shell/service_order_params.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kSelectRecordHint = "此功能需要先选择一条信息！";
// Menu-only entries of the module table that the lists open on one order, and the window parameters
// that carry the order's ID to them.
inline constexpr std::string_view kOrderSmsItem = "工单短信";
inline constexpr std::string_view kListSettingsKindParam = "g_settingsKindParam";

// The Yes/No question before deleting `deletable` of `selected` orders.
std::string DeleteQuestion(int selected, int deletable);
// The select of the orders among the IDs that may be deleted: no part lines, no service items, not
// audited; "" without IDs. The IDs are escaped as they are given.
std::string DeletableOrdersQuery(const std::vector<std::string>& ids);
// The statements of one batch that delete an order with its technician rows and the records that go
// with it, refused while a record that keeps it exists; none for a text that names no order.
std::vector<std::string> OrderDeleteStatements(std::string_view id);
// Leads the numbers of the orders that another desk changed while the question was open.
// The refusal of a conversion of an order another desk converted meanwhile.
inline constexpr std::string_view kOrderKindMovedText = "此单据已被他人转换，不能再转换！";
inline constexpr std::string_view kDeleteLeftOutText =
    "以下单据在确认删除期间已被他人更改（已有配件信息或服务项目，或已审核），未删除：";
// The delete of an order as DeletableOrdersQuery listed it (BH, ID, SH): its batch deletes it only while
// it still has no part lines and no service items and its audit state is the one listed. No
// statements for a row that names no order.
ListedRow DeletableOrderRow(const Row& listed);

}  // namespace vz
