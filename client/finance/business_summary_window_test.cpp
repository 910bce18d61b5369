// The business summary and its account detail offscreen against the built host and a fresh company
// database: the thirteen rows, the store and date-column filters, the month periods, the drill-down
// into the documents behind a figure and the detail's rows, footer total and messages.
#include "client/finance/business_summary_window.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "client/finance/account_detail_window.h"
#include "client/finance/testing/summary_report_window_test.h"
#include "common/ini_file.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz {
namespace {

using ui::kAnswerOk;

class BusinessSummaryWindowTest : public testing_support::SummaryReportWindowTest {
 protected:
  // February 2024 in two stores: repairs (one dated by PGRQ in March), a refund-like sale, daily income
  // and expense, wages, and a complaint and a rework penalty.
  static void SetUpTestSuite() {
    SummaryReportWindowTest::SetUpTestSuite();
    SeedCompanyDatabase({
        "insert into mdxx (ID, BH, MC) values (8801, 'M1', '城西店'), (8802, 'M2', '城东店')",
        "insert into ygsj (ID, BH, MC, YWY, XS) values (8201, 'Y8201', '周会计', '真', '假')",
        // Audited, as every document the summary counts; an unaudited order of February counts nowhere.
        "insert into wxsj (ID, KID, BH, RQ, PGRQ, MDID, HJJE, QTF, YGID, BZ, SH) values "
        "(9001, '1', 'WX-F1', '2024-02-10 09:00', '2024-03-05', '8801', 123456.78, 10, 8201, '大修', '3'), "
        "(9002, '1', 'WX-F2', '2024-02-11 10:00', '2024-02-12', '8802', 0.01, 5, 8201, '', '3'), "
        "(9003, '3', 'XS-F1', '2024-02-15', '', '8801', -100, 0, 8201, '退货', '3'), "
        "(9004, '7', 'SR-F1', '2024-02-03', '', '8801', 60, 0, 8201, '废品', '3'), "
        "(9005, '7', 'SR-F2', '2024-02-29 18:00', '', '8802', 40, 0, 8201, '押金', '3'), "
        "(9006, '7', 'SR-M1', '2024-03-01', '', '8801', 999, 0, 8201, '', '3'), "
        "(9007, '21', 'ZC-F1', '2024-02-20', '', '8801', -30, 0, 8201, '', '3'), "
        "(9008, '39', 'GZ-F1', '2024-02-28', '', '8801', 500, 0, 8201, '', '3'), "
        "(9009, '1', 'WX-OPEN', '2024-02-12 10:00', '2024-02-12', '8801', 553, 7, 8201, '', '1')",
        "insert into wxmx (DJID, CBDJ, SL) values (9001, 10, 1), (9001, 5, 2), (9001, 0, 1), (9002, 3, 1), "
        "(9009, 50, 1), "
        "(9003, 4, 5)",
        "insert into ts (KID, RQ, CHHJ, MDID) values ('35', '2024-02-05', 20, '8802'), ('36', '2024-02-06', "
        "5, "
        "'8801'), ('35', '2024-03-05', 70, '8801')",
    });
  }

  void StoreDateField(const std::string& code) {
    ASSERT_TRUE(IniFile(session_->sys_ini_path().string()).Write("查询日期", "经营状况查询日期", code));
  }

