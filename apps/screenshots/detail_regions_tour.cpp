// The read-only work-order view on its part lines, the region tree opened down to a district, the
// customer name conflict with two partners of one name, and the repair assistant on a circuit's pin
// table.
#include <QCheckBox>
#include <QTabWidget>
#include <QToolBox>
#include <QTreeWidget>

#include "apps/screenshots/tour.h"
#include "client/service/name_conflict_window.h"
#include "client/service/order_detail_window.h"
#include "client/service/region_tree_window.h"
#include "client/service/repair_assistant_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/order_detail_params.h"
#include "client/shell/region_and_name_choices.h"

namespace vz {

namespace {

// Stores one order with its part and service lines, a small region tree, two partners and two
// circuits, then opens four windows one after another and saves a picture of each. The order view
// gets its ID through a window parameter and the name conflict gets its rows through shared
// globals, both filled before the window is created. The region tree and the assistant are steered
// through their controls after Show.
bool StoreDetailRegionsTourRows() {
  // I1 holds the parent's ID in the region rows: 8843 lies under 8842, that under 8841, and 0
  // marks a province. The second part line has a negative quantity, -2 at 15, so its amount is
  // -30.
  return RunTourSql({
      "insert into kfsj (ID, BH, MC) values (8801, 'K8801', '维修仓')",
      "insert into pjsj (ID, BH, MC, GG, JLDW) values (8811, 'P8811', '压缩机', 'QXA-B141', '台'), "
      "(8812, 'P8812', '启动电容', '35uF', '个'), (8813, 'P8813', '冷媒 R22', '1kg', '瓶')",
      "insert into fwxm (ID, BH, MC) values (8821, 'FW8821', '上门维修')",
      "insert into wxsj (ID, KID, BH, KHXM, GDDH, YDDH, LXDZ, DQPP, DQLB, DQXH, KFID, WXYXM, RQ, HJFXX) values "
      "(8831, '1', 'WX20240901001', '李先生', '0571-88820001', '13900008888', '文一路 12 号', '格力', '空调', "
      "'KFR-35GW', '8801', '王师傅', '2024-09-01 09:30', '运费-20-厂家结算 停车费-10-用户结算 ')",
      "insert into wxmx (DJID, PJID, SL, DJ, JE) values ('8831', '8811', '1', '680', '680'), "
      "('8831', '8812', '-2', '15', '-30'), ('8831', '8813', '1', '120', '120')",
      "insert into wxfwxm (DJID, FWID, FWJE, JSLX, BZ) values ('8831', '8821', '50', '用户结算', '含上门费')",
      "insert into jcxx (ID, LBBM, MC, I1) values (8841, '2040', '浙江省', 0), (8842, '2040', '杭州市', 8841), "
      "(8843, '2040', '西湖区', 8842), (8844, '2040', '拱墅区', 8842), (8845, '2040', '宁波市', 8841), "
      "(8846, '2040', '江苏省', 0)",
      "insert into khsj (ID, BH, MC, GDDH, YDDH, LXDZ, DWLX) values "
      "(8851, 'DW8851', '张伟', '0571-88830001', '13900001234', '文三路 5 号', '个人'), "
      "(8852, 'DW8852', '张伟', '', '13700005678', '莫干山路 88 号', '个人')",
      "insert into wxzl (ID, MC, XH, LBBM, BZ, I1, YJ) values "
      "(8861, 'LM7805 三端稳压', '格力空调KFR-35GW', '2', '', 0, "
      "'1 @输入 @12 @接整流输出 #2 @地 @0 @ #3 @输出 @5 @接单片机 #'), "
      "(8862, 'NE555 定时器', '美的洗衣机XQB60', '2', '', 0, '1 @GND @0 @ #8 @VCC @5 @ #')",
  });
}

}  // namespace

void RunDetailRegionsTour(const QString& dir) {
  if (!StoreDetailRegionsTourRows()) return;

  SetWindowParam(kOrderDetailIdParam, "8831");
  auto* detail = new OrderDetailWindow();
  detail->Show();
  // Tab indexes count from zero, so this is the third tab.
  detail->Find<QTabWidget>(QStringLiteral("高级选择夹返馈"))->setCurrentIndex(2);
  Settle();
  Shoot(*detail, dir, QStringLiteral("order-detail.png"));
  detail->Destroy();

  auto* regions = new RegionTreeWindow();
  regions->Show();
  QTreeWidget& tree = regions->Tree();
  // Null when the tree is empty; the loop below tests for it and then does nothing.
  QTreeWidgetItem* item = tree.topLevelItem(0);
  // Goes down one level per name, since the matched child becomes the item searched next. The
  // break matters: without it the inner loop would carry on through the new item's children from
  // the old index. A name that is not found leaves the item where it is.
  for (const char* name : {"浙江省", "杭州市", "西湖区"}) {
    for (int i = 0; item && i < item->childCount(); ++i) {
      if (item->child(i)->text(0) == QString::fromUtf8(name)) {
        item = item->child(i);
        tree.setCurrentItem(item);
        break;
      }
    }
  }
  Settle();
  Shoot(*regions, dir, QStringLiteral("region-tree.png"));
  regions->Destroy();

  // The candidates are built by hand rather than read back, so their values must be kept equal to
  // the khsj rows 8851 and 8852 stored above. The ID is given twice, as the row's own ID and as a
  // text field.
  RowSet candidates;
  for (const long long id : {8851LL, 8852LL}) {
    Row partner;
    partner.SetID(id);
    partner.Set("ID", std::to_string(id));
    partner.Set("BH", "DW" + std::to_string(id));
    partner.Set("MC", "张伟");
    partner.Set("YDDH", id == 8851 ? "13900001234" : "13700005678");
    partner.Set("GDDH", id == 8851 ? "0571-88830001" : "");
    partner.Set("LXDZ", id == 8851 ? "文三路 5 号" : "莫干山路 88 号");
    partner.Set("DWLX", "个人");
    candidates.Append(partner);
  }
  // Must be filled before the window is created, as nothing is passed to its constructor.
  NameConflictGlobals().customers = candidates;
  auto* conflict = new NameConflictWindow();
  conflict->Show();
  Settle();
  Shoot(*conflict, dir, QStringLiteral("name-conflict.png"));
  conflict->Destroy();

  auto* assistant = new RepairAssistantWindow();
  assistant->Show();
  assistant->resize(1100, 680);
  assistant->Find<QToolBox>(QStringLiteral("卷帘式菜单1"))->setCurrentIndex(1);
  auto* pins = assistant->Find<QCheckBox>(QStringLiteral("选择框1"));
  pins->setChecked(true);
  // Called directly after ticking the box, so the pin view is refreshed before the picture without
  // relying on the box's own signal.
  assistant->UpdatePinView();
  Settle();
  Shoot(*assistant, dir, QStringLiteral("repair-assistant.png"));
  assistant->Destroy();
}

}  // namespace vz
