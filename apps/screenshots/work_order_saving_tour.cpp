// The work-order editor on an audited order: the stamp, and the panels locked against editing.
#include <QTabWidget>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/work_order_window.h"

namespace vz {

void RunWorkOrderAuditTour(const QString& dir) {
  // The audited state comes from the stored row, with SH '3' and values in SHYG and SHRQ; no audit
  // is run here. IDs 7731 and 7931 link order 7011 to its customer and its technician.
  const char* const statements[] = {
      "insert into khsj (ID, MC, LBBM, GDDH, LXDZ) values (7731, '周丽', '1', '13700001111', "
      "'西湖区文三路9号')",
      "insert into ygsj (ID, BH, MC) values (7931, 'T11', '王师傅')",
      "insert into wxsj (ID, KID, BH, NO, ZH, SH, SHYG, SHRQ, DWID, KHXM, GDDH, LXDZ, DQPP, DQLB, DQXH, "
      "HHZT, "
      "BXGZ, RQ, WGRQ, ZDYG, CLJG, BZ, YHHJ, HJJE) values (7011, '1', 'WX20240601002', 2, '0', '3', "
      "'管理员', "
      "'2024-06-02 16:20', '7731', '周丽', '13700001111', '西湖区文三路9号', '格力', '空调', 'KFR-26GW', "
      "'已完工', '漏水', '2024-06-01 10:00', '2024-06-02 15:00', '管理员', '清洗排水管', '已结清', 0, 0)",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7011', '7931', '30', '0')",
  };
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return;
  // This state is shared between windows, so it is reset to its defaults first and nothing from an
  // earlier order carries over.
  WorkOrderGlobals() = WorkOrderState();
  // Set before the window is constructed; the text must match the wxsj ID stored above.
  SetWindowParam("g_workOrderIdParam", "7011");
  SetWindowParam("g_workOrderInstallParam", "0");
  auto* window = new WorkOrderWindow();
  window->Show();
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(0);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-audited.png"));
  window->Destroy();
}

}  // namespace vz