  // The summary on the month tab for the year and month, refreshed.
  BusinessSummaryWindow* OpenMonth(const QString& year, const QString& month) {
    auto* window = Open<BusinessSummaryWindow>();
    ShowMonth(*window, year, month);
    return window;
  }
  static void ShowMonth(BusinessSummaryWindow& window, const QString& year, const QString& month) {
    window.Find<QTabWidget>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
    window.Find<QLineEdit>(QStringLiteral("编辑框1"))->setText(year);
    window.Find<QLineEdit>(QStringLiteral("编辑框2"))->setText(month);
    window.Refresh();
  }
  // The amounts of rows 1 to 13.
  static QStringList Amounts(BusinessSummaryWindow& window) {
    QStringList amounts;
    for (int row = 1; row < Grid(window).RowCount(); ++row) amounts << Grid(window).Text(row, 2);
    return amounts;
  }
  static int RowOf(BusinessSummaryWindow& window, const QString& caption) {
    for (int row = 1; row < Grid(window).RowCount(); ++row)
      if (Grid(window).Text(row, 1) == caption) return row;
    return -1;
  }
  // The open account detail's column of its rows.
  static QStringList DetailColumn(AccountDetailWindow& detail, int column) {
    QStringList texts;
    for (int row = 1; row < Grid(detail).RowCount(); ++row) texts << Grid(detail).Text(row, column);
    return texts;
  }
  static QString Caption(ui::Window& window) { return window.Find<QLabel>(QStringLiteral("标签1"))->text(); }
};

TEST_F(BusinessSummaryWindowTest, AnEmptyPeriodGivesThirteenRowsOfZeroWithTheirCaptionsAndKeys) {
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("1990"), QStringLiteral("1"));
  ui::Grid& grid = Grid(*window);
  ASSERT_EQ(grid.RowCount(), 14);
  const QStringList captions = {"【收入类】",
                                "    [安装维修收入]",
                                "    [销售收入]",
                                "    [投诉员工罚款]",
                                "    [多次维修员工罚款]",
                                "    [日常收入]",
                                "【支出类】",
                                "    [维修配件成本]",
                                "    [维修其它支出]",
                                "    [销售配件成本]",
                                "    [员工工资支出]",
                                "    [日常支出]",
                                "【利润】"};
  const QStringList keys = {
      "", "6001001", "6001002", "投诉员工罚款", "多次维修员工罚款", "6051", "", "6401001", "", "6401002",
      "", "6402",    ""};
  for (int row = 1; row <= 13; ++row) {
    EXPECT_EQ(grid.Text(row, 0), QString::number(row));
    EXPECT_EQ(grid.Text(row, 1), captions[row - 1]);
    EXPECT_EQ(grid.Text(row, 2), QStringLiteral("0.00")) << row;
    EXPECT_EQ(grid.Text(row, 3), keys[row - 1]) << row;
    EXPECT_EQ(grid.Cell(row, 1).text_color, QColor(0, 0, 255)) << row;
  }
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("名称"));
  EXPECT_EQ(grid.ColumnWidth(3), 0);
  // What the figures count stands on the report.
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_统计口径"))->text(), Q(kBusinessSummaryCountsText));

  // A year that is no number matches no document: nothing reaches a statement, nothing is refused.
  ShowMonth(*window, QStringLiteral("2024' or '1'='1"), QStringLiteral("2"));
  EXPECT_EQ(Amounts(*window), QStringList(13, QStringLiteral("0.00")));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(BusinessSummaryWindowTest, TheMonthSumsEveryFigureAndTheStoreFiltersEachOfThem) {
  StoreDateField("接修日期");
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("2024"), QStringLiteral("2"));
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("统计日期：从"))->text(),
            QStringLiteral("统计日期：从 2024-02-01 至 2024-02-29"));
  // The operator's store is chosen at first: its document sums and its own penalties (the complaint
  // penalty of 20 is the other store's).
  auto* store = window->Find<QComboBox>(QStringLiteral("门店组合框"));
  EXPECT_EQ(store->itemText(0), QStringLiteral("所有门店"));
  EXPECT_EQ(store->currentData().toLongLong(), 8801);
  EXPECT_TRUE(store->isVisible());
  EXPECT_EQ(Amounts(*window),
            (QStringList{"123421.78", "123456.78", "100.00", "0.00", "5.00", "60.00", "580.00", "20.00",
                         "10.00", "20.00", "500.00", "30.00", "123041.78"}));

  // Every store: 123,456.78 and 0.01 keep their cents; the refund counts with its sign only in
  // 【收入类】; the income of 2024-02-29 18:00 lies inside the month.
  store->setCurrentIndex(0);
  window->Refresh();
  EXPECT_EQ(Amounts(*window),
            (QStringList{"123481.79", "123456.79", "100.00", "20.00", "5.00", "100.00", "588.00", "23.00",
                         "15.00", "20.00", "500.00", "30.00", "123093.79"}));

  // Without the right to every store the box is hidden and the own store counts, even when the box
  // lacks it.
  GiveRights("#4121=1#90012=0");
  session_->store_id = "8802";
  BusinessSummaryWindow* own = OpenMonth(QStringLiteral("2024"), QStringLiteral("2"));
  EXPECT_FALSE(own->Find<QComboBox>(QStringLiteral("门店组合框"))->isVisible());
  EXPECT_FALSE(own->Find<QLabel>(QStringLiteral("标签门店"))->isVisible());
  EXPECT_EQ(Grid(*own).Text(2, 2), QStringLiteral("0.01"));
  EXPECT_EQ(Grid(*own).Text(6, 2), QStringLiteral("40.00"));
  EXPECT_EQ(Grid(*own).Text(4, 2), QStringLiteral("20.00"));
  EXPECT_EQ(Grid(*own).Text(5, 2), QStringLiteral("0.00"));
  session_->store_id = "8803";
  own->Refresh();
  EXPECT_EQ(Grid(*own).Text(2, 2), QStringLiteral("0.00"));
  EXPECT_EQ(Grid(*own).Text(4, 2), QStringLiteral("0.00"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

// A year's totals of eight digits and more show whole: the amount column is as wide as its widest
// amount, and the name column keeps what is left.
TEST_F(BusinessSummaryWindowTest, LargeTotalsShowWhole) {
  SeedCompanyDatabase(
      {"insert into wxsj (ID, KID, BH, RQ, MDID, HJJE, YGID, SH) values "
       "(9011, '1', 'WX-Y1', '2025-06-10 09:00', '8801', 3539250123.75, 8201, '3')"});
  StoreDateField("接修日期");
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("2025"), QStringLiteral("6"));
  window->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
  window->Refresh();
  ui::Grid& grid = Grid(*window);
  ASSERT_EQ(grid.Text(2, 2), QStringLiteral("3539250123.75"));
  const QFontMetrics metrics(grid.font());
  for (int row = 1; row < grid.RowCount(); ++row)
    EXPECT_GE(grid.ColumnWidth(2), metrics.horizontalAdvance(grid.Text(row, 2)) + 6) << row;
  EXPECT_GE(grid.ColumnWidth(1), 100);
  SeedCompanyDatabase({"delete from wxsj where ID=9011"});
}

// A repair's parts cost counts the lines its order charges: a request still waiting for its part and a
// line whose new part was given back (退新) cost nothing, in the figure and in the detail behind it.
TEST_F(BusinessSummaryWindowTest, TheRepairPartsCostCountsOnlyTheLinesTheOrderCharges) {
  SeedCompanyDatabase(
      {"insert into wxsj (ID, KID, BH, RQ, MDID, HJJE, CLF, YGID, SH) values "
       "(9021, '1', 'WX-S1', '2025-09-10 09:00', '8801', 30, 30, 8201, '3')",
       "insert into wxmx (DJID, KID, CBDJ, SL, XSL, DJ, JE, TDWID) values "
       "(9021, '1', 12, -2, 0, 15, -30, ''), (9021, '1', 40, 0, -1, 50, -50, '1'), "
       "(9021, '1', 35, -1, 0, 40, -40, '5')"});
  StoreDateField("RQ");
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("2025"), QStringLiteral("9"));
  window->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
  window->Refresh();
  const int row = RowOf(*window, QStringLiteral("    [维修配件成本]"));
  EXPECT_EQ(Grid(*window).Text(row, 2), QStringLiteral("24.00")) << "the typed line's two pieces at 12";

  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), row, 1));
  AccountDetailWindow* detail = host_.Tab<AccountDetailWindow>("账务明细表");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(Grid(*detail).RowCount() - 1, 3) << "every line is listed";
  EXPECT_TRUE(detail->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
                  ->Hypertext()
                  .contains(QStringLiteral("合计：-24.00")))
      << detail->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))->Hypertext().toStdString();
  detail->Destroy();
  SeedCompanyDatabase({"delete from wxmx where DJID='9021'", "delete from wxsj where ID=9021"});
}

