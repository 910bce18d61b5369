// 回访满意度 offscreen against the built host and a fresh company database: the root item opened at
// once, a group with sub-groups only opened, the shares per answer and technician, one technician's
// shares, the date fields of the visited order, a failed query, export and the menu's right.
#include "client/reports/satisfaction_stats_window.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include "client/reports/testing/stat_window_test.h"
#include "client/shell/module_registry.h"
#include "client/shell/question_tree_view.h"
#include "client/shell/testing/workbook_cells.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

class SatisfactionStatsWindowTest : public testing_support::StatWindowTest {
 protected:
  SatisfactionStatsWindowTest() : StatWindowTest("1") {}
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    SeedCompanyDatabase({
        // Under the default root (ID 1, path "7"): 服务评价 holds the sub-group 上门服务 and an answer
        // point of its own; 上门服务 holds two answers in use and one out of use; 空组 has only an answer
        // out of use.
        "insert into hfxx (ID, isgroup, nodeid, BH, MC, XS) values "
        "(940, 1, '7.940', 'G940', '服务评价', '假'), (941, 1, '7.940.941', 'G941', '上门服务', '假'), "
        "(945, 0, '7.940.945', 'A9', '直属项', '假'), (942, 0, '7.940.941.942', 'A1', '满意', '假'), "
        "(943, 0, '7.940.941.943', 'A2', '不满意', '假'), (944, 0, '7.940.941.944', 'A3', '停用项', '真'), "
        "(950, 1, '7.950', 'G950', '空组', '假'), (951, 0, '7.950.951', 'A5', '空组停用项', '真')",
        "insert into ygsj (ID, BH, MC, QXZID, XS) values (8911, 'J1', '张师傅', '真', '假'), "
        "(8912, 'J2', '李师傅', '真', '假'), (8913, 'J3', '离职师傅', '真', '真'), (8914, 'J4', '前台', '假', '假')",
        // Completed in February, visited in March; 45005 is visited the day after the range.
        "insert into wxsj (ID, KID, RQ, WGRQ) values (45001, '1', '2024-02-01 08:00', '2024-02-10 10:00'), "
        "(45002, '1', '2024-02-01 08:00', '2024-02-11 10:00'), (45003, '1', '2024-02-01 08:00', '2024-02-12 10:00'), "
        "(45004, '1', '2024-02-01 08:00', '2024-02-29 23:59'), (45005, '1', '2024-02-01 08:00', '2024-03-01 00:00')",
        "insert into wxyg (DJID, YGID) values ('45001', '8911'), ('45002', '8911'), ('45003', '8911'), "
        "('45004', '8912'), ('45005', '8911')",
        "insert into hfmx (DJID, HFID, RQ) values ('45001', '942', '2024-03-05 10:00'), "
        "('45002', '942', '2024-03-06 10:00'), ('45003', '942', '2024-03-31 23:59'), "
        "('45004', '942', '2024-03-07 10:00'), ('45005', '942', '2024-04-01 00:00'), "
        "('45001', '945', '2024-03-05 10:00'), ('45004', '944', '2024-03-07 10:00'), "
        "('45004', '951', '2024-03-07 10:00')",
    });
  }
  SatisfactionStatsWindow* Open(QDate first, QDate last) {
    auto* window = OpenStatWindow<SatisfactionStatsWindow>(kSatisfactionStatsCode);
    if (window) SetRange(*window, first, last);
    return window;
  }
  static QuestionTreeView& Groups(ui::Window& window) {
    return *window.Find<QuestionTreeView>(QStringLiteral("超级列表框员工"));
  }
  static int Position(ui::Window& window, const QString& name) {
    for (int i = 0; i < Groups(window).ItemCount(); ++i)
      if (Groups(window).Text(i) == name) return i;
    return -1;
  }
  static void Select(ui::Window& window, const QString& name) {
    const int position = Position(window, name);
    ASSERT_GE(position, 0) << name.toStdString();
    Groups(window).SetCurrent(position);
  }
  static QStringList Rows(ui::Window& window) {
    QStringList rows;
    for (int row = 1; row < Grid(window).RowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < 5; ++column) cells << Grid(window).Text(row, column);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }
};

