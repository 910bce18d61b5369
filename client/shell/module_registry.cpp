#include "client/shell/module_registry.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>

#include <map>

#include "client/documents/table_gateway.h"
#include "client/shell/about_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/message_window.h"
#include "client/shell/module_reopener.h"
#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr OpenWay kTab = OpenWay::kTab;
constexpr OpenWay kModal = OpenWay::kModal;
constexpr OpenWay kOwned = OpenWay::kOwned;

ui::Window* MakeAboutWindow(const ModuleEntry&) {
  return new AboutWindow(Session().data_service());
}

const std::vector<ModuleEntry>& Entries() {
  static const std::vector<ModuleEntry> entries = {
      // Words and negative codes: open to every operator.
      {"smssearch", "短信中心", kTab},
      {"tel", "来电显示", kOwned},
      {"telsearch", "来电管理", kTab},
      {"help", "联机帮助", kOwned},
      {"about", "关于本系统...", kModal, {{"g_aboutMode", "-1"}}, {}, false, &MakeAboutWindow},
      {"-100", "往来对帐表", kTab},
      {"-110", "缺件申请管理", kTab},
      {"-120", "单据", kModal, {{"g_goodsDocumentKindParam", "31"}, {"g_goodsDocumentIdParam", ""}}},
      // Module numbers: each is its own right.
      {"1101", "系统数据备份", kModal},
      {"1111", "系统数据恢复", kModal},
      {"1121", "系统设置", kModal},
      {"1131", "系统重建", kModal},
      {"1141", "导入操作向导", kModal},
      {"1151", "提成方案", kModal},
      {"1171", "操作日志", kModal},
      {"2111", "维修检测", kTab},
      {"2112", "安装管理", kTab},
      {"2131", "回访管理", kTab},
      {"2141", "返修投诉", kModal, {{"g_complaintKindParam", "35"}, {"g_complaintIdParam", ""}}},
      {"2151", "返修投诉", kModal, {{"g_complaintKindParam", "36"}, {"g_complaintIdParam", ""}}},
      {"2181", "返修投诉处理", kTab},
      {"2182", "销售需安装管理", kModal},
      {"3101", "员工打卡", kTab},
      {"3111", "员工考勤表", kTab},
      {"3141", "帐面库存", kTab},
      {"4101", "员工工资核算", kModal},
      {"4102", "员工奖惩管理", kTab},
      {"4111", "货品物料往来汇总表", kTab},
      {"4112", "货品物料往来明细表", kTab},
      {"4113", "分类统计分析", kTab},
      {"4114", "维修工单统计", kTab},
      {"4115", "维修工单状态统计分析", kTab},
      {"4116", "维修员业务统计", kTab},
      {"4117", "采购汇总表", kTab},
      {"4118", "采购明细表", kTab},
      {"4119", "销售汇总表", kTab},
      {"4120", "销售明细表", kTab},
      {"4121", "经营状况总表", kTab},
      {"4122", "旧件汇总表", kTab},
      {"4123", "旧件明细表", kTab},
      {"4124", "收付帐汇总报表", kTab},
      {"4125", "收付帐明细报表", kTab},
      {"4126", "维修服务项目统计", kTab},
      {"4127", "回访满意度", kTab},
      {"4128", "维修收款对帐表", kTab},
      {"4129", "信息员考核", kTab},
      {"4130", "维修员考核", kTab},
      {"4131", "应收应付管理", kTab},
      {"4151", "员工工资查询", kTab},
      {"4161", "日常收支列表", kTab},
      {"4181", "库存盘点", kOwned},
      {"4231", "员工库存清单", kTab},
      {"4232", "货运管理", kTab},
      {"5101", "员工信息", kModal},
      {"5111", "权限设置", kModal},
      {"5121", "数据字典", kModal},
      {"5131", "电器分类", kModal, {{"g_applianceCatalogMode", "2"}}},
      {"5141", "仓库", kModal},
      {"5151", "安装维修项目", kTab},
      {"5152", "回访要点", kModal},
      {"5153", "服务项目", kTab},
      {"5161", "电器分类", kModal, {{"g_applianceCatalogMode", "3"}}},
      {"5171", "货品物料数据", kTab},
      {"5181", "企业往来对象", kTab},
      {"5182", "厂家商家", kTab},
      {"5191", "帐户管理", kModal},
      {"5201", "门店", kModal},
      {"5211", "会计科目", kModal},
      {"5221", "收支类别", kModal},
      {"5222", "电器分类", kModal, {{"g_applianceCatalogMode", "1"}}},
      {"5224", "期初设置", kModal},
      {"7002", "短信收发", kModal, {{"g_smsRecordParam", ""}, {"g_smsOrderParam", ""}}, "新增"},
      {"8991", "综合单据查询", kTab},
      // Windows opened by their caption, without a module code or a rights check: menu items, the
      // document router's editors and the order tabs.
      {"修改密码", "操作员密码修改", kModal, {}, {}, true},
      {"系统数据恢复", "系统数据恢复", kModal, {}, {}, true},
      {"系统升级", "系统升级(先升主机)", kModal, {}, {}, true},
      {"配件状态管理", "配件状态管理", kTab, {}, {}, true},
      {"维修材料与备件汇总", "维修材料与备件汇总窗口", kTab, {}, {}, true},
      // The repair-material and service-item details, opened by their summaries' drill-down.
      {"统计维修材料与备件明细表", "统计维修材料与备件明细表", kTab, {}, {}, true},
      {"维修服务项目明细统计", "维修服务项目明细统计", kTab, {}, {}, true},
      {"维修员提成输入", "提成输入", kTab, {}, {}, true},
      {"超期信息", "超期提醒", kTab, {}, {}, true},
      {"消息管理", "消息管理", kModal, {}, {}, true},
      // The main window's banner opens the staff message it names.
      {"消息编辑", "消息编辑", kModal, {}, "查看", true},
      {"维修资料管理", "维修助手", kOwned, {}, {}, true},
      // The notice window's settings button and contact-card links.
      {"设置", "设置", kModal, {{"g_settingsPageParam", "1"}}, {}, true},
      {"客户联系卡 - 编辑", "客户联系卡 - 编辑", kModal, {}, "修改", true},
      // The work-order lists' windows on one order (the order's ID in a window parameter of its own).
      {"客户联系卡", "客户联系卡", kModal, {}, {}, true},
      {"信息回访", "信息回访", kModal, {}, {}, true},
      {"工单短信", "短信收发", kModal, {{"g_smsRecordParam", ""}}, "新增", true},
      // Opened by the windows whose layouts it edits, and by the rights window to add staff.
      {"调整", "调整", kModal, {}, {}, true},
      {"员工编辑", "员工编辑", kModal, {}, "新增", true},
      // The document editors that the document router opens.
      {"收 支 单", "收 支 单", kModal, {}, {}, true},
      {"收付款单据", "收付款单据", kModal, {}, {}, true},
      {"转账", "转账", kModal, {}, {}, true},
      {"厂家结算", "厂家结算", kModal, {}, {}, true},
      // The freight list's logistics settlement of one document (g_logisticsOrderId).
      {"财务结算", "财务结算", kModal, {}, {}, true},
      // The business summary's drill-down into the documents behind a figure.
      {"账务明细表", "账务明细表", kTab, {}, {}, true},
      {"单据", "单据", kModal, {}, {}, true},
      {"维修安装工单", "维修安装工单", kTab, {}, {}, true},
      // The work-order picker, with the hand-over values of order_picker_params.h.
      {"维修安装工单选择", "维修安装工单选择", kModal, {}, {}, true},
      {"派单", "派单", kModal, {}, {}, true},
      // The record editors that the picker's "新增" opens.
      {"配件信息编辑", "配件信息编辑", kModal, {}, {}, true},
      {"单位信息编辑", "单位信息编辑", kModal, {}, {}, true},
      {"服务项目编辑", "服务项目编辑", kModal, {}, {}, true},
      {"科目编辑", "科目编辑", kModal, {}, {}, true},
      // The order tabs of the top navigation bar.
      {"接单窗口", "接单窗口", kModal, {}, {}, true},
      {"微信接单", "微信接单", kModal, {}, {}, true},
      // The work-order editor's side buttons and links.
      {"工单详情", "工单详情", kModal, {}, {}, true},
      // The address lookup of a field and the customer name question of the document editors' save.
      {"地址", "地址", kModal, {}, {}, true},
      {"客户名称冲突", "客户名称冲突", kModal, {}, {}, true},
      {"打印模板设置", "打印模板设置", kModal, {}, {}, true},
  };
  return entries;
}

