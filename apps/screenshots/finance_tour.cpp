// The finance windows: the chart of accounts with a branch open, the money accounts with their
// balances filled in, the expense categories, the logistics posting of a work order, an audited expense
// voucher, an account transfer, a receipt spread over a customer's open repair orders and the
// receivables with the customer's statement, and an audited manufacturer settlement.
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QLineEdit>

#include "apps/screenshots/tour.h"
#include "client/finance/chart_of_accounts_window.h"
#include "client/finance/income_expense_category_window.h"
#include "client/finance/income_expense_voucher_window.h"
#include "client/finance/logistics_cost_posting_window.h"
#include "client/finance/manufacturer_settlement_window.h"
#include "client/finance/money_accounts_window.h"
#include "client/finance/receipt_payment_voucher_window.h"
#include "client/finance/receivables_payables_window.h"
#include "client/finance/transfer_voucher_window.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/ui_testing.h"
#include "platform/ui/tree_view.h"

namespace vz {

// The partner, repair receipts and daily income and expense statements (finance_statements_tour.cpp).
void RunFinanceStatementsTour(const QString& dir);
// The business summary, the account detail and the two cash reports (finance_summaries_tour.cpp).
void RunFinanceSummariesTour(const QString& dir);

namespace {

// The money lines give the balances to be shown: 3860.5 - 420 = 3440.5 for account 284, 125600 -
// 38200 = 87400 for 8601, 46250.8 for 8602 and 800 for 8603. Category 8614 hangs below 8613 and
// adds a further level to the tree. Partners 8621 and 8622 meet in order 8651, which the logistics
// posting opens. Later steps use these accounts and partners again, so these rows must be stored
// first.
bool StoreTourAccounts() {
  return RunTourSql({
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS, BZ) values "
      "(8601, '工商银行城西支行', '1002001', 8601, 2, '借方', '假', '基本户'), "
      "(8602, '建设银行文三路支行', '1002002', 8602, 2, '借方', '假', '一般户'), "
      "(8603, '前台备用金', '1001002', 8603, 1, '借方', '假', ''), "
      "(8611, '办公房租', '6402002', 8611, 230, '借方', '假', '按季支付'), "
      "(8612, '水电费', '6402003', 8612, 230, '借方', '假', ''), "
      "(8613, '车辆油费', '6402004', 8613, 230, '借方', '假', '外勤车辆'), "
      "(8614, '市内交通', '6402004001', 8614, 8613, '借方', '假', ''), "
      "(8615, '通讯费', '6402005', 8615, 230, '借方', '假', '')",
      "insert into sfkmx (ZHID, JE, MDID, TYPE) values (284, 3860.5, '1', '进'), (284, -420, '1', '出'), "
      "(8601, 125600, '1', '进'), (8601, -38200, '1', '出'), (8602, 46250.8, '1', '进'), (8603, 800, '1', "
      "'进')",
      "insert into khsj (ID, BH, MC, WLBZ, XS, GDDH) values (8621, 'WL001', '顺丰速运杭州分部', '真', '假', "
      "'95338'), (8622, 'KH001', '刘建国', '', '假', '13805716688')",
      "insert into wxsj (ID, KID, BH, DWID, BFHR, KHXM, RQ) values (8651, '1', 'WX240612031', '8622', "
      "'8621', "
      "'刘建国', '2024-06-12 09:20')",
  });
}

// An audited expense voucher of two categories, half settled in cash, and a transfer from the bank to
// two cash accounts.
bool StoreTourVouchers() {
  // In voucher 8661 the categories add up to 1200 + 60 = 1260. Of this, 1000 goes through account
  // 284 and the remaining 260 stands on 101, matching HJJE and BCJS in the header. The lines of
  // transfer 8671 cancel out: 3000 + 2000 - 5000 = 0. Keep these sums in step when an amount
  // changes. Staff 8631 is needed again by the receipt and the settlement.
  return RunTourSql({
      "insert into ygsj (ID, BH, MC, YWY, XS) values (8631, 'Y8631', '周会计', '真', '假')",
      "insert into wxsj (ID, KID, BH, RQ, DWID, KHXM, YGID, ZHID, JSFS, HJJE, BCJS, SH, SHYG, SHRQ, ZDYG, "
      "BZ) "
      "values (8661, '21', 'ZC241201-000001', '2024-12-01 09:30', '8622', '刘建国', '8631', '284', '', "
      "-1260, "
      "-1000, '3', 'admin', '2024-12-01', 'admin', '十二月门店房租及水电'), "
      "(8671, '38', 'ZZ241203-000001', '2024-12-03 16:05', '0', '', '8631', '8601', '', -5000, -5000, '3', "
      "'admin', '2024-12-03', 'admin', '补充门店备用金')",
      "insert into djfygl (DJID, ZHID, DWID, KID, JE, BZ) values ('8661', '8611', '8622', '21', 1200, "
      "'十二月房租'), ('8661', '8612', '8622', '21', 60, '十一月水电'), ('8661', '284', '8622', '21', -1000, "
      "''), "
      "('8661', '101', '8622', '21', 260, ''), ('8671', '8603', '0', '38', 3000, '前台备用金'), "
      "('8671', '284', '0', '38', 2000, '维修备用金'), ('8671', '8601', '0', '38', -5000, '')",
  });
}

// Three audited repair orders of the customer, one of them partly paid.
bool StoreTourOpenOrders() {
  // The orders come to 380 + 560 + 245 = 1185. The 200 received for 8682 leaves 985 open, the same
  // figure that is later written to the customer's YE. The payment refers to its order through
  // SFKDID.
  return RunTourSql({
      "insert into wxsj (ID, KID, BH, RQ, DWID, KHXM, HJJE, YHJE, SH, SHYG, SHRQ, BZ) values "
      "(8681, '3', 'WX241205-000003', '2024-12-05', '8622', '刘建国', 380, 0, '3', 'admin', '2024-12-05', "
      "'海尔冰箱不制冷'), "
      "(8682, '3', 'WX241208-000011', '2024-12-08', '8622', '刘建国', 560, 0, '3', 'admin', '2024-12-08', "
      "'美的空调移机'), "
      "(8683, '3', 'WX241211-000002', '2024-12-11', '8622', '刘建国', 245, 0, '3', 'admin', '2024-12-11', "
      "'洗衣机换排水泵')",
      "insert into sfkmx (SFKDID, DWID, KID, JE, XJE, TYPE) values (8682, 8622, 4, 200, 0, '进')",
  });
}

// A maker's two repaired orders settled and audited: inspection, other, material and service fees.
bool StoreTourSettlement() {
  // Both orders point to settlement 8691 through JSBH. The parts add up to its HJJE: 30 + 30 for
  // JCF, 10 for QTF, 50 + 80 for services and 120 for material, 320 in all. The material line is
  // stored with a quantity of -1 and therefore as -120. With BCJS at 200, 120 is left unsettled.
  return RunTourSql({
      "update klb set XS='真' where ID=8",
      "insert into khsj (ID, BH, MC, CJBZ, XS, GDDH) values (8623, 'CJ001', '海尔售后服务中心', '真', '假', "
      "'4006999999')",
      "insert into wxsj (ID, KID, BH, CPBH, DJLX, BXKH, DQPP, DQXH, JH1, KHXM, GDDH, LXDZ, WGRQ, JCF, JCFJSLX, "
      "QTF, JSBH, JSLB, JSDWID, SH, SHYG, HHZT) values "
      "(8692, '1', 'WX241203-000008', 'HE2412030551', '保内维修', 'K88213', '海尔', 'BCD-216SDN', '2209A1', "
      "'王秀英', '13957128810', '拱墅区湖墅南路 88 号', '2024-12-04', 30, '真', 10, '8691', '厂家结算', "
      "'8623', '3', 'admin', '已交付'), "
      "(8693, '1', 'WX241209-000015', 'HE2412090217', '保内安装', 'K90127', '海尔', 'KFR-35GW', '2311C7', "
      "'陈志强', '13805819921', '西湖区文三路 259 号', '2024-12-10', 30, '真', 0, '8691', '厂家结算', '8623', "
      "'3', 'admin', '已交付')",
      "insert into wxmx (DJID, PJID, SL, DJ, JE, ZT, SM) values ('8692', '0', -1, 120, -120, '厂家结算', '')",
      "insert into wxfwxm (DJID, FWID, FWJE, JSLX, BZ) values ('8692', '0', '50', '厂家结算', ''), "
      "('8693', '0', '80', '厂家结算', '')",
      "insert into wxsj (ID, KID, BH, RQ, DWID, KHXM, YGID, ZHID, HJJE, BCJS, YHJE, SH, SHYG, SHRQ, ZDYG, BZ) "
      "values (8691, '8', 'JS241220-000001', '2024-12-20 10:15', '8623', '海尔售后服务中心', '8631', '8601', "
      "320, 200, 0, '3', 'admin', '2024-12-20', 'admin', '十二月保内费用')",
  });
}

// The balances arrive while the event loop runs, so a plain sleep would block what it waits for.
// Each pass handles events for up to 20 ms. After 30 seconds the wait gives up without an error,
// and the picture then shows what has been filled in so far.
void AwaitBalances(MoneyAccountsWindow& window) {
  QDeadlineTimer guard(30000);
  while (window.BalancesFilling() && !guard.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

// The stages build on each other. When storing rows for one of them fails, the tour ends there and
// the pictures already taken remain. The statements tour returns nothing, so its failure does not
// stop the rest.
void RunFinanceTour(const QString& dir) {
  RunFinanceStatementsTour(dir);
  if (!StoreTourAccounts()) return;

  auto* chart = new ChartOfAccountsWindow();
  chart->Show();
  ui::TreeView& tree = *chart->Find<ui::TreeView>(QStringLiteral("树型框1"));
  for (int position = 0; position < tree.ItemCount(); ++position) {
    // The level is checked as well as the text, so that only a top node is taken and not a deeper
    // one of the same name.
    if (tree.Text(position) != QStringLiteral("银行存款") || tree.Level(position) != 0) continue;
    tree.SetCurrent(position);
    tree.SetExpanded(position, true);
    // Leaving at the first match also avoids walking on through a tree that has just been
    // expanded.
    break;
  }
  Shoot(*chart, dir, QStringLiteral("chart-of-accounts.png"));
  chart->Destroy();

  auto* accounts = new MoneyAccountsWindow();
  accounts->Show();
  // Without this wait the picture could be taken while the balances are still missing.
  AwaitBalances(*accounts);
  Shoot(*accounts, dir, QStringLiteral("money-accounts.png"));
  accounts->Destroy();

  auto* categories = new IncomeExpenseCategoryWindow();
  categories->Show();
  categories->Find<ui::Grid>(QStringLiteral("高级表格_导航"))->SetCurrentCell(2, 0);
  Shoot(*categories, dir, QStringLiteral("income-expense-categories.png"));
  categories->Destroy();

  SetWindowParam(kLogisticsOrderIdParam, "8651");
  auto* posting = new LogisticsCostPostingWindow();
  posting->Show();
  ui::Grid& grid = *posting->Find<ui::Grid>(QStringLiteral("高级表格1"));
  // The cost goes into the first row after row 0, if there is one. It is only typed in for the
  // picture and not posted.
  if (grid.RowCount() > 1) grid.SetText(1, 5, QStringLiteral("35"));
  Shoot(*posting, dir, QStringLiteral("logistics-posting.png"));
  posting->Destroy();

  // The vouchers are stored only now, so the pictures of the chart and the money accounts are
  // taken without them.
  if (!StoreTourVouchers()) return;
  // Kind and id have to describe the same stored document: 8661 is stored with KID 21, and the
  // transfer below is 8671 with KID 38.
  SetWindowParam(kVoucherKindParam, "21");
  SetWindowParam(kVoucherIdParam, "8661");
  auto* expense = new IncomeExpenseVoucherWindow();
  expense->Show();
  Shoot(*expense, dir, QStringLiteral("expense-voucher-audited.png"));
  expense->Destroy();

  SetWindowParam(kTransferKindParam, "38");
  SetWindowParam(kTransferIdParam, "8671");
  auto* transfer = new TransferVoucherWindow();
  transfer->Show();
  Shoot(*transfer, dir, QStringLiteral("transfer.png"));
  transfer->Destroy();

  if (!StoreTourOpenOrders()) return;
  // Kind 4 is also the KID of the 200 already received. The id is set explicitly too, so that no
  // earlier value of this parameter is picked up.
  SetWindowParam(kReceiptPaymentKindParam, "4");
  SetWindowParam(kReceiptPaymentIdParam, "");
  auto* receipt = new ReceiptPaymentVoucherWindow();
  receipt->Show();
  auto* partner = receipt->Find<QComboBox>(QStringLiteral("组合框_往来单位_收付"));
  // The customer is found by id and not by name. The search value has the same qlonglong type that
  // the partner statement uses for its items. If the id is not in the list, findData returns -1
  // and nothing is selected.
  partner->setCurrentIndex(partner->findData(QVariant::fromValue<qlonglong>(8622)));
  // The handler for a chosen partner is run explicitly, after the selection it relies on and
  // before the amount is entered.
  receipt->OnPartnerChosen();
  auto* staff = receipt->Find<QComboBox>(QStringLiteral("经手人组合框"));
  staff->setCurrentIndex(staff->findText(QStringLiteral("周会计")));
  // 800 is less than the 985 open, so the receipt cannot cover all three orders and 185 remains.
  receipt->Find<QLineEdit>(QStringLiteral("收款金额编辑框"))->setText(QStringLiteral("800"));
  receipt->Find<QLineEdit>(QStringLiteral("备注编辑框"))->setText(QStringLiteral("刘建国十二月维修款"));
  Shoot(*receipt, dir, QStringLiteral("receipt-allocation.png"));
  receipt->Destroy();

  // The customer's postings of December: two repairs and a receipt.
  if (!RunTourSql({"update khsj set KFBZ='真', YE=985 where ID=8622",
                   "insert into djfygl (DJID, ZHID, DWID, KID, RQ, JE, YGID) values "
                   "(8681, '19', 8622, '3', '2024-12-05', 380, 8631), (8682, '19', 8622, '3', '2024-12-08', 560, "
                   "8631), (8683, '19', 8622, '3', '2024-12-11', 245, 8631), (8682, '19', 8622, '4', "
                   "'2024-12-15', -200, 8631)"}))
    return;
  // The postings just stored add up to 380 + 560 + 245 - 200 = 985 and so agree with the YE set
  // beside them. All four fall within the December range chosen below.
  auto* receivables = new ReceivablesPayablesWindow();
  receivables->Show();
  receivables->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 12, 1));
  receivables->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 12, 31));
  ui::Grid& partners = *receivables->Find<ui::Grid>(QStringLiteral("单位高级表格"));
  // Column 8 holds the partner's id as text, which is what identifies the row. The row is looked
  // up after the dates are set, and ShowStatement follows once it is current.
  for (int row = 1; row < partners.RowCount(); ++row)
    if (partners.Text(row, 8) == QStringLiteral("8622")) partners.SetCurrentCell(row, 1);
  receivables->ShowStatement();
  Shoot(*receivables, dir, QStringLiteral("receivables-statement.png"));
  receivables->Destroy();

  // Runs this late so that its own accounts, partners and money lines are absent from the pictures
  // above.
  RunFinanceSummariesTour(dir);

  if (!StoreTourSettlement()) return;
  // Kind 8 and id 8691 match the settlement stored just before. Its staff and account come from
  // the earlier stages.
  SetWindowParam(kSettlementKindParam, "8");
  SetWindowParam(kSettlementIdParam, "8691");
  auto* settlement = new ManufacturerSettlementWindow();
  settlement->Show();
  Shoot(*settlement, dir, QStringLiteral("settlement-audited.png"));
  settlement->Destroy();
}

}  // namespace vz
