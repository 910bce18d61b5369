// 维修员业务统计 offscreen against the built host and a fresh company database: the completion rate, the
// hour buckets with their shares, a technician without completions, the own-data right against the
// all-rights marker, paging in staff order, the help text and the menu's right.
#include "client/reports/technician_stats_window.h"


#include "client/reports/technician_stats_controller.h"
#include "client/reports/testing/stat_window_test.h"
#include "client/shell/module_registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {
namespace {

// A work order of store 8805 taken in January 2024, dispatched and completed as given, with its
// technician and commission.
void AddOrder(std::string& orders, std::string& technicians, int id, const char* dispatched, const char* completed,
              const char* status, int staff, const char* commission) {
  orders += std::string(orders.back() == ')' ? "," : "") + "(" + std::to_string(id) + ", '1', '2024-01-05 08:00', '8805', '" +
            dispatched + "', '" + completed + "', '" + status + "')";
  technicians += std::string(technicians.back() == ')' ? "," : "") + "('" + std::to_string(id) + "', '" +
                 std::to_string(staff) + "', '" + commission + "', '1')";
}

class TechnicianStatsWindowTest : public testing_support::StatWindowTest {
 protected:
  TechnicianStatsWindowTest() : StatWindowTest("8805") {}
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    std::string orders = "insert into wxsj (ID, KID, RQ, MDID, PGRQ, WGRQ, HHZT) values ";
    std::string technicians = "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ";
    int id = 40000;
    // 张师傅: 7 orders, 6 completed within two hours, one in repair.
    for (int i = 0; i < 6; ++i)
      AddOrder(orders, technicians, id++, "2024-01-05 08:00", "2024-01-05 10:00", "已完工", 8901, "10");
    AddOrder(orders, technicians, id++, "2024-01-05 08:00", "", "在修", 8901, "10");
    // 李师傅: completed after 5, 12 and 13 hours.
    AddOrder(orders, technicians, id++, "2024-01-05 08:00", "2024-01-05 13:00", "已完工", 8902, "20");
    AddOrder(orders, technicians, id++, "2024-01-05 08:00", "2024-01-05 20:00", "已完工", 8902, "20");
    AddOrder(orders, technicians, id++, "2024-01-05 08:00", "2024-01-05 21:00", "已完工", 8902, "20");
    // 王师傅: nothing completed.
    AddOrder(orders, technicians, id++, "2024-01-05 08:00", "", "在修", 8903, "0");
    SeedCompanyDatabase({
        "insert into mdxx (ID, BH, MC) values (8805, 'M5', '东区店')",
        "insert into ygsj (ID, BH, MC) values (8901, 'Y1', '张师傅'), (8902, 'Y2', '李师傅'), (8903, 'Y3', '王师傅')",
        orders,
        technicians,
    });
  }
  TechnicianStatsWindow* OpenJanuary() {
    auto* window = OpenStatWindow<TechnicianStatsWindow>(kTechnicianStatsCode);
    if (!window) return nullptr;
    SetRange(*window, QDate(2024, 1, 1), QDate(2024, 1, 31));
    window->OnStatisticsClicked();
    return window;
  }
  static QStringList Row(ui::Window& window, int row) {
    QStringList cells;
    for (int column = 0; column < Grid(window).ColumnCount() - 1; ++column) cells << Grid(window).Text(row, column);
    return cells;
  }

};

TEST_F(TechnicianStatsWindowTest, RatesAndHourBucketsPerTechnicianInStaffOrder) {
  TechnicianStatsWindow* window = OpenJanuary();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Grid(*window).RowCount(), 4);
  EXPECT_EQ(Row(*window, 1), (QStringList{"张师傅", "77", "7", "1", "6", "6(100.00%)", "0(0.00%)", "0(0.00%)",
                                          "0(0.00%)", "0(0.00%)", "85.71%"}));
  EXPECT_EQ(Row(*window, 2), (QStringList{"李师傅", "63", "3", "0", "3", "2(66.67%)", "1(33.33%)", "0(0.00%)",
                                          "0(0.00%)", "0(0.00%)", "100.00%"}));
  EXPECT_EQ(Row(*window, 3), (QStringList{"王师傅", "1", "1", "1", "0", "0(0.00%)", "0(0.00%)", "0(0.00%)",
                                          "0(0.00%)", "0(0.00%)", "0.00%"}));
  EXPECT_EQ(Grid(*window).Text(2, 11), QStringLiteral("8902"));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TechnicianStatsWindowTest, TheOwnDataRightShowsOnlyTheOwnRowTheAllRightsMarkerSeesAll) {
  session_->staff_id = "8902";
  Rights("#0000=1#90010=1#");
  TechnicianStatsWindow* window = OpenJanuary();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Grid(*window).RowCount(), 2);
  EXPECT_EQ(Grid(*window).Text(1, 0), QStringLiteral("李师傅"));
  window->Destroy();
  // The administrator holds the all-rights marker, which leaves the own-data scope refused.
  session_->current_staff.SetID(1);
  window = OpenJanuary();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Grid(*window).RowCount(), 4);
}

TEST_F(TechnicianStatsWindowTest, PageTwoShowsItsRowsAndTheFooterMarksIt) {
  session_->main_values.list_page_size = 2;
  TechnicianStatsWindow* window = OpenJanuary();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Grid(*window).RowCount(), 3);
  auto* footer = window->Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  ASSERT_TRUE(footer->LinkCommands().contains(QStringLiteral("page:2")));
  // Three technicians make two pages, whatever the first one's order count.
  EXPECT_FALSE(footer->LinkCommands().contains(QStringLiteral("page:3")));
  emit footer->LinkClicked(QStringLiteral("page:2"));
  ASSERT_EQ(Grid(*window).RowCount(), 2);
  EXPECT_EQ(Grid(*window).Text(1, 0), QStringLiteral("王师傅"));
  EXPECT_EQ(window->Pages().GetPage(), 2);
  // Another link is ignored.
  emit footer->LinkClicked(QStringLiteral("next"));
  EXPECT_EQ(Grid(*window).RowCount(), 2);
  // A failed query is told and the rows stay.
  window->SetDateField(QStringLiteral("NOSUCHDATE"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("Unknown column"));
  window->OnStatisticsClicked();
  EXPECT_EQ(Grid(*window).RowCount(), 1);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(TechnicianStatsWindowTest, TheHelpTellsHowTheTimesCountAndTheMenuNeedsTheRight) {
  TechnicianStatsWindow* window = OpenJanuary();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(ui::Click(window, QStringLiteral("超级按钮2")));
  auto* help = window->Find<ui::BalloonTip>(QStringLiteral("气球提示框2"));
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->Box()->Hypertext().contains(QStringLiteral("3.及时完成如12小时是从派工日期到完工时间间隔了12小时。")));
  help->Hide();
  window->Destroy();
  Rights("#0000=1#4116=0#");
  dialogs.Message(ui::kAnswerOk, QStringLiteral("您无权操作此模块"));
  EXPECT_FALSE(OpenModule(kTechnicianStatsCode));
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vz