TEST_F(BusinessSummaryWindowTest, TheDateColumnMovesOnlyTheThreeRepairFigures) {
  StoreDateField("pgrq");
  session_->store_id.clear();  // no store of his own: every store
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("2024"), QStringLiteral("2"));
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签6"))->text(), QStringLiteral("派工日期"));
  const QStringList by_dispatch = Amounts(*window);
  EXPECT_EQ(by_dispatch[1] + "/" + by_dispatch[8] + "/" + by_dispatch[7], QStringLiteral("0.01/5.00/3.00"));
  EXPECT_EQ(by_dispatch[2] + "/" + by_dispatch[5] + "/" + by_dispatch[9] + "/" + by_dispatch[10],
            QStringLiteral("100.00/100.00/20.00/500.00"));

  // The chooser's link stores the code; "接修日期" or any other text dates by RQ.
  window->OnDateFieldChosen("接修日期");
  EXPECT_EQ(IniFile(session_->sys_ini_path().string()).Read("查询日期", "经营状况查询日期"), "接修日期");
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签6"))->text(), QStringLiteral("接机日期"));
  window->Refresh();
  EXPECT_EQ(Grid(*window).Text(2, 2), QStringLiteral("123456.79"));
  EXPECT_EQ(Grid(*window).Text(8, 2), QStringLiteral("23.00"));
}

