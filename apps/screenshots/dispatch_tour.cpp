// Dispatch and intake: orders awaiting repair ticked for a store, a store's orders awaiting acceptance,
// the newest WeChat report, an order's contact cards and a card with a weekly reminder.

#include <string>

#include "apps/screenshots/tour.h"
#include "client/service/accept_orders_window.h"
#include "client/service/contact_card_list_window.h"
#include "client/service/contact_card_window.h"
#include "client/service/dispatch_window.h"
#include "client/service/wechat_intake_window.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/service_order_params.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// Six orders are stored in two groups by PDBMID. Orders 9721 to 9724 leave it empty and are there
// for the dispatch window. Orders 9725 and 9726 carry 9711, the store that ShootAcceptance puts
// into the session. Both khlx rows point to order 9721 through DJID and to staff 9731 through
// YGID, so changing one of these ids means changing its counterparts here and in
// ShootContactCards.
bool StoreDispatchSamples() {
  return RunTourSql({
      "insert into mdxx (ID, MC, XS) values (9711, '城东服务站', ''), (9712, '河西服务站', ''), "
      "(9713, '南湖服务站', '')",
      "insert into wxsj (ID, KID, BH, KHXM, GDDH, YDDH, LXDZ, XXLY, BX, DQPP, HHZT, SH, PDBMID, JDYID) "
      "values "
      "(9721, '1', 'WX20261214001', '赵先生', '13900001111', '', '城东路18号', '电话', '保内', '格力', "
      "'待修', '0', '', ''),"
      "(9722, '1', 'WX20261214002', '钱女士', '13900002222', '', '河西街5号', '微信', '过保', '美的', "
      "'待修', '0', '', ''),"
      "(9723, '1', 'WX20261214003', '孙先生', '13900003333', '', '南湖小区3栋', '上门', '保内', '海尔', "
      "'待修', '0', '', ''),"
      "(9724, '1', 'WX20261214004', '李女士', '13900004444', '', '北苑路22号', '电话', '保内', '西门子', "
      "'待修', '0', '', ''),"
      "(9725, '1', 'WX20261214005', '周先生', '13900005555', '', '城东路36号', '电话', '保内', '格力 "
      "KFR-35GW', '待修', '0', '9711', ''),"
      "(9726, '1', 'WX20261214006', '吴女士', '13900006666', '', '东风路8号', '微信', '过保', '美的 "
      "F60-21WB1', '待修', '0', '9711', '')",
      "insert into tctx (KID, NR, RQ) values ('微信报单', "
      "'\"KHXM\":\"郑先生\",\"GDDH\":\"13900007777\",\"YDDH\":\"\","
      "\"LXDZ\":\"西湖路66号\",\"BX\":\"保内\",\"DJLX\":\"上门维修\",\"DQLB\":\"空调\",\"DQPP\":\"格力\","
      "\"DQXH\":\"KFR-26GW\"', "
      "'2026-12-14 09:30')",
      "insert into ygsj (ID, MC, YWY, XS) values (9731, '陈师傅', '真', '')",
      "insert into jcxx (MC, LBBM) values ('电话回访', '3070'), ('上门通知', '3070')",
      "insert into khlx (ID, DJID, TZRQ, TZNR, HFRQ, HFNR, YGID, LB, ZDYG, TXSZ) values "
      "(9741, '9721', '2026-12-10 09:00', '通知客户配件已到，约定上门时间', '2026-12-10 10:15', "
      "'客户同意周五上午', '9731', '电话回访', '系统管理员', ''),"
      "(9742, '9721', '2026-12-12 14:30', '提醒客户保持电话畅通', '0000-00-00 00:00', '', '9731', "
      "'上门通知', '系统管理员', "
      "'按周{星期五}按周{星期三}时间{09:00}')",
  });
}

void ShootDispatch(const QString& dir) {
  auto* window = new DispatchWindow();
  window->resize(900, 420);
  window->Show();
  window->Search();
  ui::TreeView& stores = *window->Find<ui::TreeView>(QStringLiteral("树型框1"));
  // The store is looked up by its text because its place in the tree depends on what else is
  // stored. When nothing matches, the selection stays as it was.
  for (int i = 0; i < stores.ItemCount(); ++i)
    if (stores.Text(i) == QStringLiteral("河西服务站")) stores.SetCurrent(i);
  ui::Grid& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // Row 0 is passed over and at most two rows are ticked. With a RowCount of 2 only row 1 is
  // ticked, and with 1 the loop does nothing.
  for (int row = 1; row < grid.RowCount() && row <= 2; ++row) grid.SetChecked(row, 0, true);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("dispatch.png"));
  window->Destroy();
}

void ShootAcceptance(const QString& dir) {
  // The session is shared by the windows of the program, so its own store is kept as a copy and
  // put back at the end. An early return added in between would have to restore it too.
  const std::string own_store = Session().store_id;
  // Set before the window is made, so that it opens for store 9711, which holds orders 9725 and
  // 9726.
  Session().store_id = "9711";
  auto* window = new AcceptOrdersWindow();
  window->Show();
  ui::Grid& grid = *window->Find<ui::Grid>(QStringLiteral("高级表格1"));
  if (grid.RowCount() > 1) grid.SetChecked(1, 0, true);
  Settle(100);
  Shoot(*window, dir, QStringLiteral("accept-orders.png"));
  window->Destroy();
  // Put back only after the window has been destroyed, so the window never sees two different
  // stores.
  Session().store_id = own_store;
}

void ShootWeChat(const QString& dir) {
  auto* window = new WeChatIntakeWindow();
  window->Show();
  Settle(100);
  Shoot(*window, dir, QStringLiteral("wechat-intake.png"));
  window->Destroy();
}

void ShootContactCards(const QString& dir) {
  // The window takes no arguments, so the order is handed over as a window parameter and has to be
  // in place before the window is made.
  SetWindowParam(kContactCardOrderParam, "9721");
  auto* list = new ContactCardListWindow();
  list->Show();
  Settle(100);
  Shoot(*list, dir, QStringLiteral("contact-cards.png"));
  list->Destroy();

  // Card 9742 is the one of the two with a reminder pattern in TXSZ and without a reply in HFNR.
  // Card 9741 has it the other way round.
  SetWindowParam(kContactCardIdParam, "9742");
  auto* card = new ContactCardWindow();
  card->Show();
  Settle(100);
  Shoot(*card, dir, QStringLiteral("contact-card-edit.png"));
  card->Destroy();
}

}  // namespace

void RunDispatchTour(const QString& dir) {
  // Every picture below draws on the sample rows, so a failed insert ends the tour before a window
  // opens.
  if (!StoreDispatchSamples()) return;
  ShootDispatch(dir);
  ShootAcceptance(dir);
  ShootWeChat(dir);
  ShootContactCards(dir);
}

}  // namespace vz