TEST_F(SatisfactionStatsWindowTest, TheRootOpensAtOnceAndAGroupWithSubGroupsOnlyOpens) {
  SatisfactionStatsWindow* window = Open(QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_NE(window, nullptr);
  QuestionTreeView& groups = Groups(*window);
  ASSERT_GE(groups.ItemCount(), 3);
  EXPECT_EQ(groups.Text(0), QString());
  EXPECT_TRUE(groups.IsOpen(0));
  EXPECT_EQ(Position(*window, QStringLiteral("直属项")), -1) << "answer points stay out of the list";
  Select(*window, QStringLiteral("服务评价"));
  EXPECT_EQ(groups.Text(Position(*window, QStringLiteral("服务评价")) + 1), QStringLiteral("上门服务"));
  EXPECT_EQ(Grid(*window).RowCount(), 1) << "the group's own answer point is never evaluated";
  // Groups without answers in use leave the grid empty.
  Select(*window, QStringLiteral("空组"));
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(SatisfactionStatsWindowTest, SharesPerAnswerAndTechnicianAndOneTechniciansAddUpAgain) {
  SatisfactionStatsWindow* window = Open(QDate(2024, 3, 1), QDate(2024, 3, 31));
  ASSERT_NE(window, nullptr);
  Select(*window, QStringLiteral("服务评价"));
  Select(*window, QStringLiteral("上门服务"));
  EXPECT_EQ(Rows(*window), (QStringList{"1|A1|满意|3(75.00)%|张师傅", "2|A1|满意|1(25.00)%|李师傅"}));
  // The technician filter lists those in use who repair, after the empty item for all of them.
  auto* technicians = window->Find<QComboBox>(QStringLiteral("组合框1"));
  EXPECT_EQ(technicians->itemText(0), QString());
  EXPECT_EQ(technicians->itemData(0).toLongLong(), 0);
  EXPECT_GT(technicians->findText(QStringLiteral("张师傅")), 0);
  EXPECT_EQ(technicians->findText(QStringLiteral("离职师傅")), -1) << "out of use";
  EXPECT_EQ(technicians->findText(QStringLiteral("前台")), -1) << "not a technician";
  technicians->setCurrentIndex(technicians->findText(QStringLiteral("李师傅")));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"1|A1|满意|1(100.00)%|李师傅"}));
  // Export writes the grid.
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("满意度.xlsx"));
  dialogs.SaveFile(path).Message(ui::kAnswerOk, QStringLiteral("导出已完成"));
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮导出")));
  const std::map<std::string, std::string> cells = testing_support::ReadWorkbook(path);
  EXPECT_EQ(cells.count("C1") ? cells.at("C1") : "", "回访项目");
  EXPECT_EQ(cells.count("E2") ? cells.at("E2") : "", "李师傅");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(SatisfactionStatsWindowTest, TheOrdersDateFieldsFilterTheVisitedOrderAndAFailedQueryIsTold) {
  SatisfactionStatsWindow* window = Open(QDate(2024, 2, 1), QDate(2024, 2, 29));
  ASSERT_NE(window, nullptr);
  Select(*window, QStringLiteral("服务评价"));
  Select(*window, QStringLiteral("上门服务"));
  EXPECT_EQ(Grid(*window).RowCount(), 1) << "no visit in February";
  window->ShowDateChoice();
  auto* balloon = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"));
  EXPECT_EQ(balloon->Box()->LinkCommands(), (QStringList{"RQ", "PGRQ", "WGRQ", "FJRQ"}));
  emit balloon->LinkClicked(QStringLiteral("wgrq"));
  EXPECT_EQ(window->DateField(), "WGRQ");
  EXPECT_EQ(window->Find<QLabel>(QStringLiteral("标签_日期"))->text(), QStringLiteral("完工日期"));
  EXPECT_EQ(Grid(*window).RowCount(), 1) << "the choice alone does not run";
  // Completed in February: all four visits, whenever they were; the order completed at 00:00 on
  // 1 March is not.
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮统计")));
  EXPECT_EQ(Rows(*window), (QStringList{"1|A1|满意|3(75.00)%|张师傅", "2|A1|满意|1(25.00)%|李师傅"}));
  window->SetDateField(QStringLiteral("NOSUCHDATE"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("Unknown column"));
  window->OnStatisticsClicked();
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(SatisfactionStatsWindowTest, TheMenuNeedsTheRight) {
  Rights("#0000=1#4127=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块"));
  EXPECT_FALSE(OpenModule(kSatisfactionStatsCode));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