TEST_F(BusinessSummaryWindowTest, ADoubleClickOnASubjectOpensTheDocumentsBehindItsFigure) {
  StoreDateField("RQ");
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("2024"), QStringLiteral("2"));
  window->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
  window->Refresh();

  // Rows without a subject of the chart of accounts do nothing.
  for (const char* caption : {"    [维修其它支出]", "    [员工工资支出]", "【收入类】", "    [投诉员工罚款]"})
    ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), RowOf(*window, QString::fromUtf8(caption)), 1));
  EXPECT_EQ(host_.opened, 0);

  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), RowOf(*window, QStringLiteral("    [日常收入]")), 1));
  AccountDetailWindow* detail = host_.Tab<AccountDetailWindow>("账务明细表");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(Caption(*detail),
            QStringLiteral("\r\n   查询科目：6051  其他业务收入     日期：2024-02-01  至 2024-02-29") +
                QStringLiteral("\r\n\r\n   ") + Q(kBusinessSummaryCountsText));
  QStringList numbers = DetailColumn(*detail, 2);
  numbers.sort();
  EXPECT_EQ(numbers, (QStringList{"SR-F1", "SR-F2"}));
  EXPECT_EQ(DetailColumn(*detail, 4), (QStringList{"6051", "6051"}));
  EXPECT_EQ(DetailColumn(*detail, 3), (QStringList{"日常收入单", "日常收入单"}));
  EXPECT_EQ(DetailColumn(*detail, 6), (QStringList{"周会计", "周会计"}));
  EXPECT_TRUE(detail->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
                  ->Hypertext()
                  .contains(QStringLiteral("合计：100.00")));

  // Opened again while its tab is open, the detail only comes forward with its first subject.
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), RowOf(*window, QStringLiteral("    [日常支出]")), 1));
  EXPECT_EQ(host_.opened, 1);
  EXPECT_EQ(host_.activated, 1);
  EXPECT_TRUE(Caption(*detail).contains(QStringLiteral("6051")));

  // A double-click on a row opens its document in its editor.
  std::string opened;
  dialogs.ModalWindow(QStringLiteral("收 支 单"), [&opened](ui::Window& voucher) {
    opened = WindowParam("g_voucherIdParam");
    voucher.Destroy();
  });
  const int first = Grid(*detail).Text(1, 2) == QStringLiteral("SR-F1") ? 1 : 2;
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*detail), first, 2));
  EXPECT_EQ(opened, "9004");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(BusinessSummaryWindowTest, TheDetailListsLinesOrHeadsWithIncreaseDecreaseAndThePageTotal) {
  StoreDateField("RQ");
  BusinessSummaryWindow* window = OpenMonth(QStringLiteral("2024"), QStringLiteral("2"));
  window->Find<QComboBox>(QStringLiteral("门店组合框"))->setCurrentIndex(0);
  window->Refresh();

  // The repair parts cost: one row per line, a three-line repair gives three rows, each piece's cost as
  // stock leaving (under 减少金额) whatever sign its quantity was stored with; 0 under 增加金额.
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), RowOf(*window, QStringLiteral("    [维修配件成本]")), 1));
  AccountDetailWindow* detail = host_.Tab<AccountDetailWindow>("账务明细表");
  ASSERT_NE(detail, nullptr);
  QStringList rows;
  for (int row = 1; row < Grid(*detail).RowCount(); ++row)
    rows << Grid(*detail).Text(row, 2) + "/" + Grid(*detail).Text(row, 7) + "/" + Grid(*detail).Text(row, 8) +
                "/" + Grid(*detail).Text(row, 10);
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"WX-F1//10.00/9001|1", "WX-F1//10.00/9001|1", "WX-F1/0.00//9001|1",
                               "WX-F2//3.00/9002|1"}));
  EXPECT_TRUE(detail->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
                  ->Hypertext()
                  .contains(QStringLiteral("合计：-23.00")));

  // The hidden key must name a document.
  Grid(*detail).SetText(1, 10, QStringLiteral("x|1"));
  dialogs.Message(kAnswerOk, QStringLiteral("获取ID不是数值型！"));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*detail), 1, 2));
  Grid(*detail).SetText(1, 10, QStringLiteral("9001"));
  dialogs.Message(kAnswerOk, QStringLiteral("获取ID数据失败！"));
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*detail), 1, 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  detail->Destroy();

  // A refund-like sale goes under 减少金额 and lowers the total; one page of one row per page.
  session_->main_values.list_page_size = 1;
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), RowOf(*window, QStringLiteral("    [销售收入]")), 1));
  detail = host_.Tab<AccountDetailWindow>("账务明细表");
  ASSERT_NE(detail, nullptr);
  ASSERT_EQ(Grid(*detail).RowCount(), 2);
  EXPECT_EQ(Grid(*detail).Text(1, 7) + "/" + Grid(*detail).Text(1, 8), QStringLiteral("/100.00"));
  EXPECT_TRUE(detail->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"))
                  ->Hypertext()
                  .contains(QStringLiteral("合计：-100.00")));
  detail->Destroy();

  // With a store chosen the caption names it and the list keeps to it; the page total covers the page.
  auto* store = window->Find<QComboBox>(QStringLiteral("门店组合框"));
  store->setCurrentIndex(store->findData(QVariant::fromValue<qlonglong>(8802)));
  window->Refresh();
  ASSERT_TRUE(ui::DoubleClickCell(Grid(*window), RowOf(*window, QStringLiteral("    [日常收入]")), 1));
  detail = host_.Tab<AccountDetailWindow>("账务明细表");
  ASSERT_NE(detail, nullptr);
  EXPECT_TRUE(Caption(*detail).contains(QStringLiteral("\r\n\r\n   当前门店：城东店\r\n")));
  EXPECT_EQ(DetailColumn(*detail, 2), QStringList{QStringLiteral("SR-F2")});
  EXPECT_EQ(WindowParam(kAccountDetailStoreParam), "8802");
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
