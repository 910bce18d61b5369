// 维修工单统计 and its repair details offscreen, against the built host and a fresh company database:
// the store chooser and the right to all data, the range over the whole end day, the groupings with the
// red totals row, the date-field choice, the drill-down into the details and their pages of 500, a
// failed query, the menu's right and export. Each test dates its orders in a year of its own.
#include "client/reports/work_order_stats_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include "client/reports/testing/stat_window_test.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/workbook_cells.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// The main window's part: a module window opens on its own.
// A work order of the store on the date-time with brand, warranty and the charges HJJE, CLF, QTF, JCF,
// BCJS, YHJS.
std::string Order(int id, const char* store, const char* when, const char* brand, const char* warranty,
                  const char* amounts = "100, 30, 10, 5, 60, 40", const char* kind = "1") {
  return "(" + std::to_string(id) + ", '" + kind + "', 'WX" + std::to_string(id) + "', '" + when + "', '" + store +
         "', '" + brand + "', '" + warranty + "', '维修', " + amounts + ")";
}

class WorkOrderStatsWindowTest : public testing_support::StatWindowTest {
 protected:
  WorkOrderStatsWindowTest() : StatWindowTest("8801") {}
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    std::string many = "insert into wxsj (ID, KID, BH, RQ, MDID, DQPP, BX, DJLX, HJJE, CLF, QTF, JCF, BCJS, YHJS) values ";
    // 500 orders on 2022-05-01 in store 8803 and one more on 05-02.
    for (int i = 0; i < 501; ++i)
      many += (i ? "," : "") + Order(20000 + i, "8803", i < 500 ? "2022-05-01 08:00" : "2022-05-02 08:00", "格力", "保内");
    SeedCompanyDatabase({
        "insert into mdxx (ID, BH, MC) values (8801, 'M1', '城西店'), (8802, 'M2', '城东店'), (8803, 'M3', '北区店')",
        "insert into wxsj (ID, KID, BH, RQ, MDID, DQPP, BX, DJLX, HJJE, CLF, QTF, JCF, BCJS, YHJS) values " +
            Order(10001, "8801", "2021-03-01 09:00", "海尔", "保内", "100, 30, 10, 5, 60, 40") + "," +
            Order(10002, "8801", "2021-03-15 10:00", "海尔", "保外", "200.5, 50, 20, 15, 0, 200.5") + "," +
            Order(10003, "8801", "2021-03-20 11:00", "美的", "保内", "50, 0, 0, 8, 50, 0") + "," +
            // The last minute of the end day counts, the next day's first does not.
            Order(10004, "8801", "2021-03-31 23:59", "O\\'Neil", "保外", "10, 1, 2, 3, 4, 6") + "," +
            Order(10005, "8801", "2021-04-01 00:00", "海尔", "保内") + "," +
            // Another store's order and a sale.
            Order(10006, "8802", "2021-03-02 09:00", "海尔", "保内", "1000, 0, 0, 0, 0, 1000") + "," +
            Order(10007, "8801", "2021-03-03 09:00", "海尔", "保内", "70, 0, 0, 0, 0, 70", "3"),
        many,
    });
  }
  WorkOrderStatsWindow* Open() { return OpenStatWindow<WorkOrderStatsWindow>(kWorkOrderStatsCode); }
  static QComboBox& Stores(ui::Window& window) { return *window.Find<QComboBox>(QStringLiteral("门店组合框")); }
  // Sets the range and store and runs; the groupings by the two boxes.
  static void Run(WorkOrderStatsWindow& window, QDate first, QDate last, const QString& store, bool brand = false,
                  bool warranty = false) {
    SetRange(window, first, last);
    Stores(window).setCurrentIndex(Stores(window).findText(store));
    window.Find<QCheckBox>(QStringLiteral("选择框2"))->setChecked(brand);
    window.Find<QCheckBox>(QStringLiteral("选择框3"))->setChecked(warranty);
    window.OnStatisticsClicked();
  }
  static QStringList RowTexts(ui::Grid& grid, int row) {
    QStringList texts;
    for (int column = 0; column < grid.ColumnCount(); ++column) texts << grid.Text(row, column);
    return texts;
  }
  // Double-clicks the row; a detail window that opens is handed to script.
  void DrillInto(WorkOrderStatsWindow& window, int row, const std::function<void(ui::Window&)>& script) {
    dialogs.ModalWindow(QStringLiteral("维修明细"), [script](ui::Window& detail) {
      script(detail);
      detail.Destroy();
    });
    Grid(window).SetCurrentCell(row, 1);
    window.OnGridDoubleClicked();
  }

};

