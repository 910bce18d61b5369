// The work-order picker in its settlement mode: this month's finished orders in warranty, two ticked; a
// rework record with its technicians' penalties; the complaint list with one member's fines and total.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>

#include <string>

#include "apps/screenshots/tour.h"
#include "client/service/complaint_list_window.h"
#include "client/service/complaint_params.h"
#include "client/service/complaint_window.h"
#include "client/service/order_picker_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_picker_params.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// Stores finished orders and photographs the picker over them, then stores complaint records that
// refer to those orders and photographs one record and the filtered list. The two stores must run
// in this order, because the records carry the order IDs 9651 to 9653. A failure in the second
// store still leaves the picker's picture. Dates are counted back from today, so the rows stay
// recent whenever the tour runs.
std::string DaysAgo(int days) {
  // The time is fixed and only the day moves: on 10 June 2024, DaysAgo(2) gives "2024-06-08
  // 16:30".
  return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 16:30";
}

bool StorePickerOrders() {
  // The dates reach back 14 days, so early in a month some orders fall in the previous one: on the
  // 3rd, the first is dated the 1st and the other three lie before it.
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

// Two technicians on the first order, two acceptors, categories, and four records: two reworks of the
// first order (the earlier one with its rework order, the second order), a complaint and a rework of the
// third.
bool StoreComplaints() {
  // CHYGID and CHMX are parallel lists with a space after each entry, paired by position, and CHHJ
  // holds their sum, which must be kept in step by hand. Record 9671 fines 9661 with 50 and 9662
  // with 20, total 70. Record 9673 names 9661 twice, 15 and 25, total 40. Over all four records
  // 9661 comes to 50 + 30 + 40 = 120, and 9670 has nothing for him.
  return RunTourSql({
      "insert into ygsj (ID, BH, MC, YWY, XS, QXZID) values (9661, 'Y661', '陈师傅', '假', '假', '真'), "
      "(9662, 'Y662', '刘师傅', '假', '假', '真'), (9663, 'K663', '客服小林', '真', '假', '真'), "
      "(9664, 'K664', '客服小何', '真', '假', '真')",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('9651', '9661', '30', '5'), "
      "('9651', '9662', '20', '0'), ('9653', '9661', '25', '0')",
      "insert into jcxx (LBBM, MC) values ('3020', '同一故障复修'), ('3020', '安装不规范'), "
      "('3030', '服务态度'), ('3030', '上门超时')",
      "insert into ts (ID, KID, BH, RQ, YGID, LB, CSYY, FYNR, CLFF, CLRQ, CLYGID, CHYGID, CHMX, CHHJ, BZ, ZDYG, "
      "ZDRQ, WXID, LSID, XID) values "
      "(9670, '36', 'FX20241103001', '" + DaysAgo(12) + "', '9663', '同一故障复修', '漏加冷媒', '制冷效果差', "
      "'补加冷媒', '" + DaysAgo(11) + "', '9664', '9662 ', '20 ', '20', '此单由WX20241102001返修', '管理员', '" +
          DaysAgo(12) + "', '9651', '9651', '9652'),"
      "(9671, '36', 'FX20241105001', '" + DaysAgo(1) + "', '9663', '同一故障复修', '压缩机启动电容未更换', "
      "'修好三天后又不制冷', '更换启动电容并免收上门费', '" + DaysAgo(0) + "', '9664', '9661 9662 ', "
      "'50 20 ', '70', '此单由WX20241102001返修', '管理员', '" + DaysAgo(1) + "', '9651', '9651', ''),"
      "(9672, '35', 'TS20241106001', '" + DaysAgo(3) + "', '9664', '上门超时', '派单晚了两小时', "
      "'约定上午上门，下午才到', '电话致歉', '', '', '9661 ', '30 ', '30', '此单由WX20241102003投述', '管理员', "
      "'" + DaysAgo(3) + "', '9653', '9653', ''),"
      "(9673, '36', 'FX20241107001', '" + DaysAgo(6) + "', '9663', '安装不规范', '排水管坡度不够', '漏水', "
      "'重新安装排水管', '', '', '9661 9661 ', '15 25 ', '40', '此单由WX20241102003返修', '管理员', '" +
          DaysAgo(6) + "', '9653', '9653', '')",
  });
}

void ShootComplaint(const QString& dir) {
  // Both parameters are set before the window is created, and the kind must agree with the KID
  // stored for 9671, which is 36.
  SetWindowParam(kComplaintKindParam, "36");
  SetWindowParam(kComplaintIdParam, "9671");
  auto* record = new ComplaintWindow();
  record->Show();
  Settle(100);
  Shoot(*record, dir, QStringLiteral("complaint.png"));
  record->Destroy();
}

void ShootComplaintList(const QString& dir) {
  auto* list = new ComplaintListWindow();
  list->resize(1180, 420);
  list->Show();
  // The stored records are of both kinds, three with KID 36 and one with 35, so both boxes are
  // ticked.
  list->Find<QCheckBox>(QStringLiteral("选择框_返修"))->setChecked(true);
  list->Find<QCheckBox>(QStringLiteral("选择框_投诉"))->setChecked(true);
  // If no entry carries 9661 the box keeps its current choice. Data that is not a number converts
  // to 0 and so cannot match.
  auto* member = list->Find<QComboBox>(QStringLiteral("组合框1"));
  // By ID: other tours have their own 陈师傅.
  for (int i = 0; i < member->count(); ++i)
    if (member->itemData(i).toLongLong() == 9661) member->setCurrentIndex(i);
  // Runs after the boxes and the member are set, so that the search sees all the filters.
  list->Search();
  Settle(100);
  Shoot(*list, dir, QStringLiteral("complaint-list.png"));
  list->Destroy();
}

}  // namespace

void RunComplaintsTour(const QString& dir) {
  if (!StorePickerOrders()) return;
  auto* picker = new OrderPickerWindow();
  // The tag is set before Show and Search so that the window is already in this mode when it
  // fills. The size is passed explicitly, so the constant need not end in a null character.
  ui::SetTag(picker, QString::fromUtf8(kOrderPickerSettlementTag.data(), qsizetype(kOrderPickerSettlementTag.size())));
  picker->resize(1180, 480);
  picker->Show();
  picker->Search();
  ui::Grid& grid = *picker->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // Row 3 may be missing when fewer orders are listed, so the count is checked before ticking.
  for (int row : {1, 3})
    if (row < grid.RowCount()) grid.SetChecked(row, 0, true);
  Settle(100);
  Shoot(*picker, dir, QStringLiteral("order-picker.png"));
  picker->Destroy();
  if (!StoreComplaints()) return;
  ShootComplaint(dir);
  ShootComplaintList(dir);
}

}  // namespace vz
