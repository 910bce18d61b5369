// The whole work-order editor with its toolbars, side buttons and the customer's repair history found
// by the phone number typed into the head.
#include <QLineEdit>
#include <QTabWidget>

#include <cstdio>
#include <string>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/forms/field_panel.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// Earlier orders of the work-order tour's customer.
bool StoreEarlierOrders() {
  // Both orders carry the phone number of order 7001, which is what lets a search by number find
  // them. The two wxmx rows belong to order 7001 itself, this time through GDID, and use parts
  // 7601 and 7602 of the work-order tour.
  const char* const statements[] = {
      "insert into wxsj (ID, KID, BH, ZH, SH, KHXM, GDDH, DQLB, DQPP, DQXH, JH1, WXCS, WXYXM, BXGZ, RQ) "
      "values "
      "(7091, '1', 'WX20230611004', '0', '3', '陈晓明', '13912345678', '空调', '美的', 'KFR-35GW', "
      "'SN8812345', "
      "'清洗滤网', '刘师傅', '制冷差', '2023-06-11 10:00')",
      "insert into wxsj (ID, KID, BH, ZH, SH, KHXM, GDDH, DQLB, DQPP, DQXH, JH1, WXCS, WXYXM, BXGZ, RQ) "
      "values "
      "(7092, '1', 'AZ20220302001', '1', '3', '陈晓明', '13912345678', '热水器', '海尔', 'EC6002', 'HR0098', "
      "'新机安装', '王师傅', '安装', '2022-03-02 15:30')",
      "insert into wxmx (GDID, KID, PJID, XSL, TYSL, ZT, SM) values ('7001', '31', '7601', '1', '0', 'b', "
      "'厂家补寄中')",
      "insert into wxmx (GDID, KID, PJID, XSL, TYSL, ZT, SM) values ('7001', '31', '7602', '-3', '3', 'a', "
      "'已到货')",
  };
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

// Opens order 7001 without storing it, so the work-order tour has to have filled the same database
// first.
void RunWorkOrderToolsTour(const QString& dir) {
  if (!StoreEarlierOrders()) return;
  WorkOrderGlobals() = WorkOrderState();
  SetWindowParam("g_workOrderIdParam", "7001");
  SetWindowParam("g_workOrderInstallParam", "0");
  auto* window = new WorkOrderWindow();
  window->Show();
  window->resize(1366, 800);
  // The new size has to settle before the cell's rectangle is read below, or the click could use
  // coordinates of the old layout.
  Settle(100);
  FieldPanel& head = window->HeadPanel();
  const QStringList cell = QString::fromStdString(head.GetFieldRect(head.FindField("GDDH"))).split(',');
  // The rectangle comes as text, with left and top first: "120,40,90,22" would give a click at
  // 125,45, just inside the corner. Without four parts the search is skipped, yet both pictures
  // are still taken.
  if (cell.size() == 4) {
    head.HitTest(cell[0].toInt() + 5, cell[1].toInt() + 5);
    auto* edit = window->Find<QLineEdit>(QStringLiteral("编辑框1"));
    edit->setText(QStringLiteral("13912345678"));
    // Setting the text only fills the box; the Return key is what enters the number as a user
    // would.
    ui::PressKey(edit, Qt::Key_Return);
  }
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(2);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-editor-history.png"));
  // This is a second tab widget, so the one switched above stays on its page.
  window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-editor-missing-parts.png"));
  window->Destroy();
}

}  // namespace vz
