// The finance statements: a dealer's statement of account for December with its balance carried in
// from November, December's repair orders with what they billed and collected in and out of warranty,
// and December's daily income and expense per category.
#include <QComboBox>
#include <QDate>

#include "apps/screenshots/tour.h"
#include "client/finance/daily_income_expense_window.h"
#include "client/finance/partner_statement_window.h"
#include "client/finance/repair_receipt_statement_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// For partner 9761, order 9771 of 1500 with 1000 received in November leaves 500 to carry into
// December. Order 9774 is the odd one: its DWID is 9762, and it is tied to 9761 only through
// JSDWID. For the daily window, the KID 7 lines add up to 320 + 145.5 + 600 = 1065.5 and the KID
// 21 lines to 4500 + 612.8 + 880 + 460 + 199 = 6651.8. Category 9795 has lines on two days, 880
// and 460.
bool StoreStatementTourRows() {
  // The order of the statements matters. The update fills in columns of orders 9773 and 9774, so
  // it must follow their insert. It cuts the time off RQ, turning '2024-12-09 14:10' into
  // '2024-12-09', and copies HJJE into YHHJ and YHJS. Of the orders added after it, 9781 has an
  // amount only in CJHJ, 9782 and 9784 only in YHHJ, and 9783 in both. Order 9783 is also the one
  // where YHHJ and YHJS differ, 95 against 60, and the one without a SHRQ.
  return RunTourSql({
      "insert into khsj (ID, BH, MC, KFBZ, XS, GDDH) values (9761, 'KH076', '杭州美家电器商行', '真', '假', "
      "'0571-88216630'), (9762, 'CJ012', '格林电器售后服务中心', '', '假', '400-8208899')",
      "insert into wxsj (ID, KID, BH, DWID, JSDWID, KHXM, RQ, HJJE, YHJE, SH, SHYG, SHRQ, MDID, BZ) values "
      "(9771, '3', 'XS241118-000004', '9761', '', '杭州美家电器商行', '2024-11-18 10:20', 1500, '', '3', "
      "'admin', '2024-11-18', '1', '空调配件一批'), "
      "(9772, '3', 'XS241203-000002', '9761', '', '杭州美家电器商行', '2024-12-03 09:45', 2380, '80', '3', "
      "'admin', '2024-12-03', '1', '冰箱压缩机 4 台'), "
      "(9773, '1', 'WX241209-000015', '9761', '', '杭州美家电器商行', '2024-12-09 14:10', 480, '', '3', "
      "'admin', '2024-12-10', '1', '展示机维修'), "
      "(9774, '1', 'WX241212-000007', '9762', '9761', '格林电器售后服务中心', '2024-12-12 08:30', 260, '', "
      "'3', 'admin', '2024-12-12', '1', '代结保外维修'), "
      "(9775, '3', 'XS241220-000011', '9761', '', '杭州美家电器商行', '2024-12-20 16:05', 860, '', '3', "
      "'admin', '2024-12-20', '1', '洗衣机排水泵')",
      "insert into sfkmx (DWID, DJID, RQ, JE, KID, TYPE) values (9761, 9771, '2024-11-18', '1000', '3', '进'), "
      "(9761, 9772, '2024-12-03', '1200', '3', '进'), (9761, 9772, '2024-12-15', '1000', '3', '进'), "
      "(9761, 9773, '2024-12-10', '480', '1', '进')",
      "update wxsj set WGRQ=left(RQ,10), DJLX='维修', CJHJ='', YHHJ=HJJE, YHJS=HJJE where ID in (9773, 9774)",
      "insert into wxsj (ID, KID, BH, DJLX, KHXM, RQ, WGRQ, SH, SHRQ, MDID, CJHJ, BCJS, YHHJ, YHJS, BZ) values "
      "(9781, '1', 'WX241202-000003', '维修', '王建平', '2024-12-02 09:10', '2024-12-04', '3', '2024-12-05', '1', "
      "'180', 180, '', '', '海尔冰箱保内换温控器'), "
      "(9782, '1', 'WX241205-000009', '安装', '陈晓燕', '2024-12-05 13:40', '2024-12-06', '3', '2024-12-07', '1', "
      "'', 0, '350', '350', '美的空调移机'), "
      "(9783, '1', 'WX241211-000021', '维修', '赵立新', '2024-12-11 10:00', '2024-12-13', '1', '', '1', '240', "
      "0, '95', '60', '格力空调保内加氟，外机支架自费'), "
      "(9784, '1', 'WX241218-000006', '安装', '刘芳', '2024-12-18 15:30', '2024-12-19', '3', '2024-12-20', '1', "
      "'', 0, '520', '520', '热水器安装含材料')",
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (9791, '废旧配件回收', '6051801', 9791, 219, '贷方', "
      "'假'), (9792, '上门服务费', '6051802', 9792, 219, '贷方', '假'), (9793, '门店房租', '6402801', 9793, 230, "
      "'借方', '假'), (9794, '水电费', '6402802', 9794, 230, '借方', '假'), (9795, '车辆油费', '6402803', 9795, 230, "
      "'借方', '假'), (9796, '通讯费', '6402804', 9796, 230, '借方', '假')",
      "insert into djfygl (DJID, ZHID, KID, RQ, JE, MDID) values ('9771', '9791', '7', '2024-12-06', '320', '1'), "
      "('9772', '9791', '7', '2024-12-21', '145.5', '1'), ('9773', '9792', '7', '2024-12-12', '600', '1'), "
      "('9774', '9793', '21', '2024-12-01', '4500', '1'), ('9775', '9794', '21', '2024-12-10', '612.8', '1'), "
      "('9776', '9795', '21', '2024-12-16', '880', '1'), ('9777', '9795', '21', '2024-12-28', '460', '1'), "
      "('9778', '9796', '21', '2024-12-25', '199', '1')",
  });
}

// Works for all three windows of this tour because they name their two date boxes alike. It only
// sets the dates, so the caller still has to start the calculation afterwards.
void SetDecember(ui::Window& window) {
  window.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 12, 1));
  window.Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 12, 31));
}

}  // namespace

