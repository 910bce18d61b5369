// The finance summaries: November 2024's business summary over two stores, the daily income behind
// its figure, the cash summary of a fortnight and the money lines of one of its days.
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTabWidget>

#include "apps/screenshots/tour.h"
#include "client/finance/account_detail_window.h"
#include "client/finance/business_summary_window.h"
#include "client/finance/cash_detail_report_window.h"
#include "client/finance/cash_summary_report_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

// Documents and money lines differ on purpose. Order 9641 of 380 is received in two parts, 200 and
// 180, on different days. Order 9642 of 1260 has received 1000, so 260 stays open, and voucher
// 9647 of -318.6 has paid -200. Document 9648 has no money line at all. Outgoing amounts of KID 21
// are stored as negative numbers.
bool StoreSummaryTourDocuments() {
  // The November money lines come to 200 + 180 + 560 + 150 - 200 = 890 on account 284 and to 1000
  // + 86.5 - 2400 = -1313.5 on account 9621. The last row gives 9621 another 52000 dated in
  // January, ahead of the reported period, which makes 50686.5 in all. In wxmx, CBDJ times SL
  // gives 85 + 25 = 110 for order 9641, 120 for 9642 and 410 for 9643.
  return RunTourSql({
      "insert into mdxx (ID, BH, MC, XS) values (9601, 'MD9601', '文三路店', '假'), (9602, 'MD9602', "
      "'城西店', "
      "'假')",
      "insert into ygsj (ID, BH, MC, YWY, XS) values (9611, 'Y9611', '王会计', '真', '假'), (9612, 'Y9612', "
      "'陈师傅', '真', '假')",
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (9621, '农业银行文三支行', '1002091', 9621, "
      "2, "
      "'借方', '假')",
      "insert into khsj (ID, BH, MC, XS, LBBM, YE, KFBZ) values (9631, 'KH9631', '杭州美家物业', '假', '', "
      "0, "
      "'真'), (9632, 'KH9632', '张海燕', '假', '', 0, '真')",
      "insert into wxsj (ID, KID, BH, RQ, SHRQ, MDID, DWID, KHXM, HJJE, QTF, CJHJ, ZHID, YGID, BZ) values "
      "(9641, '1', 'WX241104-000012', '2024-11-04 09:40', '2024-11-04', '9601', '9632', '张海燕', 380, 30, "
      "'0', "
      "'284', 9612, '滚筒洗衣机换轴承'), "
      "(9642, '1', 'WX241109-000031', '2024-11-09 14:10', '2024-11-09', '9602', '9631', '杭州美家物业', "
      "1260, 80, "
      "'0', '9621', 9612, '物业中央空调清洗'), "
      "(9643, '3', 'XS241112-000004', '2024-11-12 10:05', '2024-11-12', '9601', '9632', '张海燕', 560, 0, "
      "'0', "
      "'284', 9611, '燃气灶一台'), "
      "(9644, '7', 'SR241105-000002', '2024-11-05 16:20', '2024-11-05', '9601', '9631', '杭州美家物业', 150, "
      "0, "
      "'0', '284', 9611, '旧机回收款'), "
      "(9645, '7', 'SR241118-000005', '2024-11-18 11:00', '2024-11-18', '9602', '0', '', 86.5, 0, '0', "
      "'9621', "
      "9611, '废旧配件变卖'), "
      "(9646, '21', 'ZC241110-000003', '2024-11-10 08:30', '2024-11-10', '9601', '0', '', -2400, 0, '0', "
      "'9621', "
      "9611, '十一月门店房租'), "
      "(9647, '21', 'ZC241115-000007', '2024-11-15 17:45', '2024-11-15', '9602', '0', '', -318.6, 0, '0', "
      "'284', "
      "9611, '水电费'), "
      "(9648, '39', 'GZ202410', '2024-11-08', '2024-11-08', '9601', '0', '', 6800, 0, '0', '9621', 9611, "
      "'十月工资')",
      "insert into wxmx (DJID, CBDJ, SL) values (9641, 85, 1), (9641, 12.5, 2), (9642, 40, 3), (9643, 410, "
      "1)",
      "insert into ts (KID, RQ, CHHJ, MDID) values ('35', '2024-11-07', 50, '9601'), ('36', '2024-11-20', "
      "30, "
      "'9602')",
      "insert into sfkmx (DJID, DWID, ZHID, RQ, JE, MDID, KID) values "
      "(9641, 9632, 284, '2024-11-04', '200', '9601', '1'), (9641, 9632, 284, '2024-11-06', '180', '9601', "
      "'1'), "
      "(9642, 9631, 9621, '2024-11-12', '1000', '9602', '1'), (9643, 9632, 284, '2024-11-12', '560', '9601', "
      "'3'), "
      "(9644, 9631, 284, '2024-11-05', '150', '9601', '7'), (9645, 0, 9621, '2024-11-18', '86.5', '9602', "
      "'7'), "
      "(9646, 0, 9621, '2024-11-10', '-2400', '9601', '21'), (9647, 0, 284, '2024-11-15', '-200', '9602', "
      "'21'), "
      "(0, 0, 9621, '2024-01-01', '52000', '9601', '25')",
  });
}

}  // namespace

