// The operators' rights: every right is a PermissionCode (a text of digits, "1101"), and an operator's
// grants are one RightsText kept in the staff row (QX of ygsj), written as items "#code=1" or "#code=0"
// with a default item "#0000=1" for every code without an item of its own. CheckPermission answers
// for every guarded window, menu item, button and combo row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"
#include "common/staff_rights.h"

namespace vz {

using PermissionCode = std::string;
using RightsText = std::string;

inline constexpr std::string_view kNoPermissionText = "您无权操作此模块！";

// The rights that count for a staff row: the all-rights marker for the administrator, else its QX.
RightsText RightsOf(const Row& staff);

// The logged-in operator's right to the code, or the given rights' when rights is set. A refusal
// with show_message set shows "您无权操作此模块！" once (never for the all-rights marker).
bool CheckPermission(std::string_view code, bool show_message = false,
                     std::optional<std::string_view> rights = std::nullopt);

// The rights of a document kind, as the rights editor lists them under "913": "913" + the kind's ID
// to open its documents, and that with a two-digit action appended for the action on them.
enum class KindAction { kOpen, kNew, kEdit, kDelete, kAudit, kExport, kPrint, kDesign };
// The kind's ID is taken as the whole number it is ("0" for none).
PermissionCode KindRight(std::string_view kind_id, KindAction action = KindAction::kOpen);

// The guarded actions. ActionRights is the one table of the rights each takes (all of them), and every
// door to an action asks through MayDo: a menu, the module strip, a toolbar, 新建, save-and-new and the
// save habit, a right-click, a double-click, a picker's 新增, a pasted or imported order. The document
// actions take the rights of the kind they are asked for.
enum class Action {
  kNewDocument,           // start a new document of the kind: its right and its 01
  kSaveDocument,          // save a document of the kind: its right and its 02
  kExportDocument,        // its 05
  kPrintDocument,         // its 06
  kDesignPrint,           // its 07
  kReverseDocument,       // 冲红: a new document that takes the original back, the kind's 01
  kNewWorkOrder,          // an order made by the editor, an import or a paste: 913101
  kEditWorkOrder,         // 913102
  kPrintWorkOrder,        // 913106, in the editor and in the batch window alike
  kExportWorkOrders,      // the order list's export: 913105
  kDesignWorkOrderPrint,  // 913107
  kChangeOrderParts,      // an order's part lines: editing the order and its 备件材料 tab (21012)
  kWriteOffPartLine,      // 核销 of a part line lent to the technician: 913101
  kEditParts,             // the part editor: the list's right, 5171
  kEditPartners,          // the partner editor: 5181
  kEditManufacturers,     // the partner editor for a manufacturer: 5182
  kEditServiceItems,      // the service-item editor: 5153
  kEditAccounts,          // the account editor: 5211
  kEditStaff,             // the staff editor: 5101
  // The records of the work-order, service, messaging and report windows.
  kAddContactCard,         // a new contact card: 2202
  kEditContactCard,        // a stored contact card changed: 2203
  kDeleteContactCard,      // 2204
  kRecordFollowUpVisit,    // a follow-up visit saved or deleted: 2131
  kRecordComplaint,        // a complaint (kind 35): 2141; a rework record (kind 36): 2151
  kRecordSalesInstall,     // a sale that needs installing: 2182
  kEditFollowUpQuestions,  // the tree of follow-up points: 5152
  kManageStaffMessages,    // a staff message written or deleted: 6102
  kAddRepairArticle,       // the repair assistant's articles: 610301
  kEditRepairArticle,      // 610302
  kDeleteRepairArticle,    // 610303
  kAcceptOrders,           // orders dispatched to the store accepted: 2109
  kDispatchOrders,         // orders dispatched to a store: 21016
  kSendSms,                // an SMS sent, an SMS template saved or deleted: 7002
  kEditCloudSmsAccount,    // the cloud SMS account, kept with the system settings: 1121
  kAuditWorkOrders,        // the batch audit of repair orders: 913104
  kDeleteWorkOrders,       // repair orders deleted from a list: 913103
  kAssignTechnicians,      // technicians assigned to orders, in the editor, a list or 批量操作: 21010
  // The records kept in the stock, finance, staff and administration windows: the module's own right,
  // with its sub-right where the rights catalogue has one.
  kNewStaff,               // a new staff record: 5101 and its 新增 5102
  kChangeStaff,            // a stored staff record: 5101 and its 编辑 5104
  kDeleteStaff,            // 5101 and its 删除 5105
  kExportStaff,            // the staff list exported: 5101 and its 导出 5106
  kPrintStaff,             // the staff list printed: 5101 and its 打印 5107
  kDeleteDocument,         // a stored document deleted from a list: the kind's right and its 03
  kEditStores,             // 门店信息 5201
  kEditWarehouses,         // 仓库信息 5141
  kEditBrands,             // 电器品牌 5222
  kEditApplianceKinds,     // 电器类别 5131
  kEditApplianceModels,    // 电器型号 5161
  kEditDictionary,         // 数据字典 5121
  kEditBankAccounts,       // 银行帐户 5191
  kEditIncomeCategories,   // 收支类别 5221
  kEditOpeningBalances,    // 期初设置 5224
  kEditRepairItems,        // 安装维修设置 5151
  kEditRights,             // 操作员权限 5111
  kEditSettings,           // 系统设置 1121
  kEditCommissionSchemes,  // 员工提成方案 1151
  kEditRewardsPenalties,   // 员工奖惩管理 4102
  kSettleWages,            // 员工工资结算 4101
  kTakeStock,              // 盘点 4181
  kClockIn,                // 员工打卡 3101
  kKeepAttendance,         // 员工考勤表 3111: a day's mark and its deletion
  kSetAttendanceRules,     // the clock-in's shifts and rules, behind the right its settings button asks: 1141
  kSetInformantLimits,     // 信息员考核 4129: its two limits
  kSetTechnicianLimits,    // 维修员考核 4130: its two limits
  kAdjustColumns,          // 列调整 5223: a list's column layout
  kImportData,             // 数据导入 1141: its stored templates
  kPurgeOperationLog,      // 操作日志 1171
  kRebuildSystem,          // 系统重建 1131
  kManageFreight,          // 货运信息管理 4232: shipping, booking, signing off, a carrier's fee
};
std::vector<PermissionCode> ActionRights(Action action, std::string_view kind_id = {});
// Whether the logged-in operator holds every right of the action; the first refused one shows
// "您无权操作此模块！" when show_message is set.
bool MayDo(Action action, std::string_view kind_id = {}, bool show_message = true);
// MayDo for every kind a list shows (a document kind's ID each; repeats, empty and 0 are skipped), as an
// export or a print of the list hands over documents of each.
bool MayDoOnKinds(Action action, const std::vector<std::string>& kind_ids, bool show_message = true);
// MayDoOnKinds for the kinds (KID) of the stored records a list shows, by their IDs in `table` (wxsj for
// documents, ts for complaints and rework records). A look-up that got no answer refuses, after its error.
bool MayDoOnRecordKinds(Action action, std::string_view table, const std::vector<long long>& ids,
                        bool show_message = true);
// The account editor serves three windows: the chart of accounts keeps every account (5211), the bank
// accounts window the cash and bank branch (codes under 1001 and 1002, 5191), the income and expense
// categories window theirs (under 6051 and 6402, 5221). An account is changed with the chart's right or
// with the right of the window that keeps its branch; the code is the account's own or, for a new one,
// its parent's. A refusal shows "您无权操作此模块！" when show_message is set.
bool MayEditAccount(std::string_view account_code, bool show_message = true);

}  // namespace vz