void RunFinanceStatementsTour(const QString& dir) {
  // Without the sample rows the statements would have nothing to show, so a failure skips all
  // three pictures.
  if (!StoreStatementTourRows()) return;

  auto* statement = new PartnerStatementWindow();
  statement->resize(1400, 600);
  statement->Show();
  SetDecember(*statement);
  auto* partner = statement->Find<QComboBox>(QStringLiteral("组合框单位"));
  // The partner is added by hand with its id as the item's data, so the choice does not depend on
  // the entries the window loaded. The type is spelled out as qlonglong to give the id a fixed
  // form in the QVariant.
  partner->addItem(QStringLiteral("杭州美家电器商行"), QVariant::fromValue<qlonglong>(9761));
  // The added item is the last one, which makes this index right whether the list was empty or
  // filled before.
  partner->setCurrentIndex(partner->count() - 1);
  // Tally comes after the dates and the partner, as it has to work with both.
  statement->Tally();
  Shoot(*statement, dir, QStringLiteral("partner-statement.png"));
  statement->Destroy();

  auto* receipts = new RepairReceiptStatementWindow();
  receipts->resize(1320, 600);
  receipts->Show();
  SetDecember(*receipts);
  // The store is chosen by position, so this takes whatever entry the window puts first. It is set
  // before the tally for the same reason as the dates.
  receipts->Find<QComboBox>(QStringLiteral("组合框门店"))->setCurrentIndex(0);
  receipts->Tally();
  Shoot(*receipts, dir, QStringLiteral("repair-receipts.png"));
  receipts->Destroy();

  auto* daily = new DailyIncomeExpenseWindow();
  daily->Show();
  SetDecember(*daily);
  // The store box has another name in this window than in the one before, so the lookup cannot be
  // shared the way SetDecember shares the dates.
  daily->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
  daily->Query();
  Shoot(*daily, dir, QStringLiteral("daily-income-expense.png"));
  daily->Destroy();
}

}  // namespace vz
