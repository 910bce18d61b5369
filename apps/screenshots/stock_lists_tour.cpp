// The book stock with the cost price chosen and the page totals, the stock ledger of one part over a
// month, and the opening balances of the parts.
#include "apps/screenshots/tour.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/stock/date_range_dialog.h"
#include "client/stock/opening_balance_window.h"
#include "client/stock/stock_ledger_window.h"
#include "client/stock/stock_list_window.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// Two company warehouses, an old-part store, a staff warehouse, five parts with stock and a month of
// their movements.
bool StoreTourStock() {
  // The rows are tied together by fixed IDs: pjkc and wxmx name a part by PJID (7641 to 7645) and
  // a warehouse by KFID (7601 to 7604), so an ID changed in one statement must change in the
  // others. The movements also add up to the stock: part 7641 in warehouse 7601 has 10 - 2 - 1 - 1
  // = 6 and in 7602 has 3 - 1 = 2, the Qty values in pjkc.
  const char* const statements[] = {
      "insert into kfsj (ID, BH, MC, SX1, SX2) values (7601, 'KF11', '城东总仓', '0', '0'), "
      "(7602, 'KF12', '城西分仓', '0', '0'), (7603, 'KF13', '旧件仓', '0', '1')",
      "insert into kfsj (ID, BH, MC, SX1, SX2, SXYGID) values (7604, 'KF14', '李师傅库', '1', '0', '1')",
      "insert into dqpp (ID, BH, MC) values (7611, 'PP11', '格力'), (7612, 'PP12', '美的'), (7613, 'PP13', "
      "'海尔')",
      "insert into khsj (ID, BH, MC) values (7621, 'GYS21', '杭州冷暖配件有限公司'), (7622, 'KH22', "
      "'张先生')",
      "insert into klb (ID, MC, KMC, XS, XT) values (7631, '进货单', 'tjhd', '真', '1'), "
      "(7632, '销售单', 'txsd', '真', '1'), (7633, '领料单', 'tlld', '真', '1')",
      "insert into pjsj (ID, BH, PJCB, MC, XH, GG, JLDW, PPID, PJFL, JHJ, XSJ, WXJ, HW) values "
      "(7641, 'PJ-1001', 'GL-1001', '变频压缩机', 'ASN98D22UFZ', '1.5匹', '台', '7611', '1', 620, 880, 950, "
      "'A-01'), "
      "(7642, 'PJ-1002', 'MD-2002', '四通阀', 'SHF-7H', '', '个', '7612', '1', 45, 80, 95, 'A-02'), "
      "(7643, 'PJ-1003', 'HE-3003', '空调铜管', 'φ9.52', '15米/卷', '卷', '7613', '1', 138, 190, 210, "
      "'B-01'), "
      "(7644, 'PJ-1004', 'GL-4004', '室外风机电机', 'YDK35-6', '35W', '台', '7611', '1', 160, 230, 260, "
      "'B-03'), "
      "(7645, 'PJ-1005', 'MD-5005', '遥控器', 'RN02A', '', '个', '7612', '2', 18, 35, 40, 'C-02')",
      "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('7641', '7601', 6, 0, 618.5), "
      "('7641', '7602', 2, 0, 625), ('7641', '7603', 0, 3, 0), ('7642', '7601', 24, 0, 44.8), "
      "('7643', '7601', 9, 0, 136), ('7643', '7602', 3, 0, 140), ('7644', '7601', 0, 0, 158), "
      "('7644', '7603', 0, 2, 0), ('7645', '7601', 40, 0, 17.5), ('7645', '7604', 3, 0, 17.5)",
      "insert into wxmx (PJID, KFID, RQ, SL, KID, DJID, DWID, SM) values "
      "('7641', '7601', '2024-05-02', 10, '7631', '7651', '7621', '月初备货'), "
      "('7641', '7601', '2024-05-06', -2, '7632', '7652', '7622', '整机维修换件'), "
      "('7641', '7602', '2024-05-09', 3, '7631', '7653', '7621', ''), "
      "('7641', '7601', '2024-05-15', -1, '7633', '7654', '', '李师傅领用'), "
      "('7641', '7602', '2024-05-21', -1, '7632', '7655', '7622', ''), "
      "('7641', '7601', '2024-05-28', -1, '7632', '7656', '7622', '保外收费')",
  };
  // The two iterators select the vector's range constructor, which makes one std::string per
  // literal, so a statement added to the array needs no count here.
  return RunTourSql({std::begin(statements), std::end(statements)});
}

}  // namespace

void RunStockListsTour(const QString& dir) {
  // RunTourSql has already reported the failure; going on would only picture windows without their
  // rows.
  if (!StoreTourStock()) return;
  // The price choice reaches the window through this file, so it is written before the window is
  // constructed. The result is dropped, so a failed write does not end the tour.
  const IniFile sys_ini(Session().sys_ini_path().string());
  (void)sys_ini.Write("库存显示", "价格", "Price");
  // Each window is made with new and ended by its own Destroy(), with no delete here; the pointer
  // is not used after that call.
  auto* book = new BookStockWindow();
  book->Show();
  Settle(100);
  Shoot(*book, dir, QStringLiteral("book-stock.png"));
  book->Destroy();

  // The parameters are set before the window is constructed, because nothing is passed to it
  // directly. The end carries 23:59 so that the whole of 31 May counts; the six movements run from
  // 2 to 28 May.
  SetWindowParam(kLedgerPartParam, "7641");
  SetWindowParam(kLedgerWarehouseParam, "");
  SetWindowParam(kLedgerStockKindParam, "0");
  SetWindowParam(kDateRangeStartParam, "2024-05-01");
  SetWindowParam(kDateRangeEndParam, "2024-05-31 23:59");
  auto* ledger = new StockLedgerWindow();
  ledger->resize(1000, 360);
  ledger->Show();
  Settle(100);
  Shoot(*ledger, dir, QStringLiteral("stock-ledger.png"));
  ledger->Destroy();

  // An opening balance saved for one part shows on the list beside the parts without one.
  (void)RunTourSql(
      {"insert into qc (PJID, KFID, SL, JE, DJ, RQ) values ('7642', '7601', 24, 0, 44.8, '2024-05-01')"});
  // Constructed after the insert, so that the new row is there to be listed. If that insert fails,
  // the run counts a failure but the picture is still taken.
  auto* openings = new OpeningBalanceWindow();
  openings->Show();
  Settle(100);
  Shoot(*openings, dir, QStringLiteral("opening-balances.png"));
  openings->Destroy();
}

}  // namespace vz
