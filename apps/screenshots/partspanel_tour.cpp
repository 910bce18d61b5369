// The repair list with the parts panel of the order in its cursor row, a line's step menu, and the
// step confirmation "货品物料过程确义" for a purchase and for a note.
#include <QDateTime>

#include <cstdio>
#include <string>

#include "apps/screenshots/tour.h"
#include "client/data/data_client.h"
#include "client/shell/desk_session.h"
#include "client/stock/goods_process_window.h"
#include "client/workorders/order_list_controller.h"
#include "client/workorders/order_parts_panel.h"
#include "client/workorders/service_order_list_window.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {

namespace {

bool StorePartsTourData() {
  const std::string now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
  const std::string statements[] = {
      "insert into wxsj (ID, KID, BH, ZH, KHXM, GDDH, DQPP, DQLB, BXGZ, WXYXM, HHZT, RQ, HJJE) values "
      "(97351, '1', 'WX20240702001', '0', '蒋女士', '13700005555', '美的', '冰箱', '不制冷', '王师傅', "
      "'在修', '" +
          now + "', 0)",
      "insert into pjsj (ID, BH, MC, PJCB, WXJ) values (97361, 'PT1', '压缩机', 'YSJ-110', '380'), "
      "(97362, 'PT2', '温控器', 'WKQ-2', '45'), (97363, 'PT3', '门封条', 'MFT-8', '60')",
      "insert into wxmx (ID, DJID, GDID, KID, PJID, XSL, DJ, JE, TDWID, S1, S2, SM, S5) values "
      "(97381, 97351, 97351, '1', 97361, -1, 380, -380, '4', '管理员', '" +
          now +
          "', '原厂件', '管理员'), "
          "(97382, 97351, 97351, '1', 97362, -1, 45, -45, '2', '管理员', '" +
          now + "', '', ''), (97383, 97351, 97351, '1', 97363, -2, 60, -120, '1', '管理员', '" + now +
          "', '', '')",
      "insert into kfsj (ID, BH, MC, SX1, SX2, XS) values (97371, 'PK1', '总仓', '0', '0', '假')",
  };
  if (!RunTourSql({std::begin(statements), std::end(statements)})) return false;
  return true;
}

}  // namespace

void RunPartsPanelTour(const QString& dir) {
  if (!StorePartsTourData()) return;
  (void)IniFile(Session().sys_ini_path().string()).Write("维修检测", "配件高度", "150");
  // Constructed only after the panel height has been written to the ini file, so the window can
  // pick it up.
  auto* window = new RepairListWindow();
  window->resize(1280, 640);
  window->Show();
  Settle(100);
  ui::Grid& orders = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // Row 0 is skipped, and the order's ID is looked for in the last column, wherever that falls in
  // the current column set. Making that row current is what brings up the parts panel for order
  // 97351.
  for (int row = 1; row < orders.RowCount(); ++row) {
    if (orders.Text(row, orders.ColumnCount() - 1) == QStringLiteral("97351")) orders.SetCurrentCell(row, 1);
  }
  Settle(100);
  Shoot(*window, dir, QStringLiteral("repair-list-parts-panel.png"));

  ui::Grid& parts = *window->Find<ui::Grid>(QStringLiteral("高级表格配件"));
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  // ShowPartLineMenu takes no row, so the cursor has to stand on the first line's action cell
  // before it is called.
  parts.SetCurrentCell(1, kPartsGridActionColumn);
  window->Controller().ShowPartLineMenu();
  // Moved after the menu is shown, so this position is the one in the picture. The balloon is
  // placed in screen coordinates, hence mapToGlobal: 900 pixels right of the parts grid's left
  // edge and 100 above its top.
  balloon->move(parts.mapToGlobal(QPoint(900, -100)));
  Settle(100);
  ShootStack(*window, {balloon}, dir, QStringLiteral("repair-list-part-line-menu.png"));
  balloon->Hide();

  // The handler is registered first because ConfirmGoodsProcess runs the dialog modally and
  // returns only once it is closed; the handler therefore has to call Close. Capturing dir by
  // reference is fine, since the dialog runs within this function.
  TourDialogs().ModalWindow(QStringLiteral("货品物料过程确义"), [&dir](ui::Window& dialog) {
    Settle(50);
    Shoot(dialog, dir, QStringLiteral("goods-process-purchase.png"));
    dialog.Close();
  });
  (void)ConfirmGoodsProcess("{\"KID\":\"2\",\"WXID\":\"97351\"}", "97351");
  TourDialogs().ModalWindow(QStringLiteral("货品物料过程确义"), [&dir](ui::Window& dialog) {
    Settle(50);
    Shoot(dialog, dir, QStringLiteral("goods-process-note.png"));
    dialog.Close();
  });
  (void)ConfirmGoodsProcess("{\"KID\":\"备注\",\"WXID\":\"97351\",\"WXMXID\":\"97381\"}", "97351");
  window->Destroy();
}

}  // namespace vz
