// The cash summary and the cash detail offscreen against the built host and a fresh company database:
// the days with their four sums, a document with two money lines counted once, the red totals rows,
// the hand-off of a day and account to the detail (closed and made again), the detail's opening
// amount and page totals, and the store an operator without the right to every store is held to.
#include "client/finance/cash_summary_report_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "client/finance/cash_detail_report_window.h"
#include "client/finance/testing/summary_report_window_test.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

class CashReportWindowTest : public testing_support::SummaryReportWindowTest {
 protected:
  // May 2024: an income of the 2nd without money lines, a receipt of 300 paid by two money lines (and a line
  // of 0), an expense paid in full by a line whose partner is gone, an income without money lines audited
  // late on the 4th, an income of the other store, and the opening lines of both accounts.
  static void SetUpTestSuite() {
    SummaryReportWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into mdxx (ID, BH, MC) values (8801, 'M1', '城西店'), (8802, 'M2', '城东店')",
        "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (8411, '工商银行', '1002101', 8411, 2, "
        "'借方', "
        "'假'), (8412, '前台备用金', '1001101', 8412, 1, '借方', '假')",
        "insert into khsj (ID, BH, MC, XS, LBBM, YE) values (8421, 'K8421', '刘建国', '假', '', 0)",
        "insert into wxsj (ID, KID, BH, RQ, SHRQ, HJJE, CJHJ, ZHID, MDID, BZ) values "
        "(9101, '4', 'CS-1', '2024-05-03 09:00', '2024-05-03', 300, '0', '8411', '8801', '货款'), "
        "(9102, '21', 'CS-2', '2024-05-03 15:00', '2024-05-03', -80, '0', '8412', '8801', '房租'), "
        "(9103, '7', 'CS-3', '2024-05-04', '2024-05-04 23:30', 40, '0', '0', '8801', ''), "
        "(9104, '7', 'CS-4', '2024-05-05', '2024-05-05', 70, '0', '8411', '8801', ''), "
        "(9106, '7', 'CS-6', '2024-05-04 10:00', '2024-05-04', 15, '0', '8411', '8802', ''), "
        "(9107, '7', 'CS-7', '2024-05-02 11:00', '2024-05-02', 25, '0', '8412', '8801', '')",
        "insert into sfkmx (DJID, DWID, ZHID, RQ, JE, MDID, KID) values "
        "(9101, 8421, 8411, '2024-05-03', '100', '8801', '4'), (9101, 8421, 8411, '2024-05-03', '150', "
        "'8801', "
        "'4'), (9101, 8421, 8411, '2024-05-03', '0', '8801', '4'), "
        "(9102, 99999, 8412, '2024-05-03', '-80', '8801', '21'), "
        "(9104, 8421, 8411, '2024-05-05', '70', '8801', '7'), "
        "(9106, 8421, 8411, '2024-05-04', '15', '8802', '7'), "
        "(0, 0, 8411, '2020-01-01', '1000', '8802', '25'), (0, 0, 8412, '2021-06-01', '200', '8801', '25')",
    });
  }

  static void SetRange(ui::Window& window, QDate first, QDate last) {
    window.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(first);
    window.Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(last);
  }
  static void ChooseAccount(ui::Window& window, long long id) {
    auto* account = window.Find<QComboBox>(QStringLiteral("组合框帐户"));
    account->setCurrentIndex(id > 0 ? account->findData(QVariant::fromValue<qlonglong>(id)) : 0);
  }
  // A row's cells from the first column on, joined by "/".
  static QString RowText(ui::Window& window, int row, std::initializer_list<int> columns) {
    QStringList cells;
    for (int column : columns) cells << Grid(window).Text(row, column);
    return cells.join('/');
  }
  // The amount columns of the summary's row as numbers with two decimals (the server writes them as
  // it likes).
  static QString Sums(ui::Window& window, int row) {
    QStringList cells;
    for (int column : {2, 3, 4, 6, 7, 8})
      cells << QString::number(Grid(window).Text(row, column).toDouble(), 'f', 2);
    return cells.join('/');
  }

  CashSummaryReportWindow* OpenMay() {
    auto* window = Open<CashSummaryReportWindow>();
    SetRange(*window, QDate(2024, 5, 1), QDate(2024, 5, 4));
    window->Refresh();
    return window;
  }
};

