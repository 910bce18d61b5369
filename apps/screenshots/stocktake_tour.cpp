// The stock-take with counted lines, the freight list with documents in every freight state, and the
// shipping dialog of one document.
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include "apps/screenshots/tour.h"
#include "client/shell/module_registry.h"
#include "client/stock/freight_list_window.h"
#include "client/stock/ship_goods_window.h"
#include "client/stock/stock_take_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

// Stores the rows for both halves of the tour: warehouse, parts and stock for the stock-take,
// partners and sales documents for the freight windows. The document times are reckoned from NOW()
// by the database server, so the three documents are 30, 52 and 75 hours old whenever the tour
// runs.
bool StoreTourFreight() {
  // The three wxsj rows differ in HFJG: empty, '2' and '3'. Document 9331, with the empty one, has
  // its quantities in XSL (-1 and -2) and 0 in SL, while the other two have theirs in SL (-4 and
  // -10).
  const char* const statements[] = {
      "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (9301, 'PD01', '盘点总仓', '0', '0', '假')",
      "insert into pjsj (ID, BH, PJCB, MC, XH, JHJ, XSJ) values "
      "(9311, 'PD-2001', 'GL-2001', '变频压缩机', 'ASN98D22UFZ', 620, 880), "
      "(9312, 'PD-2002', 'MD-2002', '四通阀', 'SHF-7H', 45, 80), "
      "(9313, 'PD-2003', 'HE-2003', '空调铜管', 'φ9.52', 138, 190), "
      "(9314, 'PD-2004', 'GL-2004', '室外风机电机', 'YDK35-6', 160, 230), "
      "(9315, 'PD-2005', 'MD-2005', '遥控器', 'RN02A', 18, 35)",
      "insert into pjkc (PJID, KFID, Qty, Price) values ('9311', '9301', 6, 618.5), ('9312', '9301', 24, 44.8), "
      "('9313', '9301', 9, 136), ('9314', '9301', 2, 158), ('9315', '9301', 40, 17.5)",
      "insert into khsj (ID, BH, MC, LXR, GDDH, LXDZ, WLBZ) values "
      "(9321, 'HY21', '杭州美家电器商行', '王经理', '0571-86001234', '杭州市西湖区文三路88号', '假'), "
      "(9322, 'HY22', '宁波恒通制冷设备公司', '陈先生', '0574-87005678', '宁波市鄞州区中山东路12号', '假'), "
      "(9323, 'HY23', '顺丰速运', '', '95338', '', '真')",
      "insert into wxsj (ID, KID, BH, SH, RQ, DWID, KHXM, GDDH, LXDZ, HFJG, YYRQ, FJRQ, HFXS, BFHR, HFNR, FJPH, "
      "HFSM, HFRY) values "
      "(9331, '3', 'XS-240601', '3', NOW() - INTERVAL 30 HOUR, '9321', '杭州美家电器商行', '0571-86001234', "
      "'杭州市西湖区文三路88号', '', '', '', '', '', '', '', '', ''), "
      "(9332, '3', 'XS-240602', '3', NOW() - INTERVAL 52 HOUR, '9322', '宁波恒通制冷设备公司', '0574-87005678', "
      "'宁波市鄞州区中山东路12号', '2', CURDATE(), DATE_FORMAT(NOW(), '%Y-%m-%d %H:%i'), '快递', '9323', "
      "'浙A·3K521', 'SF1028834651', '易碎品，轻放', ''), "
      "(9333, '3', 'XS-240603', '3', NOW() - INTERVAL 75 HOUR, '9321', '杭州美家电器商行', '0571-86001234', "
      "'杭州市西湖区文三路88号', '3', '', DATE_FORMAT(NOW() - INTERVAL 50 HOUR, '%Y-%m-%d %H:%i'), '自提', '', "
      "'', 'ZT-0603', '', '王经理')",
      "insert into wxmx (DJID, KID, PJID, KFID, SL, XSL, XHY) values (9331, '3', '9311', '9301', 0, -1, '真'), "
      "(9331, '3', '9313', '9301', 0, -2, '真'), (9332, '3', '9312', '9301', -4, 0, '真'), "
      "(9333, '3', '9315', '9301', -10, 0, '真')",
  };
  return RunTourSql({std::begin(statements), std::end(statements)});
}

// Drives the window by calling its own handlers instead of sending input events, in the order a
// user would work: warehouse, start, filter, counts, line command.
void ShootStockTake(const QString& dir) {
  auto* window = new StockTakeWindow();
  window->resize(1000, 560);
  window->Show();
  auto* warehouses = window->Find<QComboBox>(QStringLiteral("库房组合框"));
  // Chosen by text because the position depends on which other warehouses are stored. The text
  // must equal the MC of warehouse 9301, since findText gives -1 for no match and that clears the
  // selection.
  warehouses->setCurrentIndex(warehouses->findText(QStringLiteral("盘点总仓")));
  window->Start();
  window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(0);
  // "PD-" is the common start of the codes PD-2001 to PD-2005 stored above; Reload() then lists
  // with this text in place.
  window->Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("PD-"));
  window->Reload();
  auto* grid = window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // Set against the stored stock of 6, 24, 9, 2 and 40 in order of code, these counts give one
  // short, equal, two over, equal and two short.
  const char* const counts[] = {"5", "24", "11", "2", "38"};
  // Row 0 is the heading, so row 1 takes counts[0]. The second bound keeps the index inside the
  // five counts when the grid has more rows.
  for (int row = 1; row < grid->RowCount() && row <= 5; ++row) {
    grid->SetText(row, 7, QString::fromUtf8(counts[row - 1]));
    window->OnCellEdited(row, 7);
  }
  // The answer is queued first because the box opens inside OnLineCommand(); a box without a
  // prepared answer would be reported and dismissed.
  TourDialogs().Message(ui::kAnswerYes);
  window->OnLineCommand();
  window->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("stock-take-counted.png"));
  window->Destroy();
}

}  // namespace

void RunStockTakeTour(const QString& dir) {
  if (!StoreTourFreight()) return;
  ShootStockTake(dir);

  auto* freight = new FreightListWindow();
  freight->resize(1200, 480);
  freight->Show();
  auto* state = freight->Find<QComboBox>(QStringLiteral("组合框状态"));
  // The state is set before Search(), so the listing does not depend on what the window
  // preselects.
  state->setCurrentIndex(0);
  freight->Search();
  Settle(100);
  Shoot(*freight, dir, QStringLiteral("freight-list.png"));
  freight->Destroy();

  // Both parameters must be in place before the dialog is constructed. Document 9331 is the one
  // stored without carrier, vehicle or waybill number, which leaves those fields to be filled in
  // below.
  SetWindowParam(kShipBookingModeParam, "0");
  SetWindowParam(kShipDocumentIdParam, "9331");
  auto* ship = new ShipGoodsWindow();
  ship->Show();
  ship->Find<QLineEdit>(QStringLiteral("编辑框运单号"))->setText(QStringLiteral("SF1028839902"));
  ship->Find<QLineEdit>(QStringLiteral("编辑框车辆"))->setText(QStringLiteral("浙A·3K521"));
  auto* carrier = ship->Find<QComboBox>(QStringLiteral("组合框发货单位"));
  // The text is the MC of partner 9323, the only one of the three stored with WLBZ '真'. The dialog
  // is then pictured and closed with no call to ship.
  carrier->setCurrentIndex(carrier->findText(QStringLiteral("顺丰速运")));
  Settle(100);
  Shoot(*ship, dir, QStringLiteral("ship-goods.png"));
  ship->Destroy();
}

}  // namespace vz
