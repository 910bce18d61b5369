// The work-order editor's lines: an order with its part lines in the technician's warehouse, and the
// staff chooser open beside the technicians grid.
#include <QTabWidget>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/data/system_settings.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/work_order_window.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// Two technicians who may be dispatched, one with his own warehouse, and an order with three parts.
bool StoreLinesTourOrder() {
  const char* const statements[] = {
      "insert into ygsj (ID, BH, MC, QXZID, XS) values (8321, 'T21', '周师傅', '真', ''), "
      "(8322, 'T22', '吴师傅', '真', ''), (8323, 'T23', '郑师傅', '真', '')",
      "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS) values (8331, 'K31', '周师傅库', '1', '0', "
      "'8321', '')",
      "insert into pjsj (ID, BH, MC, XH, JLDW) values (8341, 'P-2001', '风扇电机', 'YDK-25', '台'), "
      "(8342, 'P-2002', '启动电容', '35μF', '个'), (8343, 'P-2003', '温度传感器', 'NTC-10K', '个')",
      "insert into wxsj (ID, KID, BH, ZH, SH, KHXM, GDDH, LXDZ, DQPP, DQLB, DQXH, BX, HHZT, BXGZ, RQ, KFID, "
      "ZDYG) values (8301, '1', 'WX20240602007', '0', '1', '孙丽', '13700001111', '西湖区文三路88号', "
      "'格力', "
      "'空调', 'KFR-26GW', '保内', '维修中', '外机不转', '2024-06-02 10:15', '8331', '管理员')",
      "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT, SM) values ('8301', '8341', -1, 260, -260, '厂家结算', "
      "''), "
      "('8301', '8342', -2, 18, -36, '厂家结算', '备用一个'), ('8301', '8343', -1, 45, -45, '用户结算', '')",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('8301', '8321', '40', '0')",
  };
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

void RunWorkOrderLinesTour(const QString& dir) {
  if (!StoreLinesTourOrder()) return;
  WorkOrderGlobals() = WorkOrderState();
  SetWindowParam("g_workOrderIdParam", "8301");
  SetWindowParam("g_workOrderInstallParam", "0");
  auto* window = new WorkOrderWindow();
  window->Show();
  window->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(2);
  window->OnWarehouseListOpening();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-part-lines.png"));

  auto* technicians = window->Find<ui::Grid>(QStringLiteral("高级表格维修员"));
  technicians->SetCurrentCell(1, 0);
  // With each technician's orders in repair beside his name.
  const std::string load = Session().settings().GetShowTechnicianLoad();
  Session().settings().SetShowTechnicianLoad("真");
  window->OnTechnicianGridDoubleClick();
  Session().settings().SetShowTechnicianLoad(load);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("work-order-staff-chooser.png"));
  window->Destroy();
}

}  // namespace vz