const QDate kMarchFirst(2021, 3, 1);
const QDate kMarchLast(2021, 3, 31);

TEST_F(WorkOrderStatsWindowTest, WithoutGroupingOneRowAndAnEqualRedTotalsRowOverTheWholeEndDay) {
  WorkOrderStatsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("维修工单统计"));
  // What the statistics count stands under the grid.
  const auto* counts = window->findChild<QLabel*>(QStringLiteral("标签_统计口径"));
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->text(), Q(kWorkOrderStatsCountsText));
  EXPECT_EQ(Stores(*window).itemText(0), QStringLiteral("所有门店"));
  EXPECT_EQ(Stores(*window).currentText(), QStringLiteral("城西店"));
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("城西店"));
  ui::Grid& grid = Grid(*window);
  ASSERT_EQ(grid.RowCount(), 3);
  // Four work orders: the sale and April's first minute are left out; 检查费 totals the 检查费.
  EXPECT_EQ(RowTexts(grid, 1), (QStringList{"1", grid.Text(1, 1), grid.Text(1, 2), "4", "360.50", "81.00", "32.00",
                                            "31.00", "114.00", "246.50", ""}));
  EXPECT_EQ(RowTexts(grid, 2), (QStringList{"", "", "", "4", "360.50", "81.00", "32.00", "31.00", "114.00", "246.50", ""}));
  EXPECT_EQ(grid.Cell(2, 4).text_color, QColor(255, 0, 0));
  EXPECT_EQ(grid.ColumnWidth(1), 0);
  EXPECT_EQ(grid.ColumnWidth(2), 0);
  // 所有门店 and the store of data 0 add no store condition: the other store's order counts.
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("所有门店"));
  EXPECT_EQ(grid.Text(1, 3), QStringLiteral("5"));
  // No orders in the range: no rows and no totals row.
  Run(*window, QDate(2019, 1, 1), QDate(2019, 1, 31), QStringLiteral("城西店"));
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderStatsWindowTest, ByBrandThenByWarrantyShowsOnlyTheGroupColumnAndDrillsDownByIt) {
  WorkOrderStatsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ui::Grid& grid = Grid(*window);
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("城西店"), true, true);
  ASSERT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.ColumnWidth(1), 140);
  EXPECT_EQ(grid.ColumnWidth(2), 0);
  QStringList brands;
  for (int row = 1; row < 4; ++row) brands << grid.Text(row, 1) + ":" + grid.Text(row, 3);
  EXPECT_EQ(brands, (QStringList{"美的:1", "海尔:2", "O'Neil:1"}));
  // The brand with a quote drills down to its own order.
  DrillInto(*window, 3, [](ui::Window& detail) {
    ui::Grid& lines = Grid(detail);
    ASSERT_EQ(lines.RowCount(), 2);
    EXPECT_EQ(RowTexts(lines, 1), (QStringList{"1", "WX10004", "保外", "维修", "10", "1", "2", "3", "4", "6", ""}));
    EXPECT_EQ(detail.Find<QLabel>(QStringLiteral("标签_门店"))->text(), QStringLiteral("城西店"));
  });
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("所有门店"), false, true);
  EXPECT_EQ(grid.ColumnWidth(1), 0);
  EXPECT_EQ(grid.ColumnWidth(2), 140);
  const int insured = grid.Text(1, 2) == QStringLiteral("保内") ? 1 : 2;
  EXPECT_EQ(grid.Text(insured, 3), QStringLiteral("3"));
  // 所有门店 hands no store: the other store's insured order is listed, the store label is empty.
  DrillInto(*window, insured, [](ui::Window& detail) {
    ui::Grid& lines = Grid(detail);
    QStringList numbers;
    for (int row = 1; row < lines.RowCount(); ++row) numbers << lines.Text(row, 1);
    EXPECT_EQ(numbers, (QStringList{"WX10001", "WX10003", "WX10006"}));
    EXPECT_EQ(detail.Find<QLabel>(QStringLiteral("标签_门店"))->text(), QString());
  });
  // The totals row and the title row open nothing (an unexpected window would fail the script).
  for (int row : {0, grid.RowCount() - 1}) {
    grid.SetCurrentCell(row, 1);
    window->OnGridDoubleClicked();
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderStatsWindowTest, TheDetailsShow500OrdersAPageAndTheNextPageAppendsTheRest) {
  WorkOrderStatsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const struct {
    QDate last;
    bool more;
  } cases[] = {{QDate(2022, 5, 1), false}, {QDate(2022, 5, 2), true}};
  for (const auto& c : cases) {
    Run(*window, QDate(2022, 5, 1), c.last, QStringLiteral("北区店"));
    DrillInto(*window, 1, [&](ui::Window& detail) {
      ui::Grid& lines = Grid(detail);
      auto* next = detail.Find<ui::Button>(QStringLiteral("超级按钮下页"));
      EXPECT_EQ(lines.RowCount(), 501);
      EXPECT_EQ(next->isEnabled(), c.more);
      if (!c.more) return;
      ASSERT_TRUE(ui::Click(&detail, QStringLiteral("超级按钮下页")));
      ASSERT_EQ(lines.RowCount(), 502);
      EXPECT_EQ(lines.Text(501, 0), QStringLiteral("501"));
      EXPECT_EQ(lines.Text(501, 1), QStringLiteral("WX20500"));
      EXPECT_FALSE(next->isEnabled());
    });
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderStatsWindowTest, WithoutTheRightToAllDataTheOwnStoreHolds) {
  Rights("#0000=1#90012=0");
  WorkOrderStatsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(Stores(*window).isVisibleTo(window));
  EXPECT_FALSE(window->Find<QLabel>(QStringLiteral("标签_门店"))->isVisibleTo(window));
  // Even 所有门店 chosen behind the hidden box keeps the count to the own store.
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("所有门店"));
  EXPECT_EQ(Grid(*window).Text(1, 3), QStringLiteral("4"));
}

