// The work-order editor showing a stored repair order: its head with the parts tab, and its finance tab.
#include <QTabWidget>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/work_order_window.h"

namespace vz {

namespace {

// A customer, a part, a service item, a technician and one order that uses them all.
bool StoreTourOrder() {
  // The rows hang together by fixed IDs: order 7001 names customer 7701 in DWID, brand 7801 in
  // PPID and category 7802 in LBID, and the detail rows point back to it through DJID. Amounts are
  // literals that must agree: JE is SL times DJ (-2 * 35.5 = -71), and 880 in HJJE equals 680 + 71
  // + 80 + 30 + 19.
  const char* const statements[] = {
      "insert into khsj (ID, MC, LBBM, GDDH, LXDZ) values (7701, '陈晓明', '1', '13912345678', "
      "'滨江区江南大道18号')",
      "insert into dqpp (ID, MC) values (7801, '美的')",
      "insert into dqlb (ID, MC, DQCS) values (7802, '空调', '电压|功率')",
      "insert into ygsj (ID, BH, MC) values (7901, 'T01', '刘师傅')",
      "insert into pjsj (ID, BH, MC, XH, JLDW) values (7601, 'P-1001', '压缩机', 'QXA-B141', '台')",
      "insert into pjsj (ID, BH, MC, XH, JLDW) values (7602, 'P-1002', '铜管', 'φ9.52', '米')",
      "insert into fwxm (ID, BH, MC) values (7501, 'FW01', '上门检测')",
      "insert into wxsj (ID, KID, BH, ZH, SH, DWID, KHXM, GDDH, LXDZ, DQPP, PPID, DQLB, LBID, DQXH, JH1, "
      "HHZT, "
      "BXGZ, RQ, YYRQ, ZDYG, HJFXX, DQCS, JCF, HJJE, CLJG, WXCS, BZ) values (7001, '1', 'WX20240518001', "
      "'0', '1', "
      "'7701', '陈晓明', '13912345678', '滨江区江南大道18号', '美的', '7801', '空调', '7802', 'KFR-35GW', "
      "'SN8812345', '维修中', '不制冷', '2024-05-18 09:30', '2024-05-19 14:00', '管理员', "
      "'远程费-30-用户结算', "
      "'电压|220V|功率|1.5匹', 19, 880, '更换压缩机', '焊接并加氟', '客户下午在家')",
      "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT, SM) values ('7001', '7601', -1, 680, -680, '用户结算', "
      "'')",
      "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT, SM) values ('7001', '7602', -2, 35.5, -71, '厂家结算', "
      "'保内')",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7001', '7901', '50', '0')",
      "insert into wxfwxm (DJID, FWID, FWJE, JSLX, BZ) values ('7001', '7501', '80', '用户结算', '')",
  };
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

// Takes all three pictures from one window; if the order can't be stored, it returns without
// opening a window or writing a picture.
void RunWorkOrderTour(const QString& dir) {
  if (!StoreTourOrder()) return;
  // This state outlives a single window, so it is set back to its defaults to keep values of an
  // earlier tour out of the pictures.
  WorkOrderGlobals() = WorkOrderState();
  // The constructor takes no arguments: the order to show is named through these parameters, which
  // therefore have to be set before the window is made.
  SetWindowParam("g_workOrderIdParam", "7001");
  SetWindowParam("g_workOrderInstallParam", "0");
  auto* window = new WorkOrderWindow();
  window->Show();
  auto* tabs = window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"));
  // Pages are picked by zero-based position, so a page inserted before this one would put the
  // wrong tab under the same picture name.
  tabs->setCurrentIndex(2);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-parts.png"));
  tabs->setCurrentIndex(6);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-finance.png"));
  tabs->setCurrentIndex(0);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-feedback.png"));
  window->Destroy();
}

}  // namespace vz
