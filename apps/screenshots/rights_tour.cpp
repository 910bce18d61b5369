// The administration windows of the rights part: the operators and rights window with an operator's
// ticks and its copy list, the layout editor on the main window's button strip, and the hosted
// edition's login.
#include <QComboBox>

#include "apps/screenshots/tour.h"
#include "client/admin/layout_editor_window.h"
#include "client/admin/rights_window.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/hosted_login_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

void AddOperator(const char* code, const char* name, const char* post, const char* rights) {
  Row staff;
  staff.Set("BH", code);
  staff.Set("MC", name);
  staff.Set("ZW", post);
  staff.Set("CZY", "真");
  staff.Set("XS", "假");
  staff.Set("MM", "1");
  if (!GetTableGateway().InsertEmployee(staff).empty()) return;
  // The staff editor's columns leave the rights out: they are the rights window's to write.
  (void)GetTableGateway().UpdateEmployees("QX='" + std::string(rights) + "' where ID ='" +
                                          std::to_string(staff.GetID()) + "'");
}

void TourRights(const QString& dir) {
  AddOperator("101", "张明", "前台", "#0000=0#2=1#2101=1#2109=1#21010=1#21011=1#2111=1#90011=1#");
  AddOperator("102", "李华", "维修员", "#0000=0#2111=1#90010=1#3101=1#");
  TourDialogs().ModalWindow(QStringLiteral("权限设置"), [dir](ui::Window& window) {
    window.resize(860, 640);
    Shoot(window, dir, QStringLiteral("rights.png"));
    window.Close();
  });
  OpenModule("5111");
}

void TourLayoutEditor(const QString& dir) {
  SetWindowParam(kLayoutKeyParam, "toolbar");
  SetWindowParam(kLayoutModeParam, "");
  TourDialogs().ModalWindow(QStringLiteral("调整"), [dir](ui::Window& window) {
    auto* grid = window.Find<ui::Grid>(QStringLiteral("高级表格1"));
    if (grid && grid->RowCount() > 3) (void)ui::ClickCell(*grid, 3, 2);
    Shoot(window, dir, QStringLiteral("layout-editor.png"));
    window.Close();
  });
  OpenMenuWindow(kLayoutEditorItem);
}

// The hosted edition's login as it opens (its account service is only contacted by a login).
void TourHostedLogin(const QString& dir) {
  auto* window = new HostedLoginWindow(Session());
  window->Show();
  Settle();
  Shoot(*window, dir, QStringLiteral("hosted-login.png"));
  window->Destroy();
}

}  // namespace

void RunRightsTour(const QString& dir) {
  TourRights(dir);
  TourLayoutEditor(dir);
  TourHostedLogin(dir);
}

}  // namespace vz