ModuleHost* g_module_host = nullptr;
DocumentOpener g_document_opener;

std::map<std::string, std::string, std::less<>>& Params() {
  static std::map<std::string, std::string, std::less<>> params;
  return params;
}

// Owned windows stay single: opening one again raises it.
std::map<std::string, QPointer<ui::Window>, std::less<>>& OwnedWindows() {
  static std::map<std::string, QPointer<ui::Window>, std::less<>> windows;
  return windows;
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The words and the negative codes of the table.
bool IsOpenToEveryone(std::string_view code) {
  return FindModule(code) && (code.front() < '0' || code.front() > '9');
}

// The menu-only windows every operator opens, each for its reason. The words and negative codes of the
// module table are open too (a negative code that opens a document editor takes its kind's right).
constexpr std::pair<std::string_view, std::string_view> kOpenToEveryone[] = {
    {"修改密码", "an operator changes his own password"},
    {"系统升级", "the catalogue has no right for it; the upgrade asks an administrator to confirm"},
    {"配件状态管理", "a menu item the catalogue gives no right"},
    {"维修材料与备件汇总", "a menu item the catalogue gives no right"},
    {"统计维修材料与备件明细表", "the drill-down of the summary above"},
    {"维修员提成输入", "a menu item the catalogue gives no right"},
    {"超期信息", "each operator's own reminders"},
    {"消息编辑", "the banner shows the operator a message sent to him; editing is in 消息管理"},
    {"维修资料管理", "the repair assistant is every operator's reference"},
    {"设置", "each operator's own reminder settings"},
    {"维修安装工单选择", "a picker: the window that asks for an order has its own right"},
    {"地址", "a question asked inside another window's work"},
    {"客户名称冲突", "a question asked inside another window's work"},
    {"工单详情", "a read-only view of an order the window opening it already lists under its own right"},
};

// The menu-only windows that take the right of the one action they serve.
constexpr std::pair<std::string_view, std::string_view> kMenuWindowRights[] = {
    {"系统数据恢复", "1111"},        {"维修服务项目明细统计", "4126"}, {"消息管理", "6102"},
    {"客户联系卡", "2201"},          {"信息回访", "2131"},             {"工单短信", "7002"},
    {"调整", "5223"},                {"财务结算", "4232"},             {"账务明细表", "4121"},
    {"派单", "21016"},               {"接单窗口", "2109"},
};

// The document editors: the window parameter naming the kind they are opened on.
constexpr std::pair<std::string_view, std::string_view> kEditorKindParams[] = {
    {"收 支 单", "g_voucherKindParam"},      {"收付款单据", "g_receiptPaymentKindParam"},
    {"转账", "g_transferKindParam"},          {"厂家结算", "g_settlementKindParam"},
    {"单据", "g_goodsDocumentKindParam"},
};

// A window parameter as the entry opens its window: the entry's own value, else the one set.
std::string ParamOf(const ModuleEntry& entry, std::string_view name) {
  for (const auto& [param, value] : entry.params)
    if (param == name) return std::string(value);
  return WindowParam(name);
}

// The kind of the template the print designer opens: the handed kind, else the template's own.
std::string DesignedKind(const ModuleEntry& entry) {
  if (std::string kind = ParamOf(entry, "g_printTemplateKindParam"); LeadingInteger(kind) > 0) return kind;
  const long long template_id = LeadingInteger(ParamOf(entry, "g_printTemplateIdParam"));
  if (template_id <= 0 || !HasSession()) return {};
  std::string condition = "ID=" + std::to_string(template_id);
  return Session().data_service().LookupValue("dylb", "KID", condition);
}

std::vector<PermissionCode> MenuWindowRights(const ModuleEntry& entry) {
  const std::string_view item = entry.code;
  for (const auto& [open, reason] : kOpenToEveryone)
    if (item == open) return {};
  for (const auto& [window, right] : kMenuWindowRights)
    if (item == window) return {PermissionCode(right)};
  for (const auto& [editor, kind_param] : kEditorKindParams) {
    if (item != editor) continue;
    return {KindRight(ParamOf(entry, kind_param))};
  }
  // The work-order editor edits the order it opens at once: a stored order takes the right to edit
  // orders, a new one the right to add one, as the work-order actions take no right of the kind itself.
  if (item == "维修安装工单")
    return ActionRights(LeadingInteger(ParamOf(entry, "g_workOrderIdParam")) > 0 ? Action::kEditWorkOrder
                                                                                 : Action::kNewWorkOrder);
  if (item == "客户联系卡 - 编辑") {
    // A new card is a card added.
    if (LeadingInteger(ParamOf(entry, "g_contactCardIdParam")) > 0) return {"2201"};
    return {"2201", "2202"};
  }
  if (item == "单位信息编辑")
    return ActionRights(ParamOf(entry, "g_partnerEditManufacturerFlag") == "1" ? Action::kEditManufacturers
                                                                              : Action::kEditPartners);
  if (item == "配件信息编辑") return ActionRights(Action::kEditParts);
  if (item == "服务项目编辑") return ActionRights(Action::kEditServiceItems);
  if (item == "科目编辑") return ActionRights(Action::kEditAccounts);
  if (item == "员工编辑") return ActionRights(Action::kEditStaff);
  if (item == "微信接单") return ActionRights(Action::kNewWorkOrder);
  if (item == "打印模板设置") return ActionRights(Action::kDesignPrint, DesignedKind(entry));
  // An entry no rule names asks its own caption, as a module asks its code.
  return {PermissionCode(item)};
}

// An entry that opens the goods editor on a new document (the missing-part request of the menu): the
// kind it names, else "".
std::string NewGoodsDocumentKind(const ModuleEntry& entry) {
  std::string kind;
  bool new_document = false;
  for (const auto& [name, value] : entry.params) {
    if (name == "g_goodsDocumentKindParam") kind = value;
    if (name == "g_goodsDocumentIdParam") new_document = value.empty();
  }
  return new_document ? kind : std::string();
}

// "913" + kind ID + two-digit action: a new document of that kind, the action "10" as an installation.
void OpenDocumentCode(std::string_view code) {
  const std::string kind_id(code.substr(3, code.size() - 5));
  const Row kind = GetTableGateway().GetDocumentKindById(kind_id);
  const std::string found = kind.GetID() > 0 ? kind.Get("ID") : std::string();
  const int install = code.substr(code.size() - 2) == "10" ? 1 : 0;
  if (g_document_opener) {
    g_document_opener(found, "", install);
  } else {
    OpenDocumentByKind(found, "", install);
  }
}

}  // namespace

