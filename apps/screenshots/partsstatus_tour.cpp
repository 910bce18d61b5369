// The parts status list with the action menu of a lent line, the missing-part requests with an
// arrived line in grey, and the installation orders from sales with one line split into order rows.
#include <QDateTime>

#include <string>

#include "apps/screenshots/tour.h"
#include "client/service/missing_part_list_window.h"
#include "client/service/part_status_controller.h"
#include "client/service/part_status_window.h"
#include "client/service/sales_install_window.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// Gives a time relative to now, so the lines keep the same age on every run. HoursAgo(80) goes
// back three days and eight hours: from the 10th at 12:00 to the 7th at 04:00.
std::string HoursAgo(int hours) {
  return QDateTime::currentDateTime().addSecs(-3600LL * hours).toString("yyyy-MM-dd HH:mm").toStdString();
}

bool StorePartsStatusTourData() {
  const std::string statements[] = {
      "insert into wxsj (ID, KID, BH, ZH, KHXM, GDDH, LXDZ, XXLY, DQPP, DQLB, WXYXM, HHZT, RQ, HJJE, HFSM) values "
      "(97451, '1', 'WX20241203001', '0', '陈先生', '13800001111', '滨江路12号', '电话', '海尔', '冰箱', '王师傅', "
      "'在修', '" + HoursAgo(80) + "', 260, '顺丰'), "
      "(97452, '1', 'WX20241204002', '0', '林女士', '13900002222', '解放路8号', '网络', '格力', '空调', '李师傅', "
      "'在修', '" + HoursAgo(50) + "', 120, '')",
      "insert into pjsj (ID, BH, MC, PJCB, XH, PPID) values (97461, 'PS1', '压缩机', 'YSJ-110', 'QD110', ''), "
      "(97462, 'PS2', '温控器', 'WKQ-2', 'WK2', ''), (97463, 'PS3', '电容', 'DR-5', '5uF', '')",
      "insert into wxmx (ID, DJID, GDID, KID, PJID, SL, XSL, DJ, JE, TDWID, S1, S2, SM, RQ) values "
      "(97481, 97451, 97451, '1', 97461, '', -1, 380, -380, '4', '管理员', '" + HoursAgo(70) + "', '原厂件', '" +
          HoursAgo(72) + "'), "
      "(97482, 97451, 97451, '1', 97462, '', -1, 45, -45, '2', '管理员', '" + HoursAgo(30) + "', '', '" +
          HoursAgo(30) + "'), "
      "(97483, 97452, 97452, '1', 97463, 2, '', 15, 30, '1', '管理员', '" + HoursAgo(20) + "', '', '" +
          HoursAgo(20) + "')",
      // Missing-part requests (kind 31) by the administrator.
      "insert into wxsj (ID, KID, BH, YJYGID) values (97455, '31', 'QJ20241205001', '1')",
      "insert into wxmx (ID, DJID, KID, PJID, XSL, TYSL, TYGID, RQ, SM) values "
      "(97491, 97455, '31', 97461, '2', '2', '1', '" + HoursAgo(48) + "', '已到两台'), "
      "(97492, 97455, '31', 97462, '3', '1', '1', '" + HoursAgo(24) + "', '急用')",
      // Sold goods that need installing.
      "insert into khsj (ID, BH, MC, GDDH, YDDH, LXDZ) values (97411, 'AZT', '周先生', '0571-8888', '13600003333', "
      "'西湖路3号')",
      "insert into wxsj (ID, KID, BH, DWID, SHYG, KHXM) values (97456, '4', 'XS20241206001', '97411', '管理员', "
      "'周先生')",
      "insert into pjsj (ID, BH, MC, XH) values (97464, 'AZ1', '海尔', 'KFR-35GW'), (97465, 'AZ2', '美的', "
      "'JSQ-60')",
      "insert into wxmx (ID, DJID, KID, PJID, SL, XSL, XAZ) values (97494, 97456, '4', 97464, 3, '', '真'), "
      "(97495, 97456, '4', 97465, 0, -1, '真')",
  };
  return RunTourSql({std::begin(statements), std::end(statements)});
}

}  // namespace

void RunPartsStatusTour(const QString& dir) {
  if (!StorePartsStatusTourData()) return;

  auto* parts = new PartStatusWindow();
  // The width has to leave room for the balloon, which is placed 1420 pixels from the grid's left
  // edge further down.
  parts->resize(1720, 520);
  parts->Show();
  Settle(100);
  ui::Grid& grid = *parts->Find<ui::Grid>(QStringLiteral("高级表格1"));
  auto* balloon = parts->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  for (int row = 1; row < grid.RowCount(); ++row) {
    if (grid.Text(row, kPartIdColumn) == QStringLiteral("97481")) grid.SetCurrentCell(row, kPartActionColumn);
  }
  // Placed after the cell is selected, so that this position holds for the picture. The point is
  // relative to the grid and is turned into screen coordinates.
  balloon->move(grid.mapToGlobal(QPoint(1420, 48)));
  Settle(100);
  // The balloon is passed along with the window so that both end up in one picture.
  ShootStack(*parts, {balloon}, dir, QStringLiteral("parts-status.png"));
  balloon->Hide();
  parts->Destroy();

  auto* missing = new MissingPartListWindow();
  missing->resize(1100, 480);
  missing->Show();
  Settle(100);
  Shoot(*missing, dir, QStringLiteral("missing-parts.png"));
  missing->Destroy();

  auto* install = new SalesInstallWindow();
  install->resize(1100, 560);
  install->Show();
  Settle(100);
  ui::Grid& pending = *install->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // The line's ID is read from column 12 of this grid. SplitLine takes no argument, so the cursor
  // has to be on the row of 97494 before it is called.
  for (int row = 1; row < pending.RowCount(); ++row) {
    if (pending.Text(row, 12) == QStringLiteral("97494")) pending.SetCurrentCell(row, 2);
  }
  TourDialogs().Input(QStringLiteral("2"));
  install->SplitLine();
  // Off the keyword box, so that it shows its hint.
  pending.setFocus();
  // The wait follows the split and the focus change, so the picture shows the result of both.
  Settle(100);
  Shoot(*install, dir, QStringLiteral("sales-install.png"));
  install->Destroy();
}

}  // namespace vz
