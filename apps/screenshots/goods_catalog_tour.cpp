// The goods and parts list with its category tree, the part editor on a stored part, and the
// warehouses listed with every kind.
#include <QComboBox>
#include <QPushButton>

#include "apps/screenshots/tour.h"
#include "client/shell/module_registry.h"
#include "client/stock/goods_list_controller.h"
#include "client/stock/goods_list_window.h"
#include "client/stock/part_edit_window.h"
#include "client/stock/warehouse_windows.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Seeds a small catalogue and returns false as soon as one insert fails, leaving the rows before
// it in place. In pjlbsj a top category has '-1' in FXMBH, a sub-category has its parent's XMBH. A
// part's LBBM holds its category path from the inside out, each number padded to eight digits and
// closed by '#': part 8601 in 8502 under 8501 gives '00008502#00008501#'.
bool StoreTourCatalog() {
  return RunTourSql({
      "insert into pjlbsj (ID, MC, XMBH, FXMBH, PX) values (8501, '空调配件', 8501, '-1', 1), "
      "(8502, '压缩机', 8502, '8501', 1), (8503, '电控板', 8503, '8501', 2), "
      "(8504, '洗衣机配件', 8504, '-1', 2), (8505, '冰箱配件', 8505, '-1', 3), (8506, '通用耗材', 8506, "
      "'-1', 4)",
      "insert into dqpp (ID, BH, MC) values (8551, 'P8551', '美的')",
      "insert into pjsj (ID, BH, PJCB, MC, XH, GG, JLDW, PJDJ, SYJX, BXQ, JHJ, WXJ, XSJ, ZXKC, ZDKC, PJFL, "
      "HW, "
      "LBBM, XS, PPID, BZ) values "
      "(8601, 'PJ-0101', 'GMCC-98', '变频压缩机', 'ASN98D22UFZ', '1.5匹', '台', 'A', 'KFR-35GW', '12个月', "
      "'620', '980', '1100', '2', '10', '1', 'A-01', '00008502#00008501#', '假', '8551', '整机保修一年'), "
      "(8602, 'PJ-0102', 'FS-7H', '四通阀', 'SHF-7H', '', '个', 'A', 'KFR-26/35', '6个月', '45', '90', "
      "'110', "
      "'5', '30', '1', 'A-02', '00008501#', '假', '8551', ''), "
      "(8603, 'PJ-0103', 'EB-35', '室外机电控板', 'KFR-35W/BP3', '', '块', 'B', 'KFR-35GW', '6个月', '210', "
      "'380', '420', '1', '6', '1', 'A-03', '00008503#00008501#', '假', '8551', '带温度传感器'), "
      "(8604, 'PJ-0104', '', '空调铜管', 'φ9.52', '15米/卷', '卷', '', '', '', '138', '', '180', '3', '20', "
      "'2', 'B-11', '00008501#', '假', '', ''), "
      "(8605, 'PJ-0105', 'R32-10', 'R32冷媒', '10kg/瓶', '', '瓶', '', '', '', '260', '320', '350', '2', "
      "'8', "
      "'2', 'B-12', '00008501#00008506#', '假', '', '')",
      "insert into ygsj (ID, BH, MC, XS, YWY) values (8651, 'Y8651', '赵师傅', '假', '真')",
      "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID, XS, DH, KFDZ) values "
      "(8661, '0101', '城东分仓', '0', '0', '-1', '假', '0571-86001234', '江干区机场路18号'), "
      "(8662, '0102', '旧件回收仓', '0', '1', '-1', '假', '', '江干区机场路18号'), "
      "(8663, '0103', '赵师傅随车库', '1', '0', '8651', '假', '13905710001', '')",
  });
}

}  // namespace

// Takes three pictures, and none if the seed rows could not be stored.
void RunGoodsCatalogTour(const QString& dir) {
  if (!StoreTourCatalog()) return;
  auto* list = new GoodsListWindow();
  list->resize(1180, 560);
  list->Show();
  for (int i = 0; i < list->tree().ItemCount(); ++i)
    if (list->tree().Value(i).toLongLong() == 8501) {
      // Category 8501 is the parent of 8502 and 8503, so opening it puts both sub-categories in
      // the picture.
      list->tree().SetExpanded(i, true);
      list->tree().SetCurrent(i);
    }
  Settle(100);
  Shoot(*list, dir, QStringLiteral("goods-list.png"));

  // The parameters are set before the editor is made; 8601 is the compressor, the seeded part with
  // the most columns filled.
  SetWindowParam(kPartEditIdParam, "8601");
  SetWindowParam(kNewPartCategoryParam, "-1");
  auto* editor = new PartEditWindow();
  editor->Show(list);
  Settle(100);
  Shoot(*editor, dir, QStringLiteral("part-editor.png"));
  // The editor was shown with the list as its argument, so it goes first and the list after it.
  editor->Destroy();
  list->Destroy();

  auto* warehouses = new WarehouseListWindow();
  warehouses->Show();
  // Both boxes are put on their first entry before Search runs, so that the shot lists all kinds.
  // The seeded warehouses differ in just these columns: SX1/SX2 are 0/0, 0/1 and 1/0.
  warehouses->Find<QComboBox>(QStringLiteral("组合框属性1"))->setCurrentIndex(0);
  warehouses->Find<QComboBox>(QStringLiteral("组合框属性2"))->setCurrentIndex(0);
  warehouses->Search();
  Settle(100);
  Shoot(*warehouses, dir, QStringLiteral("warehouses.png"));
  warehouses->Destroy();
}

}  // namespace vz
