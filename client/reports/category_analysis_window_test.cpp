// 分类统计分析 and 维修工单状态统计分析 offscreen against the built host and a fresh company database:
// the chart's maximum, orders with technicians counted once with their summed commission, the profits,
// the empty group last, the status bars led by the total, the date choice, a failed query and export.
#include "client/reports/category_analysis_window.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include "client/reports/testing/stat_window_test.h"
#include "client/reports/work_order_charts_controller.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/workbook_cells.h"
#include "platform/ui/bar_chart.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

// Builds one value tuple for the wxsj insert of SetUpTestSuite, so its fields must keep the order
// of that column list. The amounts go in as raw SQL for HJJE, CLF and QTF, and nothing is escaped:
// a quote in a brand or status would break the statement.
std::string Order(int id, const char* when, const char* brand, const char* status, const char* amounts = "10, 0, 0") {
  return "(" + std::to_string(id) + ", '1', 'WX" + std::to_string(id) + "', '" + when + "', '8804', '" + brand + "', '" +
         status + "', " + amounts + ")";
}

// The orders are seeded once for the suite and each test picks its own by date range, so a new
// order should go into a month whose counts no test relies on, or the expected bars change.
class WorkOrderChartsTest : public testing_support::StatWindowTest {
 protected:
  WorkOrderChartsTest() : StatWindowTest("8804") {}
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    // Both statements are grown tuple by tuple, so the commas matter: a piece in the middle brings
    // its own and the last one must end without.
    std::string orders = "insert into wxsj (ID, KID, BH, RQ, MDID, DQPP, HHZT, HJJE, CLF, QTF) values ";
    std::string technicians = "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ";
    // January 2023: 25 orders of Alpha, one of Beta with two technicians, one without a brand and one of
    // Gamma without technicians.
    for (int i = 0; i < 25; ++i) {
      // 25 orders lift the largest bar above the chart's floor of 10, so the maximum can be seen
      // to follow the data.
      orders += Order(30000 + i, "2023-01-10 09:00", "Alpha", "已完工") + ",";
      technicians += "('" + std::to_string(30000 + i) + "', '1', '2', '0'),";
    }
    // Beta carries the arithmetic: a total of 500 with costs of 120 and 30, and two technicians
    // with 20 + 5 each.
    orders += Order(30100, "2023-01-11 09:00", "Beta", "维修中", "500, 120, 30") + "," +
              Order(30101, "2023-01-12 09:00", "", "维修中") + "," + Order(30102, "2023-01-13 09:00", "Gamma", "维修中") + ",";
    technicians += "('30100', '1', '20', '5'), ('30100', '2', '20', '5'), ('30101', '1', '1', '0'),";
    // February: groups below 10. March: statuses of 4, 5 and 6 orders. April: 7 orders.
    orders += Order(30200, "2023-02-01 09:00", "Alpha", "已完工") + "," + Order(30201, "2023-02-02 09:00", "Beta", "已完工");
    // The technicians' list ends here without a comma. The orders added below get no technician,
    // which the status chart does not need.
    technicians += "('30200', '1', '1', '0'), ('30201', '1', '1', '0')";
    // The IDs run on from 30300 through both loops, 15 orders for March and 7 for April, so they
    // stay clear of the fixed IDs above.
    int id = 30300;
    for (const auto& [status, count] : {std::pair{"待派工", 4}, {"维修中", 5}, {"已完工", 6}})
      for (int i = 0; i < count; ++i) orders += "," + Order(id++, "2023-03-05 09:00", "Alpha", status);
    for (int i = 0; i < 7; ++i) orders += "," + Order(id++, "2023-04-05 09:00", "Alpha", "已完工");
    SeedCompanyDatabase({"insert into mdxx (ID, BH, MC) values (8804, 'M4', '南区店')", orders, technicians});
  }
  static ui::BarChart& Chart(ui::Window& window) { return *window.Find<ui::BarChart>(QStringLiteral("柱状图控件1")); }
  // Joins label and value as "Alpha:25", so a single comparison checks the order of the bars,
  // their captions and their counts.
  static QStringList Bars(ui::Window& window) {
    QStringList bars;
    for (int i = 0; i < Chart(window).BarCount(); ++i)
      bars << Chart(window).BarLabel(i) + ":" + QString::number(Chart(window).BarValue(i));
    return bars;
  }

};

