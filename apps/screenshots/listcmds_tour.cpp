// The repair list's template menu as the 设置 button opens it: the stored column templates with the
// chosen one ticked, the add row and the search area row.
#include <QCursor>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/service_order_list_window.h"
#include "common/ini_file.h"
#include "platform/ui/hypertext.h"

namespace vz {

void RunListCommandsTour(const QString& dir) {
  if (!RunTourSql({"insert into sysinfo (BH, MC, SZ) values ('rp_templet_setting', '派工视图', ''), "
                   "('rp_templet_setting', '完工结算视图', '')"}))
    return;
  (void)IniFile(Session().sys_ini_path().string()).Write("列调整模板", "维修模板", "派工视图");
  auto* window = new RepairListWindow();
  window->resize(1280, 560);
  window->Show();
  Settle(100);
  QCursor::setPos(window->mapToGlobal(QPoint(900, 40)));
  window->Controller().ShowTemplateMenu();
  Settle(100);
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  ShootStack(*window, {balloon}, dir, QStringLiteral("repair-list-template-menu.png"));
  balloon->Hide();
  (void)IniFile(Session().sys_ini_path().string()).Write("列调整模板", "维修模板", "");
  window->Destroy();
}

}  // namespace vz
