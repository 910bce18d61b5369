// The repair-order list: the state strip, orders of several states in their colours with their
// elapsed times, and the money totals in the footer.
#include <QDateTime>

#include <cstdio>
#include <string>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/testing/order_list_harness_window.h"
#include "common/ini_file.h"

namespace vz {

namespace {

// Times are counted back from now, so the elapsed times in the picture stay the same whenever the
// tour runs. With hours = 5 the shift is -18000 seconds: 14:30 becomes 09:30 on the same day. The
// LL suffix keeps the product in 64 bits, and the format drops the seconds.
std::string Ago(int hours) {
  return QDateTime::currentDateTime().addSecs(-3600LL * hours).toString("yyyy-MM-dd HH:mm").toStdString();
}

// Columns for the list, orders in four states and a technician with his commission.
bool StoreTourOrders() {
  // In each order HJJE is the sum of JCF, CLF and QTF, so keep them in step when editing: 7203 has
  // 50 + 120 + 20 = 190. The five orders add up to 30 + 290 + 190 + 0 + 45 = 555. Order 7203 was
  // received 80 hours ago and has a second date 20 hours ago, a span of 60 hours.
  const std::string statements[] = {
      "insert into sysinfo (BH, MC, SZ) values ('rp_templet_setting', '标准', '{n:\"标准\",H:{BH:{c:\"单号\","
      "w:120},DWID:{c:\"客户\",w:90},GDDH:{c:\"电话\",w:110},DQPP:{c:\"品牌\",w:70},DQLB:{c:\"类别\",w:70},"
      "BXGZ:{c:\"故障\",w:110},WXYXM:{c:\"维修员\",w:80},HJJE:{c:\"合计\",w:70},HHZT:{c:\"工单状态\",w:80},"
      "RQ:{c:\"接机日期\",w:130}}}')",
      "insert into ygsj (ID, BH, MC) values (7961, 'T51', '王师傅')",
      "insert into wxsj (ID, KID, BH, ZH, KHXM, GDDH, DQPP, DQLB, BXGZ, WXYXM, YGID, HHZT, RQ, WGRQ, QJRQ, "
      "JCF, "
      "CLF, QTF, HJJE) values "
      "(7201, '1', 'WX20240601001', '0', '林小姐', '13812345601', '格力', '空调', '不制冷', '王师傅', 7961, "
      "'待修', '" +
          Ago(5) +
          "', '', '', 30, 0, 0, 30),"
          "(7202, '1', 'WX20240601002', '0', '周先生', '13812345602', '海尔', '冰箱', '冷藏室结霜', "
          "'王师傅', 7961, "
          "'在修', '" +
          Ago(50) +
          "', '', '', 30, 260, 0, 290),"
          "(7203, '1', 'WX20240601003', '0', '吴女士', '13812345603', '美的', '洗衣机', '脱水异响', "
          "'刘师傅', 7961, "
          "'已完工', '" +
          Ago(80) + "', '" + Ago(20) +
          "', '', 50, 120, 20, 190),"
          "(7204, '1', 'WX20240601004', '0', '郑先生', '13812345604', '海信', '电视', '无图像', '', 0, "
          "'取消', '" +
          Ago(30) + "', '', '" + Ago(26) +
          "', 0, 0, 0, 0),"
          "(7205, '1', 'WX20240601005', '0', '孙阿姨', '13812345605', '方太', '油烟机', '吸力弱', '王师傅', "
          "7961, "
          "'待修', '" +
          Ago(100) + "', '', '', 30, 0, 15, 45)",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7202', '7961', '40', '5'), ('7203', '7961', "
      "'30', "
      "'0')",
  };
  // The braces hold two iterators, so the whole array is passed on, not a list of two items.
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

void RunOrderListTour(const QString& dir) {
  if (!StoreTourOrders()) return;
  const IniFile habits(Session().sys_ini_path().string());
  // Both entries are written before the window is constructed, so it starts with them in place. If
  // the first write fails, || skips the second; either failure ends the tour with a message and no
  // pictures.
  if (!habits.Write("其它", "维修显示金额总计", "真") || !habits.Write("其它", "搜索区高度", "假")) {
    std::fprintf(stderr, "screenshots: sys.ini not written\n");
    return;
  }
  // The window is given the same controller that RepairOrderList() returns, which is why the later
  // calls on RepairOrderList() change what this window shows.
  auto* window = new testing_support::OrderListHarnessWindow(RepairOrderList(), "");
  window->resize(1280, 560);
  window->Show();
  ShowRepairListStatusBox("在修", 1);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("order-list-repair.png"));
  // The second picture reuses the open window. Layout has to follow the visibility change so that
  // the controls are placed anew, and the wait comes after both, just before the shot.
  RepairOrderList().SetSearchAreaVisible(1);
  RepairOrderList().Layout();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("order-list-repair-advanced.png"));
  // The window is gone before the totals entry is emptied, so both pictures are taken with the
  // entry still set.
  window->Destroy();
  (void)habits.Write("其它", "维修显示金额总计", "");
}

}  // namespace vz