TEST_F(CashReportWindowTest, EachDaySumsItsDocumentsOnceWithTheirMoneyLinesAndThePageTotalsStandInRed) {
  CashSummaryReportWindow* window = OpenMay();
  EXPECT_EQ(window->Find<QPushButton>(QStringLiteral("超级按钮选日期类型"))->text(),
            QStringLiteral("审核日期："));
  ui::Grid& grid = Grid(*window);
  ASSERT_EQ(grid.RowCount(), 5);
  // A day without money lines receives nothing; the receipt of two lines counts 300 once; the 4th
  // holds the income audited at 23:30; the income of the 5th lies outside.
  EXPECT_EQ(RowText(*window, 1, {0, 1}), QStringLiteral("1/2024-05-02"));
  EXPECT_EQ(Sums(*window, 1), QStringLiteral("25.00/0.00/25.00/0.00/0.00/0.00"));
  EXPECT_EQ(RowText(*window, 2, {0, 1}), QStringLiteral("2/2024-05-03"));
  EXPECT_EQ(Sums(*window, 2), QStringLiteral("300.00/250.00/50.00/-80.00/-80.00/0.00"));
  EXPECT_EQ(RowText(*window, 3, {0, 1}), QStringLiteral("3/2024-05-04"));
  EXPECT_EQ(Sums(*window, 3), QStringLiteral("55.00/15.00/40.00/0.00/0.00/0.00"));
  EXPECT_EQ(RowText(*window, 4, {0, 1, 2, 3, 4, 6, 7, 8, 9}),
            QStringLiteral("//380.00/265.00/115.00/-80.00/-80.00/0.00/"));
  EXPECT_EQ(grid.Cell(4, 2).text_color, QColor(255, 0, 0));

  // One account: the documents booked on it.
  ChooseAccount(*window, 8411);
  window->Refresh();
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(Sums(*window, 1), QStringLiteral("300.00/250.00/50.00/0.00/0.00/0.00"));
  EXPECT_EQ(Sums(*window, 2), QStringLiteral("15.00/15.00/0.00/0.00/0.00/0.00"));

  // Without the right to every store, the own store's documents only.
  GiveRights("#4124=1#90012=0");
  ChooseAccount(*window, 0);
  window->Refresh();
  EXPECT_EQ(Sums(*window, 3), QStringLiteral("40.00/0.00/40.00/0.00/0.00/0.00"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CashReportWindowTest, ADoubleClickOnADayClosesTheOpenDetailAndOpensItForThatDayAndAccount) {
  session_->store_id.clear();  // no store of his own: the detail starts with every store
  CashSummaryReportWindow* window = OpenMay();
  // The totals row and the title row do nothing.
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 4, 1));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 0, 1));
  EXPECT_EQ(host_.opened, 0);

  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 2, 1));
  QPointer<CashDetailReportWindow> first = host_.Tab<CashDetailReportWindow>("4125");
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->Find<ui::DateBox>(QStringLiteral("日期框1"))->date(), QDate(2024, 5, 3));
  EXPECT_EQ(first->Find<ui::DateBox>(QStringLiteral("日期框2"))->date(), QDate(2024, 5, 3));
  // Every account's opening lines, whatever their date and store; lines of 0 left out, a missing
  // partner empty; the totals row adds the page to the opening amount.
  EXPECT_EQ(first->Find<QLabel>(QStringLiteral("标签1"))->text(), QStringLiteral("期初金额 ：1200.00"));
  // Beside it the day's own balances: the openings, then the day's 250 in and 80 out.
  EXPECT_EQ(first->Find<QLabel>(QStringLiteral("标签_期间余额"))->text(),
            QStringLiteral("2024-05-03 前余额：1200.00    2024-05-03 末余额：1370.00"));
  ui::Grid& lines = Grid(*first);
  ASSERT_EQ(lines.RowCount(), 5);
  EXPECT_EQ(RowText(*first, 1, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}),
            QStringLiteral("1/应收款单/CS-1/2024-05-03 09:00/2024-05-03/刘建国/100/工商银行/货款/9101|4"));
  EXPECT_EQ(RowText(*first, 3, {2, 5, 6, 8}), QStringLiteral("CS-2//-80/前台备用金"));
  EXPECT_EQ(RowText(*first, 4, {0, 1, 6}), QStringLiteral("/合计/1370.00"));
  EXPECT_EQ(lines.Cell(4, 6).text_color, QColor(255, 0, 0));

  // Another day and account: the open detail is closed and made again.
  ChooseAccount(*window, 8411);
  window->Refresh();
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 2, 1));
  EXPECT_TRUE(first.isNull() || first->IsFinished());
  CashDetailReportWindow* second = host_.Tab<CashDetailReportWindow>("4125");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(host_.opened, 2);
  EXPECT_EQ(second->Find<ui::DateBox>(QStringLiteral("日期框1"))->date(), QDate(2024, 5, 4));
  EXPECT_EQ(second->Find<QComboBox>(QStringLiteral("组合框帐户"))->currentData().toLongLong(), 8411);
  EXPECT_EQ(second->Find<QLabel>(QStringLiteral("标签1"))->text(), QStringLiteral("期初金额 ：1000.00"));
  // The bank's balance carries the 3rd's lines into the 4th.
  EXPECT_EQ(second->Find<QLabel>(QStringLiteral("标签_期间余额"))->text(),
            QStringLiteral("2024-05-04 前余额：1250.00    2024-05-04 末余额：1265.00"));
  ASSERT_EQ(Grid(*second).RowCount(), 3);
  EXPECT_EQ(RowText(*second, 1, {2, 6}), QStringLiteral("CS-6/15"));
  EXPECT_EQ(RowText(*second, 2, {1, 6}), QStringLiteral("合计/1015.00"));
  second->Destroy();

  // Opened later from the menu, the last hand-off still holds.
  auto* later = Open<CashDetailReportWindow>();
  EXPECT_EQ(later->Find<ui::DateBox>(QStringLiteral("日期框2"))->date(), QDate(2024, 5, 4));
  EXPECT_EQ(later->Find<QComboBox>(QStringLiteral("组合框帐户"))->currentData().toLongLong(), 8411);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CashReportWindowTest, TheDetailOfADayListsTheLinesTheSummaryCountedOnIt) {
  // June 3rd: a receipt audited on the 5th whose money came in partly on another account and store, and
  // an expense of the day. The bank's day is its own lines: the 120 the cash account received is not its.
  ASSERT_TRUE(
      RunSql("insert into wxsj (ID, KID, BH, RQ, SHRQ, HJJE, CJHJ, ZHID, MDID) values "
             "(9111, '4', 'CS-JUN-1', '2024-06-03 09:00', '2024-06-05', 200, '0', '8411', '8801'), "
             "(9112, '21', 'CS-JUN-2', '2024-06-03 15:00', '2024-06-03', -30, '0', '8411', '8801')"));
  ASSERT_TRUE(
      RunSql("insert into sfkmx (DJID, DWID, ZHID, RQ, JE, MDID, KID) values "
             "(9111, 8421, 8412, '2024-06-05', '120', '8802', '4'), "
             "(9111, 8421, 8411, '2024-06-05', '80', '8801', '4'), "
             "(9112, 0, 8411, '2024-06-03', '-30', '8801', '21')"));
  GiveRights("#4124=1#4125=1#90012=0");
  session_->store_id = "8801";
  auto* window = Open<CashSummaryReportWindow>();
  SetRange(*window, QDate(2024, 6, 1), QDate(2024, 6, 5));
  ChooseAccount(*window, 8411);
  window->Refresh();
  ASSERT_EQ(Grid(*window).RowCount(), 3);
  ASSERT_EQ(Grid(*window).Text(1, 1), QStringLiteral("2024-06-03"));
  const double counted = Grid(*window).Text(1, 3).toDouble() + Grid(*window).Text(1, 7).toDouble();
  EXPECT_DOUBLE_EQ(counted, 80 - 30);

  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), 1, 1));
  CashDetailReportWindow* detail = host_.Tab<CashDetailReportWindow>("4125");
  ASSERT_NE(detail, nullptr);
  double listed = 0;
  QStringList numbers;
  for (int row = 1; row < Grid(*detail).RowCount() - 1; ++row) {
    listed += Grid(*detail).Text(row, 6).toDouble();
    numbers << Grid(*detail).Text(row, 2);
  }
  EXPECT_EQ(numbers, (QStringList{"CS-JUN-1", "CS-JUN-2"}));
  EXPECT_DOUBLE_EQ(listed, counted);
  detail->Destroy();
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CashReportWindowTest, TheDetailPagesStartFromTheOpeningAmountAndOpenTheLineDocument) {
  SetWindowParam(kCashDetailFromParam, "2024-05-03");
  SetWindowParam(kCashDetailToParam, "2024-05-03");
  SetWindowParam(kCashDetailAccountParam, "0");
  session_->main_values.list_page_size = 2;
  auto* detail = Open<CashDetailReportWindow>();
  auto* store = detail->Find<QComboBox>(QStringLiteral("组合框门店"));
  EXPECT_TRUE(store->isEnabled());
  store->setCurrentIndex(0);
  detail->Refresh();
  ASSERT_EQ(Grid(*detail).RowCount(), 4);
  EXPECT_EQ(RowText(*detail, 3, {1, 6}), QStringLiteral("合计/1450.00"));
  ASSERT_TRUE(ui::ClickLink(*detail->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1")),
                            QStringLiteral("page:2")));
  ASSERT_EQ(Grid(*detail).RowCount(), 3);
  EXPECT_EQ(RowText(*detail, 1, {0, 2}), QStringLiteral("1/CS-2"));
  EXPECT_EQ(RowText(*detail, 2, {1, 6}), QStringLiteral("合计/1120.00"));

  // The line's document opens in its editor; the totals row opens nothing.
  std::string opened;
  dialogs.ModalWindow(QStringLiteral("收 支 单"), [&opened](ui::Window& voucher) {
    opened = WindowParam("g_voucherIdParam");
    voucher.Destroy();
  });
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*detail), 1, 2));
  EXPECT_EQ(opened, "9102");
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*detail), 2, 2));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(CashReportWindowTest, AnOperatorWithoutTheAllStoresRightCannotLeaveHisStore) {
  SetWindowParam(kCashDetailFromParam, "2024-05-03");
  SetWindowParam(kCashDetailToParam, "2024-05-04");
  SetWindowParam(kCashDetailAccountParam, "8411");
  GiveRights("#4125=1#90012=0");
  session_->store_id = "8801";
  auto* detail = Open<CashDetailReportWindow>();
  auto* store = detail->Find<QComboBox>(QStringLiteral("组合框门店"));
  EXPECT_FALSE(store->isEnabled());
  EXPECT_EQ(store->currentData().toLongLong(), 8801);
  // The other store's line of the 4th stays out; the opening amount is the account's whatever store.
  store->setCurrentIndex(0);
  detail->Refresh();
  EXPECT_EQ(detail->Find<QLabel>(QStringLiteral("标签1"))->text(), QStringLiteral("期初金额 ：1000.00"));
  QStringList numbers;
  for (int row = 1; row < Grid(*detail).RowCount() - 1; ++row) numbers << Grid(*detail).Text(row, 2);
  EXPECT_EQ(numbers, (QStringList{"CS-1", "CS-1"}));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
