// Turning a JSON object of work-order fields (a customer's message, a row pasted from elsewhere) into a
// new work order waiting for repair, saved and numbered by the host in one batch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class JsonObject;

inline constexpr std::string_view kImportedText = "数据已导入维修列表中。";
inline constexpr std::string_view kImportUnreadableText = "信息解析错误";
inline constexpr std::string_view kImportNoStepText = "未能正常获取步骤信息";

// Who imports, as the new order records it.
struct ImportOperator {
  std::string store_id;  // MDID of the operator's staff row
  std::string staff_id;  // set as YGID only when the operator is a salesperson in service
};

// The head of the new order: the fixed values, then every member of the message under its own name
// (replacing a fixed value), and last ZDRQ, which no member can replace; its ID stays 0 whatever the
// message holds, so the import always makes a new order.
Row BuildImportedOrderHead(const JsonObject& message, const ImportOperator& by, std::string_view intake_date,
                           std::string_view made_date);

// Makes and saves the order from the message text for the session's operator; with a message ID above 0
// the tctx row of that message is deleted in the same save, after the checks (RefusalStatement), so a
// refused check saves nothing. An operator without the right to add work orders saves nothing and is
// answered "您无权操作此模块！". "" once saved (after telling the operator "数据已导入维修列表中。"), else
// the text to show.
std::string ImportWorkOrderFromMessage(std::string_view message_text, std::string_view message_id,
                                       const std::vector<std::string>& checks = {});

}  // namespace vz
