// The batch windows over work orders: the batch operations list with two orders ticked for dispatch,
// the batch audit list of completed orders with the settlement choices, the whole-row copy window
// setting up a paste mapping, and one order's service progress.
#include <QComboBox>

#include <cstdio>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/workorders/batch_audit_window.h"
#include "client/workorders/batch_operations_window.h"
#include "client/workorders/progress_window.h"
#include "client/workorders/row_copy_window.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// Technicians, a manufacturer, an account and waiting and completed orders.
bool StoreBatchTourOrders() {
  const char* const statements[] = {
      "insert into ygsj (ID, BH, MC, QXZID, XS) values (7911, 'T11', '王师傅', '真', '假'), "
      "(7912, 'T12', '赵师傅', '真', '假')",
      "insert into khsj (ID, MC, CJBZ, XS) values (7711, '美的售后服务中心', '真', '假')",
      "insert into kjkm (ID, BH, MC, XS) values (7721, '100101', '现金', '假')",
      "insert into wxsj (ID, KID, BH, CPBH, KHXM, GDDH, LXDZ, DQPP, DQXH, BXGZ, RQ, BZ, HHZT, BX) values "
      "(7101, '1', 'WX20240601001', 'MD-88120', '陈晓明', '13912345678', '滨江区江南大道18号', '美的', "
      "'KFR-35GW', '不制冷', '2024-06-01 09:30', '下午在家', '待修', '保内'), "
      "(7102, '1', 'WX20240601002', 'MD-88121', '李红', '13812340001', '西湖区文三路99号', '美的', "
      "'KFR-26GW', '漏水', '2024-06-01 10:15', '', '待修', '保内'), "
      "(7103, '1', 'WX20240602001', '', '周建国', '13700001111', '拱墅区湖墅南路5号', '格力', 'KFR-50LW', "
      "'噪音大', '2024-06-02 14:00', '需带梯子', '待修', '保内')",
      "insert into wxsj (ID, KID, BH, CPBH, KHXM, WGRQ, SHYG, JSDWID, ZHID, CJHJ, BCJS, YHHJ, YHJS, YHJE) "
      "values (7111, '1', 'WX20240520001', 'MD-87001', '孙丽', '2024-05-22 16:00', '', '7711', '7721', "
      "'120', 120, '80', '70', '10'), (7112, '1', 'WX20240521003', 'MD-87015', '钱伟', '2024-05-23 11:30', "
      "'', '7711', '', '95', 95, '0', '0', '0')",
  };
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

void RunBatchTour(const QString& dir) {
  if (!StoreBatchTourOrders()) return;
  auto* operations = new BatchOperationsWindow(Session().data_service());
  operations->Show();
  auto* grid = operations->Find<ui::Grid>(QStringLiteral("高级表格_上"));
  for (int row = 1; row < grid->RowCount() && row <= 2; ++row) grid->SetChecked(row, 0, true);
  Settle(100);
  Shoot(*operations, dir, QStringLiteral("batch-operations.png"));
  operations->Destroy();

  auto* audit = new BatchAuditWindow(Session());
  audit->Show();
  audit->Find<ui::Grid>(QStringLiteral("高级表格1"))->SetChecked(1, 0, true);
  Settle(100);
  Shoot(*audit, dir, QStringLiteral("batch-audit.png"));
  audit->Destroy();

  SetWindowParam("g_pasteSetupMode", "1");
  auto* copy = new RowCopyWindow(GetTableGateway(), Session().layouts());
  copy->Show();
  // The first three fields of the offer chosen in turn, as an operator builds a mapping.
  auto* fields = copy->Find<QComboBox>(QStringLiteral("组合框字段"));
  for (int i = 0; i < fields->count() && i < 3; ++i) {
    fields->setCurrentIndex(i);
    copy->OnFieldChosen();
  }
  Settle(100);
  Shoot(*copy, dir, QStringLiteral("row-copy-setup.png"));
  copy->Destroy();
  SetWindowParam("g_pasteSetupMode", "");

  if (!RunTourSql(
          {"update wxsj set KF='6月2日 已联系用户，约6月3日上午上门；配件已申请，等待到货。' where ID=7101"}))
    return;
  SetWindowParam(kProgressOrderParam, "7101");
  auto* progress = new ProgressWindow(Session());
  progress->Show();
  Settle(100);
  Shoot(*progress, dir, QStringLiteral("service-progress.png"));
  progress->Destroy();
}

}  // namespace vz
