// The repair list "维修检测" as module 2111 opens it: its search area, state strip, button strip and
// today's repair orders.
#include <QDateTime>

#include <cstdio>
#include <string>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/workorders/service_order_list_window.h"

namespace vz {

namespace {

// Seeds three repair orders of fixed number but moving date, then photographs the list window that
// reads them. HoursBeforeNow turns an age into local time text to the minute, so the rows stay 3,
// 26 and 70 hours old whenever the tour runs. RunServiceListsTour stores the rows before it builds
// the window and takes no picture when the insert fails.
std::string HoursBeforeNow(int hours) {
  // The LL suffix makes the product 64-bit, as addSecs expects: 26 hours become -93600 seconds.
  return QDateTime::currentDateTime().addSecs(-3600LL * hours).toString("yyyy-MM-dd HH:mm").toStdString();
}

bool StoreServiceTourOrders() {
  const std::string sql =
      "insert into wxsj (ID, KID, BH, ZH, KHXM, GDDH, DQPP, DQLB, BXGZ, WXYXM, HHZT, RQ, HJJE) values "
      "(7301, '1', 'WX20240701001', '0', '何先生', '13700001111', '格力', '空调', '遥控失灵', '王师傅', "
      "'待修', '" +
      HoursBeforeNow(3) +
      "', 0),"
      "(7302, '1', 'WX20240701002', '0', '冯女士', '13700002222', '西门子', '洗碗机', '不排水', '刘师傅', "
      "'在修', "
      "'" +
      HoursBeforeNow(26) +
      "', 180),"
      "(7303, '1', 'WX20240701003', '0', '许先生', '13700003333', '老板', '燃气灶', '打不着火', '王师傅', "
      "'已完工', "
      "'" +
      HoursBeforeNow(70) + "', 95)";
  if (!RunTourSql({sql})) return false;
  return true;
}

}  // namespace

void RunServiceListsTour(const QString& dir) {
  if (!StoreServiceTourOrders()) return;
  auto* window = new RepairListWindow();
  window->resize(1280, 560);
  window->Show();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("repair-list.png"));
  window->Destroy();
}

}  // namespace vz