void RunFinanceSummariesTour(const QString& dir) {
  // All four windows below report on these documents, so nothing is opened when they could not be
  // stored.
  if (!StoreSummaryTourDocuments()) return;

  auto* summary = new BusinessSummaryWindow();
  summary->Show();
  // Pages count from 0, so this brings the second one to the front before the picture is taken.
  summary->Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  // Year and month are typed as text into two separate boxes. Both have to be there before
  // Refresh, together with the store.
  summary->Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("2024"));
  summary->Find<QLineEdit>(QStringLiteral("编辑框2"))->setText(QStringLiteral("11"));
  summary->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
  summary->Refresh();
  Shoot(*summary, dir, QStringLiteral("business-summary.png"));
  summary->Destroy();

  // The four parameters are the whole input of the detail window. They are set before it is made,
  // and no refresh is called on it afterwards.
  SetWindowParam(kAccountDetailSubjectParam, "6001001");
  SetWindowParam(kAccountDetailFromParam, "2024-11-01");
  // The end carries a time because documents such as 9641 are stored with one. A bare '2024-11-30'
  // compares lower than any time on that day.
  SetWindowParam(kAccountDetailToParam, "2024-11-30 23:59");
  SetWindowParam(kAccountDetailStoreParam, "-1");
  auto* detail = new AccountDetailWindow();
  detail->Show();
  Shoot(*detail, dir, QStringLiteral("account-detail.png"));
  detail->Destroy();

  auto* cash = new CashSummaryReportWindow();
  cash->Show();
  // The range covers every November money line of the samples, the last being of the 18th. It
  // leaves the January row before its start.
  cash->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 11, 1));
  cash->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 11, 20));
  cash->Refresh();
  Shoot(*cash, dir, QStringLiteral("cash-summary.png"));
  cash->Destroy();

  // The same twenty days as in the cash summary, so the two pictures can be compared. Here they
  // arrive as parameters and not through date boxes. The money lines are stored without a time, so
  // a plain end date matches their form.
  SetWindowParam(kCashDetailFromParam, "2024-11-01");
  SetWindowParam(kCashDetailToParam, "2024-11-20");
  SetWindowParam(kCashDetailAccountParam, "0");
  auto* lines = new CashDetailReportWindow();
  lines->Show();
  // The store is not among the parameters. It is chosen once the window is up, and Refresh then
  // reads the lines again with it.
  lines->Find<QComboBox>(QStringLiteral("组合框门店"))->setCurrentIndex(0);
  lines->Refresh();
  Shoot(*lines, dir, QStringLiteral("cash-detail.png"));
  lines->Destroy();
}

}  // namespace vz