std::vector<PermissionCode> EntryRights(const ModuleEntry& entry) {
  if (entry.menu_only) return MenuWindowRights(entry);
  // A stored SMS opened for reading (a notice link, the SMS centre's list, which every operator opens)
  // takes no right: the SMS window asks the send right at each send.
  if (entry.code == "7002" && entry.tag == "查看") return {};
  if (!IsOpenToEveryone(entry.code)) return {PermissionCode(entry.code)};
  // A negative code that opens a document editor ("-120") takes the right of the kind it opens.
  for (const auto& [name, value] : entry.params)
    if (name == "g_goodsDocumentKindParam" && LeadingInteger(value) > 0) return {KindRight(value)};
  return {};
}

std::span<const ModuleEntry> ModuleTable() {
  return Entries();
}

const ModuleEntry* FindModule(std::string_view code, bool menu_only) {
  for (const ModuleEntry& entry : Entries())
    if (entry.code == code && entry.menu_only == menu_only) return &entry;
  return nullptr;
}

void SetModuleHost(ModuleHost* host) {
  g_module_host = host;
}
ModuleHost* CurrentModuleHost() {
  return g_module_host;
}

std::string WindowParam(std::string_view name) {
  const auto found = Params().find(name);
  return found == Params().end() ? std::string() : found->second;
}
void SetWindowParam(std::string_view name, std::string_view value) {
  Params().insert_or_assign(std::string(name), std::string(value));
}

