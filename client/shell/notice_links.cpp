/*
 * Turns the command text of a notice link into an open window. The command's prefix picks the
 * branch and the text after the last colon is the value. Some branches store that value as a
 * window parameter before they open the window; others hand it to a helper or open a module
 * without it.
 */
#include "client/shell/notice_links.h"

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "common/text.h"

namespace vz {

namespace {

// The work-order document kind.
constexpr std::string_view kWorkOrderKind = "1";

void OpenSmsForReading(const std::string& sms_id) {
  const ModuleEntry* sms = FindModule("7002");
  if (!sms) return;
  // Works on a copy, so the parameters and tag set here do not change the entry in the module
  // table.
  ModuleEntry reading = *sms;
  reading.params = {{"g_smsRecordParam", sms_id}, {"g_smsOrderParam", ""}};
  reading.tag = "查看";
  OpenEntry(reading);
}

void OpenWorkOrderOfNotice(const std::string& value) {
  if (!MayDo(Action::kEditWorkOrder)) return;
  const long long id = LeadingInteger(value);
  // An id of zero or less opens nothing.
  if (id <= 0) return;
  OpenDocumentByKind(std::string(kWorkOrderKind), std::to_string(id), 0);
}

}  // namespace

std::string CallerIntakeParam(DataService& data, std::string_view number) {
  const std::string escaped = EscapeSqlText(number);
  std::string condition = "GDDH='" + escaped + "' or YDDH='" + escaped + "'";
  const std::string customer = data.LookupValue("khsj", "ID", condition);
  // A customer with ID 8 gives "来电wxsj_8"; an unknown 13700000000 gives "来电wxsj_-13700000000",
  // where the minus sign tells a number from an ID.
  return "来电wxsj_" + (customer.empty() ? "-" + std::string(number) : customer);
}

void FollowNoticeLink(std::string_view command) {
  const std::size_t colon = command.rfind(':');
  // Without a colon the value stays empty, which also avoids adding one to npos.
  const std::string value(colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1));
  if (command.starts_with("号码:")) {
    OpenModule("tel");
  } else if (command.starts_with("工单录入:")) {
    SetWindowParam("g_workOrderIdParam", "");
    SetWindowParam("g_workOrderIntakeParam", CallerIntakeParam(Session().data_service(), value));
    OpenModule("913101");
  } else if (command.starts_with("投诉登记:")) {
    OpenModule("2141");
  } else if (command.starts_with("工单查看:")) {
    OpenWorkOrderOfNotice(value);
  } else if (command.starts_with("短信查看:")) {
    OpenSmsForReading(value);
  } else if (command.starts_with("立即接单:")) {
    OpenMenuWindow("接单窗口");
  } else if (command.starts_with("联系卡查看:")) {
    // A refused right opens nothing, without a word.
    if (!CheckPermission("2203")) return;
    SetWindowParam("g_contactCardIdParam", value);
    OpenMenuWindow("客户联系卡 - 编辑");
  } else if (command.starts_with("微信接单:") || command.starts_with("微信详情:")) {
    SetWindowParam("g_wechatOrderParam", value);
    OpenMenuWindow("微信接单");
  }
}

}  // namespace vz
