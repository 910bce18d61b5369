/*
 * Fills the module table with the service windows, pairing a key with a function that makes one
 * window type. One template supplies these functions, so adding a window takes its include and one
 * line here. Registering builds no window; it hands over function addresses.
 */
#include "client/service/service_windows.h"

#include "client/service/accept_orders_window.h"
#include "client/service/complaint_list_window.h"
#include "client/service/complaint_window.h"
#include "client/service/contact_card_list_window.h"
#include "client/service/contact_card_window.h"
#include "client/service/dispatch_window.h"
#include "client/service/follow_up_list_window.h"
#include "client/service/follow_up_questions_window.h"
#include "client/service/follow_up_visit_window.h"
#include "client/service/missing_part_list_window.h"
#include "client/service/name_conflict_window.h"
#include "client/service/order_detail_window.h"
#include "client/service/order_picker_window.h"
#include "client/service/overdue_reminder_window.h"
#include "client/service/part_status_window.h"
#include "client/service/region_tree_window.h"
#include "client/service/repair_assistant_window.h"
#include "client/service/sales_install_window.h"
#include "client/service/wechat_intake_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "client/shell/service_order_params.h"

namespace vz {

namespace {

// The instances share one signature, so their addresses fit the same table. The entry is ignored,
// so T must have a constructor that takes no arguments. The window is handed out as a bare pointer
// and nothing here deletes it.
template <typename T>
ui::Window* Make(const ModuleEntry&) {
  return new T();
}

}  // namespace

void RegisterServiceWindows() {
  RegisterModuleFactory("5152", &Make<FollowUpQuestionsWindow>);
  RegisterModuleFactory("2131", &Make<FollowUpListWindow>);
  // The entries keyed by a number leave the last argument at its default.
  RegisterModuleFactory("信息回访", &Make<FollowUpWindow>, true);
  RegisterModuleFactory("超期信息", &Make<OverdueReminderWindow>, true);
  RegisterModuleFactory("工单详情", &Make<OrderDetailWindow>, true);
  RegisterModuleFactory("地址", &Make<RegionTreeWindow>, true);
  RegisterModuleFactory("客户名称冲突", &Make<NameConflictWindow>, true);
  RegisterModuleFactory("维修资料管理", &Make<RepairAssistantWindow>, true);
  RegisterModuleFactory(kOrderPickerItem, &Make<OrderPickerWindow>, true);
  // Two keys lead to one window type. Since Make drops the entry, the constructor cannot tell
  // which of them opened it.
  RegisterModuleFactory("2141", &Make<ComplaintWindow>);
  RegisterModuleFactory("2151", &Make<ComplaintWindow>);
  RegisterModuleFactory("2181", &Make<ComplaintListWindow>);
  RegisterModuleFactory("派单", &Make<DispatchWindow>, true);
  RegisterModuleFactory("接单窗口", &Make<AcceptOrdersWindow>, true);
  RegisterModuleFactory("微信接单", &Make<WeChatIntakeWindow>, true);
  RegisterModuleFactory(kContactCardItem, &Make<ContactCardListWindow>, true);
  RegisterModuleFactory(kContactCardEditItem, &Make<ContactCardWindow>, true);
  RegisterModuleFactory("配件状态管理", &Make<PartStatusWindow>, true);
  // Keys are text, so the minus sign is simply part of this one.
  RegisterModuleFactory("-110", &Make<MissingPartListWindow>);
  RegisterModuleFactory("2182", &Make<SalesInstallWindow>);
}

}  // namespace vz