void SetDocumentOpener(DocumentOpener opener) {
  g_document_opener = std::move(opener);
}

namespace {

using FactoryKey = std::pair<std::string, bool>;
std::map<FactoryKey, ModuleFactory>& RegisteredFactories() {
  static std::map<FactoryKey, ModuleFactory> factories;
  return factories;
}

}  // namespace

void RegisterModuleFactory(std::string_view code, ModuleFactory make, bool menu_only) {
  RegisteredFactories()[{std::string(code), menu_only}] = make;
}

namespace {

std::map<std::string, ModuleReopener, std::less<>>& Reopeners() {
  static std::map<std::string, ModuleReopener, std::less<>> reopeners;
  return reopeners;
}

}  // namespace

void RegisterModuleReopener(std::string_view code, ModuleReopener reopen) {
  Reopeners()[std::string(code)] = reopen;
}

namespace {

// The code of the account the account editor opens on: the account's own, else its new account's
// parent's ("" when neither is named or found).
std::string EditedAccountCode(const ModuleEntry& entry) {
  if (!HasSession()) return {};
  std::string condition;
  if (const long long id = LeadingInteger(ParamOf(entry, kAccountEditIdParam)); id > 0) {
    condition = "ID=" + std::to_string(id);
  } else if (const long long parent = LeadingInteger(ParamOf(entry, kAccountEditParentParam)); parent != 0) {
    condition = "XMBH=" + std::to_string(parent < 0 ? -parent : parent);
  } else {
    return {};
  }
  return Session().data_service().LookupValue("kjkm", "BH", condition);
}

// Whether the operator holds every right of the entry; the first refused one shows the message.
bool MayOpen(const ModuleEntry& entry, bool show_message) {
  // An account of the bank or category branch is also kept by that branch's own window.
  if (entry.menu_only && entry.code == "科目编辑") return MayEditAccount(EditedAccountCode(entry), show_message);
  for (const PermissionCode& right : EntryRights(entry))
    if (!CheckPermission(right, show_message)) return false;
  return true;
}

}  // namespace