TEST_F(WorkOrderStatsWindowTest, ADateFieldChoiceChangesTheLabelOnlyAndAFailedQueryIsTold) {
  WorkOrderStatsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("城西店"));
  ASSERT_EQ(Grid(*window).RowCount(), 3);
  window->SetDateField(QStringLiteral("wgrq"));
  EXPECT_EQ(window->DateField(), "WGRQ");
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_日期"))->text(), QStringLiteral("完工日期"));
  EXPECT_EQ(Grid(*window).RowCount(), 3);
  // No order has a completion date: the next run is empty.
  window->OnStatisticsClicked();
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  // A code that is not a plain column is not taken.
  window->SetDateField(QStringLiteral("RQ' or '1"));
  EXPECT_EQ(window->DateField(), "WGRQ");
  window->SetDateField(QStringLiteral("NOSUCHDATE"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("Unknown column"));
  window->OnStatisticsClicked();
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderStatsWindowTest, TheMenuRightIsCheckedAndExportWritesAWorkbook) {
  WorkOrderStatsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Run(*window, kMarchFirst, kMarchLast, QStringLiteral("城西店"));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("工单统计"));
  dialogs.SaveFile(path).Message(ui::kAnswerOk, QStringLiteral("导出已完成"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮导出")));
  const std::map<std::string, std::string> cells = testing_support::ReadWorkbook(path + QStringLiteral(".xlsx"));
  EXPECT_EQ(cells.count("D1"), 1u);
  if (cells.count("D1")) EXPECT_EQ(cells.at("D1"), "数量");
  window->Destroy();
  Rights("#0000=1#4114=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块"));
  EXPECT_FALSE(OpenModule(kWorkOrderStatsCode));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
