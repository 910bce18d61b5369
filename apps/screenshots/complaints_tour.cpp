// The work-order picker in its settlement mode: this month's finished orders in warranty, two ticked.
#include <QDate>

#include <string>

#include "apps/screenshots/tour.h"
#include "client/service/order_picker_window.h"
#include "client/shell/order_picker_params.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

std::string DaysAgo(int days) {
  return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 16:30";
}

bool StorePickerOrders() {
  return RunTourSql({
      "insert into wxsj (ID, KID, BH, CPBH, KHXM, HHZT, DJLX, GZYY, LXDZ, GDDH, DQPP, DQLB, DQXH, BX, WGRQ, FJRQ) "
      "values "
      "(9651, '1', 'WX20241102001', 'CP-66120', '孙女士', '已完工', '维修', '不制冷', '城东路18号', "
      "'13800001111', '格力', '空调', 'KFR-35GW', '保内', '" + DaysAgo(2) + "', ''),"
      "(9652, '1', 'WX20241102002', 'CP-66131', '钱先生', '已完工', '安装', '新机安装', '河西街5号', "
      "'13800002222', '美的', '热水器', 'F60-21WB1', '保内', '" + DaysAgo(5) + "', ''),"
      "(9653, '1', 'WX20241102003', 'CP-66157', '周先生', '已回访', '维修', '滴水', '南湖小区3栋', "
      "'13800003333', '海尔', '空调', 'KFR-26GW', '保内', '" + DaysAgo(9) + "', ''),"
      "(9654, '1', 'WX20241102004', 'CP-66170', '吴女士', '已完工', '维修', '不加热', '北苑路22号', "
      "'13800004444', '西门子', '洗衣机', 'WM12N', '保内', '" + DaysAgo(14) + "', '')",
  });
}

}  // namespace

void RunComplaintsTour(const QString& dir) {
  if (!StorePickerOrders()) return;
  auto* picker = new OrderPickerWindow();
  ui::SetTag(picker, QString::fromUtf8(kOrderPickerSettlementTag.data(), qsizetype(kOrderPickerSettlementTag.size())));
  picker->resize(1180, 480);
  picker->Show();
  picker->Search();
  ui::Grid& grid = *picker->Find<ui::Grid>(QStringLiteral("高级表格1"));
  for (int row : {1, 3})
    if (row < grid.RowCount()) grid.SetChecked(row, 0, true);
  Settle(100);
  Shoot(*picker, dir, QStringLiteral("order-picker.png"));
  picker->Destroy();
}

}  // namespace vz