ModuleFactory FactoryOf(const ModuleEntry& entry) {
  const auto found = RegisteredFactories().find({std::string(entry.code), entry.menu_only});
  return found != RegisteredFactories().end() && found->second ? found->second : entry.make;
}

ui::Window* OpenEntry(const ModuleEntry& entry) {
  if (!MayOpen(entry, true)) return nullptr;
  const std::string key(entry.code);
  if (entry.way == OpenWay::kTab && g_module_host && g_module_host->ActivateModuleTab(key)) return nullptr;
  if (entry.way == OpenWay::kOwned) {
    if (ui::Window* open = OwnedWindows()[key]; open && !open->IsFinished()) {
      if (const auto reopen = Reopeners().find(key); reopen != Reopeners().end() && reopen->second)
        reopen->second(open);
      open->raise();
      open->activateWindow();
      return open;
    }
  }
  for (const auto& [name, value] : entry.params) SetWindowParam(name, value);
  const ModuleFactory make = FactoryOf(entry);
  ui::Window* window = make ? make(entry) : new ModulePlaceholderWindow(Text(entry.caption));
  // A command's entry (the backup, the restore) runs it and opens no window.
  if (!window) return nullptr;
  if (!entry.tag.empty()) ui::SetTag(window, Text(entry.tag));
  QWidget* owner = g_module_host ? g_module_host->ModuleOwner() : nullptr;
  switch (entry.way) {
    case OpenWay::kTab:
      if (g_module_host) {
        g_module_host->OpenModuleTab(key, window);
      } else {
        window->Show();
      }
      return window;
    case OpenWay::kOwned:
      OwnedWindows()[key] = window;
      window->Show(owner);
      return window;
    case OpenWay::kModal:
      window->ShowModal(owner);
      return nullptr;
  }
  return nullptr;
}

ui::Window* LoadOwnedEntryHidden(const ModuleEntry& entry) {
  const std::string key(entry.code);
  const ModuleFactory make = FactoryOf(entry);
  if (entry.way != OpenWay::kOwned || !make || !MayOpen(entry, false)) return nullptr;
  if (ui::Window* open = OwnedWindows()[key]; open && !open->IsFinished()) return nullptr;
  ui::Window* window = make(entry);
  if (!window) return nullptr;
  if (QWidget* owner = g_module_host ? g_module_host->ModuleOwner() : nullptr)
    window->setParent(owner, window->windowFlags() | Qt::Window);
  window->Create();
  OwnedWindows()[key] = window;
  return window;
}

bool OpenModule(std::string_view code) {
  if (code == "website") {
    if (g_module_host) g_module_host->FollowWebSite();
    return true;
  }
  if (!IsOpenToEveryone(code) && !CheckPermission(code)) {
    ShowMessageBox(Text(kModuleRefusedText));
    return false;
  }
  if (code.size() > 5 && code.substr(0, 3) == "913") {
    OpenDocumentCode(code);
  } else if (const ModuleEntry* entry = FindModule(code)) {
    // A new document takes the right to add one of its kind, as the router asks, whichever door opens it.
    if (const std::string kind = NewGoodsDocumentKind(*entry);
        !kind.empty() && !MayDo(Action::kNewDocument, kind))
      return false;
    OpenEntry(*entry);
  }
  return true;
}

bool OpenSmsWindow() {
  return OpenModule("7002");
}

bool OpenMenuWindow(std::string_view item) {
  const ModuleEntry* entry = FindModule(item, true);
  if (!entry || !MayOpen(*entry, true)) return false;
  OpenEntry(*entry);
  return true;
}

ModulePlaceholderWindow::ModulePlaceholderWindow(const QString& caption) {
  setWindowTitle(caption);
  resize(640, 420);
  // Opaque, in the colour of the active tab, so that it covers the main window's background.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(236, 236, 236));
  setPalette(colours);
  auto* label = Add<QLabel>(QStringLiteral("标签说明"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setText(caption + QStringLiteral("\n\n此窗口尚未提供。"));
  QFont font = label->font();
  font.setPointSize(14);
  label->setFont(font);
}

void ModulePlaceholderWindow::OnResize() {
  Find<QLabel>(QStringLiteral("标签说明"))->setGeometry(10, 10, width() - 20, height() - 20);
}

}  // namespace vz
