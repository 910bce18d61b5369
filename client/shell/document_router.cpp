#include "client/shell/document_router.h"

#include <QPointer>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "client/shell/tab_bar.h"
#include "common/ini_file.h"

namespace vz {

namespace {

QPointer<ui::Window> g_work_order_editor;

struct EditorRoute {
  const char* keys[2];
  const char* window;  // the entry of the module table
  const char* id_param;
  const char* kind_param;
};

constexpr EditorRoute kRoutes[] = {
    {{"sr", "zc"}, "收 支 单", "g_voucherIdParam", "g_voucherKindParam"},
    {{"ysk", "yfk"}, "收付款单据", "g_receiptPaymentIdParam", "g_receiptPaymentKindParam"},
    {{"zz", nullptr}, "转账", "g_transferIdParam", "g_transferKindParam"},
    {{"cjjs", nullptr}, "厂家结算", "g_settlementIdParam", "g_settlementKindParam"},
};

double Number(const std::string& text) {
  try {
    return std::stod(text);
  } catch (...) {
    return 0;
  }
}

// Whether the operator may open the document, whoever opens it (a menu, a list, a report's
// drill-down, a notice): a stored document takes the kind's own right, a new one the right to add one.
// The work-order editor edits the order it opens at once, so a stored order takes the right to edit
// orders, as every guarded door to the editor asks.
bool MayOpen(const Row& kind, const std::string& document_id) {
  const bool stored = Number(document_id) >= 1;
  if (kind.Get("KMC") == "wxsj") return MayDo(stored ? Action::kEditWorkOrder : Action::kNewWorkOrder);
  if (stored) return CheckPermission(KindRight(kind.Get("ID")), true);
  return MayDo(Action::kNewDocument, kind.Get("ID"));
}

void OpenWorkOrder(const std::string& kind_id, const std::string& document_id, int install) {
  if (g_work_order_editor && !g_work_order_editor->IsFinished()) {
    GetTabBar().CloseWindowTab(g_work_order_editor);
    if (g_work_order_editor && !g_work_order_editor->IsFinished()) {
      // The open editor kept its document (its own save question was cancelled): it stays in front.
      if (const int tab = GetTabBar().IndexOf(g_work_order_editor); tab > 0) GetTabBar().SetActiveTab(tab);
      return;
    }
  }
  SetWindowParam("g_workOrderIdParam", document_id);
  SetWindowParam("g_workOrderKindParam", kind_id);
  SetWindowParam("g_workOrderInstallParam", install == 1 ? "1" : "0");
  ModuleEntry entry = *FindModule("维修安装工单", true);
  const bool modal =
      HasSession() && IniFile(Session().sys_ini_path().string()).Read("窗口", "工单窗口弹出模式") == "真";
  if (modal) entry.way = OpenWay::kModal;
  g_work_order_editor = OpenEntry(entry);
}

// A document kind that could not be read because the link is down is not a missing or closed kind: the
// operator is told the host is not connected. True when that was said.
bool SaidNotConnected() {
  if (!HasSession() || Session().data_client().LoggedIn()) return false;
  ShowMessageBox(QString::fromUtf8(kNotConnectedText.data(), qsizetype(kNotConnectedText.size())));
  return true;
}

}  // namespace

ui::Window* OpenWorkOrderEditor() {
  return g_work_order_editor && !g_work_order_editor->IsFinished() ? g_work_order_editor.data() : nullptr;
}

void OpenDocumentByKind(const std::string& kind_id, const std::string& document_id, int install) {
  if (!(Number(kind_id) > 1e-7)) {
    if (SaidNotConnected()) return;
    ShowMessageBox(QStringLiteral("查不到此类单据！"), 0, QStringLiteral("错误2"));
    return;
  }
  const Row kind = GetTableGateway().GetDocumentKindById(std::to_string((long long)Number(kind_id)));
  if (kind.Get("XS") != "真") {
    if (SaidNotConnected()) return;
    ShowMessageBox(QStringLiteral(
        "此单据已被关闭，不能打开！\r\n\r\n  可在系统管理-系统设置里单据设置选项卡启用此单据。"));
    return;
  }
  if (!MayOpen(kind, document_id)) return;
  const std::string key = kind.Get("KMC");
  for (const EditorRoute& route : kRoutes) {
    if (key != route.keys[0] && !(route.keys[1] && key == route.keys[1])) continue;
    SetWindowParam(route.id_param, document_id);
    SetWindowParam(route.kind_param, kind_id);
    OpenEntry(*FindModule(route.window, true));
    return;
  }
  if (key == "wxsj") {
    OpenWorkOrder(kind_id, document_id, install);
  } else if (kind.Get("XT") == "1") {
    SetWindowParam("g_goodsDocumentIdParam", document_id);
    SetWindowParam("g_goodsDocumentKindParam", kind_id);
    OpenEntry(*FindModule("单据", true));
  } else {
    ShowMessageBox(QStringLiteral("此类单据不能打开！"), 0, QStringLiteral("错误3"));
  }
}

}  // namespace vz