TEST_F(WorkOrderChartsTest, ByBrandCountsOrdersWithTechniciansOnceWithTheirCommissionAndProfits) {
  auto* window = OpenStatWindow<CategoryAnalysisWindow>(kCategoryAnalysisCode);
  ASSERT_NE(window, nullptr);
  SetRange(*window, QDate(2023, 1, 1), QDate(2023, 1, 31));
  window->OnStatisticsClicked();
  EXPECT_EQ(Chart(*window).Title(), QStringLiteral("维修分类统计"));
  const auto* counts = window->findChild<QLabel*>(QStringLiteral("标签_统计口径"));
  ASSERT_NE(counts, nullptr);
  EXPECT_EQ(counts->text(), Q(kCategoryAnalysisCountsText));
  // The largest bar sets the maximum here, because 25 is above the floor of 10.
  EXPECT_EQ(Chart(*window).Maximum(), 25);
  // Gamma has no technician; the empty brand comes last.
  EXPECT_EQ(Bars(*window), (QStringList{"Beta:1", "Alpha:25", ":1"}));
  ui::Grid& grid = Grid(*window);
  // A title row and three groups; Beta stands in row 1, in the same order as the bars.
  ASSERT_EQ(grid.RowCount(), 4);
  QStringList beta;
  for (int column = 0; column < grid.ColumnCount(); ++column) beta << grid.Text(1, column);
  // Beta counts 1 although two technician rows hang on its order: a plain join of the two tables
  // would have made it 2.
  EXPECT_EQ(beta.mid(0, 3), (QStringList{"1", "Beta", "1"}));
  // Commission is 2 x (20 + 5) = 50, the profit before it 500 - 120 - 30 = 350, and after it 350 -
  // 50 = 300.
  EXPECT_EQ(beta.mid(8), (QStringList{"50.00", "350.00", "300.00"}));
  // Alpha's commission adds up over its orders: 25 x 2 = 50.
  EXPECT_EQ(grid.Text(2, 8), QStringLiteral("50.00"));
  // Every group below 10 keeps the maximum at 10.
  SetRange(*window, QDate(2023, 2, 1), QDate(2023, 2, 28));
  window->OnStatisticsClicked();
  EXPECT_EQ(Chart(*window).Maximum(), 10);
  EXPECT_EQ(Bars(*window), (QStringList{"Beta:1", "Alpha:1"}));
  // Export writes the grid.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("分类.xlsx"));
  // The answers are queued before the click, since both dialogs open and close while the click is
  // still being handled.
  dialogs.SaveFile(path).Message(ui::kAnswerOk, QStringLiteral("导出已完成"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮导出")));
  // B1 is the heading of the second column, so the title row is exported along with the groups.
  EXPECT_EQ(testing_support::ReadWorkbook(path)["B1"], "项目名称");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderChartsTest, TheDateChoiceOffersFourFieldsAndChangesTheLabelOnly) {
  auto* window = OpenStatWindow<CategoryAnalysisWindow>(kCategoryAnalysisCode);
  ASSERT_NE(window, nullptr);
  window->ShowDateChoice();
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  EXPECT_EQ(balloon->Box()->LinkCommands(), (QStringList{"RQ", "PGRQ", "WGRQ", "FJRQ"}));
  // The link arrives in lower case and is stored in upper case, the form the four offered codes
  // have.
  emit balloon->LinkClicked(QStringLiteral("wgrq"));
  EXPECT_EQ(window->DateField(), "WGRQ");
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_日期"))->text(), QStringLiteral("完工日期"));
  // Another plain code is kept and leaves the label as it was.
  window->SetDateField(QStringLiteral("shrq"));
  EXPECT_EQ(window->DateField(), "SHRQ");
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_日期"))->text(), QStringLiteral("完工日期"));
  // A plain name is accepted without asking whether such a column exists. The database refuses it
  // when the statistics run, and that message is the one expected below.
  window->SetDateField(QStringLiteral("NOSUCHDATE"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("Unknown column"));
  window->OnStatisticsClicked();
  // After the failed query the chart has no bars and stands at its floor of 10.
  EXPECT_EQ(Chart(*window).BarCount(), 0);
  EXPECT_EQ(Chart(*window).Maximum(), 10);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderChartsTest, TheStatusChartLeadsWithTheTotalAndItsMaximumNeverBelowTen) {
  auto* window = OpenStatWindow<WorkOrderStatusStatsWindow>(kOrderStatusStatsCode);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("维修工单状态统计分析"));
  // The maximum follows the total bar, not the largest status: March gives 15 though its largest
  // status has 6. April's total of 7 is raised to 10, and a range without orders still shows the
  // total bar with 0.
  const struct {
    QDate first, last;
    int maximum;
    QStringList bars;
  } cases[] = {
      {QDate(2023, 3, 1), QDate(2023, 3, 31), 15, {"总数:15", "已完工:6", "维修中:5", "待派工:4"}},
      {QDate(2023, 4, 1), QDate(2023, 4, 30), 10, {"总数:7", "已完工:7"}},
      // The order without technicians counts here.
      {QDate(2023, 1, 1), QDate(2023, 1, 31), 28, {"总数:28", "已完工:25", "维修中:3"}},
      {QDate(2019, 1, 1), QDate(2019, 1, 31), 10, {"总数:0"}},
  };
  for (const auto& c : cases) {
    SetRange(*window, c.first, c.last);
    ASSERT_TRUE(ui::Click(window, QStringLiteral("状态超级按钮")));
    EXPECT_EQ(Chart(*window).Title(), QStringLiteral("维修月盘点"));
    EXPECT_EQ(Chart(*window).Maximum(), c.maximum) << c.first.toString().toStdString();
    EXPECT_EQ(Bars(*window), c.bars);
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WorkOrderChartsTest, EachChartWindowNeedsItsRight) {
  // The rights text holds code=flag pairs between # signs; both chart modules are set to 0, so
  // each attempt to open one must bring its own refusal box.
  Rights("#0000=1#4113=0#4115=0#");
  for (std::string_view code : {kCategoryAnalysisCode, kOrderStatusStatsCode}) {
    dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块"));
    EXPECT_FALSE(OpenModule(code));
  }
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
