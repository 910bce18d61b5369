// The informant and technician assessment windows offscreen, against the built host and a fresh company
// database: the limits row and its captions, saving a pair, the statistics a page at a time, the own-row
// right, the state and brand columns and the technician picker's keys.
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/staff/assessment_controller.h"
#include "client/staff/informant_assessment_window.h"
#include "client/staff/staff_windows.h"
#include "client/staff/technician_assessment_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// The orders and staff are seeded once for the suite and shared by its tests, while the limits row
// is removed before each test. Windows opened through Open are remembered in windows_ and
// destroyed at the end of the test.
class AssessmentWindowsTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Informant 7101: nine orders done at exactly 5 minutes, three at 6 (one of them past 5 hours), a
    // cancelled late one. Informant 7102: one order. Technicians 7103 on all of them, 7104 on one.
    std::string orders = "insert into wxsj (ID, KID, YGID, HHZT, WXYGH, PGRQ, WGRQ, KHLX, DQPP) values ";
    // Orders 7201 to 7213: the first nine end at 08:05, the next two at 08:06, 7212 at 14:00, and
    // the cancelled 7213 at 09:00. The first four are 电话; 7201 and 7202 are 格力, 7203 is 海尔, the
    // rest 美的. Both start columns, WXYGH and PGRQ, hold 08:00, so durations are the same from
    // either.
    for (int i = 0; i < 13; ++i) {
      const std::string done = i < 9 ? "08:05" : i < 11 ? "08:06" : i == 11 ? "14:00" : "09:00";
      orders += std::string(i ? ", " : "") + "(" + std::to_string(7201 + i) + ", '1', '7101', '" +
                (i == 12 ? "取消" : "已完工") + "', '2024-05-10 08:00', '2024-05-10 08:00', '2024-05-10 " + done +
                "', '" + (i < 4 ? "电话" : "上门") + "', '" + (i < 2 ? "格力" : i < 3 ? "海尔" : "美的") + "')";
    }
    // Three minutes long, with neither type nor brand, so it adds to totals but not to the state
    // or brand counts.
    orders += ", (7220, '1', '7102', '已完工', '2024-05-11 08:00', '2024-05-11 08:00', '2024-05-11 08:03', '', '')";
    // The order of the statements matters: the first wxyg insert selects from wxsj, so the orders
    // must be there already. It puts 7103 on all 14 orders, the cancelled one included.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, QXZID) values (7101, 'I1', '孙信息', '假'), (7102, 'I2', '周信息', '假'), "
        "(7103, 'T1', '陈师傅', '真'), (7104, 'T2', '刘师傅', '真'), (7105, 'T3', '王师傅', '假')",
        orders,
        "insert into wxyg (DJID, YGID) select ID, '7103' from wxsj where ID between 7201 and 7220",
        "insert into wxyg (DJID, YGID) values ('7201', '7104')",
        "insert into dqpp (ID, MC) values (7301, '格力'), (7302, '海尔'), (7303, '美的')",
        "insert into jcxx (ID, LBBM, MC) values (7311, '2010', '电话'), (7312, '2010', '上门')",
    });
  }

  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterStaffWindows();
    // The database outlives a test, and a pair saved by one would otherwise become the starting
    // limits of the next.
    Sql("delete from sysinfo where BH = 'chaoqilv'");
  }

  void TearDown() override {
    // A QPointer turns null when its window has already been deleted, so such a window is skipped.
    // The rest are destroyed before the host they work against is torn down.
    for (QPointer<ui::Window>& window : windows_) {
      if (window) window->Destroy();
    }
    DeskHostTest::TearDown();
  }

  // Runs on a connection of its own, not through the session. ASSERT_TRUE needs a void function
  // and leaves only this helper, so the calling test goes on after a failure.
  void Sql(const std::string& sql) {
    MysqlConnection db;
    ASSERT_TRUE(host_->Connect(db) && db.Execute(sql)) << sql << ": " << db.error();
  }
  // The four limits as one comma-separated text: the informant pair first, then the technician
  // pair.
  std::string Stored() {
    return session_->data_service().SelectRow("select SZ from sysinfo where BH = 'chaoqilv'").Get("SZ");
  }
  template <class W>
  W& Open(std::string_view code) {
    auto* window = dynamic_cast<W*>(OpenEntry(*FindModule(code)));
    windows_.emplace_back(window);
    EXPECT_NE(window, nullptr);
    // The windows open on the current month; the seeded orders are from May 2024 and would fall
    // outside it.
    window->template Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 5, 1));
    window->template Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 5, 31));
    return *window;
  }
  // An operator other than the administrator, with these rights and this staff ID.
  void ActAs(const char* staff_id, const char* rights) {
    // Scope takes the operator's ID from session_->staff_id, so it has to change together with the
    // staff row.
    session_->current_staff.Set("ID", staff_id);
    session_->current_staff.Set("QX", rights);
    session_->staff_id = staff_id;
  }
  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  // A whole grid row as texts, column 0 included, which is why the expected lists begin with an
  // empty string. Inside the fixture this name hides the type vz::Row.
  static QStringList Row(ui::Window& window, int row) {
    QStringList cells;
    for (int column = 0; column < Grid(window).ColumnCount(); ++column) cells << Grid(window).Text(row, column);
    return cells;
  }

  std::vector<QPointer<ui::Window>> windows_;
};

TEST_F(AssessmentWindowsTest, TheFirstOpeningMakesTheLimitsAndASavedPairShowsAtTheNext) {
  auto& window = Open<InformantAssessmentWindow>(kInformantAssessmentCode);
  // SetUp removed the row, so these four fives were written by the opening itself.
  EXPECT_EQ(Stored(), "5,5,5,5");
  EXPECT_EQ(Grid(window).Text(0, 4), QStringLiteral("超时率(5)"));
  EXPECT_EQ(Grid(window).Text(0, 5), QStringLiteral("超期率(5)"));

  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮打印_信息员考核1")));
  auto* frame = window.Find<QFrame>(QStringLiteral("外形框设置"));
  EXPECT_FALSE(frame->isHidden());
  EXPECT_EQ(ui::TextOf(&window, QStringLiteral("编辑框1")), QStringLiteral("5"));
  // One negative number and one number with trailing text. The expected message is registered
  // before the click that brings it up. The frame staying open and the stored text staying the
  // same show that nothing was saved.
  for (const char* refused : {"-3", "5a"}) {
    ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框1"), QString::fromUtf8(refused)));
    dialogs.Message(ui::kAnswerOk, Q(kThresholdInvalidText));
    ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定_设置")));
    EXPECT_FALSE(frame->isHidden());
    EXPECT_EQ(Stored(), "5,5,5,5");
  }
  ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框1"), QStringLiteral("30")));
  ASSERT_TRUE(ui::Type(&window, QStringLiteral("编辑框2"), QStringLiteral("48")));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定_设置")));
  EXPECT_TRUE(frame->isHidden());
  EXPECT_EQ(Stored(), "30,48,5,5");
  // The new 30 is stored, yet the open window still shows 5, because the captions were made from
  // the limits read at its opening.
  EXPECT_EQ(Grid(window).Text(0, 4), QStringLiteral("超时率(5)"));

  auto& technician = Open<TechnicianAssessmentWindow>(kTechnicianAssessmentCode);
  EXPECT_EQ(Grid(technician).Text(0, 4), QStringLiteral("超期率(5)"));
  ASSERT_TRUE(ui::Click(&technician, QStringLiteral("超级按钮打印_信息员考核1")));
  ASSERT_TRUE(ui::Type(&technician, QStringLiteral("编辑框3"), QStringLiteral("2")));
  ASSERT_TRUE(ui::Click(&technician, QStringLiteral("按钮确定_设置")));
  // Only the third number changes: the technician window's second box keeps its loaded 5, and the
  // informant pair saved before survives.
  EXPECT_EQ(Stored(), "30,48,2,5");

  auto& reopened = Open<InformantAssessmentWindow>(kInformantAssessmentCode);
  EXPECT_EQ(Grid(reopened).Text(0, 4), QStringLiteral("超时率(30)"));
  EXPECT_EQ(Grid(reopened).Text(0, 5), QStringLiteral("超期率(48)"));
}

TEST_F(AssessmentWindowsTest, InformantStatisticsShowAPageAtATime) {
  // One row a page puts the two informants on separate pages. It must be set before the click, as
  // OnStatisticsClicked reads the size then.
  session_->main_values.list_page_size = 1;
  auto& window = Open<InformantAssessmentWindow>(kInformantAssessmentCode);
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮统计_信息员考核")));
  ASSERT_EQ(Grid(window).RowCount(), 2);
  // Twelve orders without the cancelled one. Over 5 minutes are the two at 08:06 and the one at
  // 14:00, 3 / 12 = 25.00%; exactly 5 minutes is not late. Over 5 hours is the 14:00 one alone, 1
  // / 12 = 8.33%. Were the cancelled order counted, its 60 minutes would make it 4 of 13.
  EXPECT_EQ(Row(window, 1), (QStringList{"", "孙信息", "0", "12", "3(25.00%)", "1(8.33%)", "7101"}));
  auto* footer = window.Find<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  // Stands for a click on the footer's link and reaches LoadPage(2), which uses the statement kept
  // from the 统计 click.
  emit footer->LinkClicked(QStringLiteral("page:2"));
  ASSERT_EQ(Grid(window).RowCount(), 2);
  EXPECT_EQ(Row(window, 1), (QStringList{"", "周信息", "0", "1", "0(0.00%)", "0(0.00%)", "7102"}));
  // Measured from the dispatch instead, the same here.
  window.SetDateField(QStringLiteral("pgrq"));
  // The field was given in lower case and comes back in upper case; the date caption follows it.
  EXPECT_EQ(window.DateField(), "PGRQ");
  EXPECT_EQ(ui::TextOf(&window, QStringLiteral("标签_日期")), QStringLiteral("派工日期"));
}

TEST_F(AssessmentWindowsTest, AnOperatorHeldToHisOwnDataSeesOnlyHisRow) {
  // The operator must be set before the window opens, because the store filter, hidden here, is
  // set up in OnCreate.
  ActAs("7102", "#90010=1#4129=1#4130=1#");
  auto& informant = Open<InformantAssessmentWindow>(kInformantAssessmentCode);
  EXPECT_TRUE(informant.Find<QComboBox>(QStringLiteral("门店组合框"))->isHidden());
  ASSERT_TRUE(ui::Click(&informant, QStringLiteral("超级按钮统计_信息员考核")));
  // The title row and one more: the seed has two informants with orders in the period, so a second
  // data row would mean the right was ignored.
  ASSERT_EQ(Grid(informant).RowCount(), 2);
  EXPECT_EQ(Grid(informant).Text(1, 6), QStringLiteral("7102"));

  ActAs("7104", "#90010=1#4129=1#4130=1#");
  auto& technician = Open<TechnicianAssessmentWindow>(kTechnicianAssessmentCode);
  ASSERT_TRUE(ui::Click(&technician, QStringLiteral("超级按钮统计_维修员考核")));
  ASSERT_EQ(Grid(technician).RowCount(), 2);
  // 7104 is only on order 7201, which took 5 minutes, so nothing is over 5 hours. No state or
  // brand is chosen, which leaves a zero state count and an empty brand cell.
  EXPECT_EQ(Row(technician, 1), (QStringList{"", "刘师傅", "1", "0(0.00%)", "0(0.00%)", "0(0.00%)", "", "7104"}));
}

TEST_F(AssessmentWindowsTest, AStateAndTwoBrandsAddTheirColumns) {
  auto& window = Open<TechnicianAssessmentWindow>(kTechnicianAssessmentCode);
  auto* states = window.Find<QComboBox>(QStringLiteral("录单状态组合框1"));
  // Nothing is preselected, so the state has to be chosen for its column to count.
  EXPECT_EQ(states->currentIndex(), -1);
  ASSERT_TRUE(ui::Choose(&window, QStringLiteral("录单状态组合框1"), QStringLiteral("电话")));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮_品牌选择")));
  auto* brands = window.Find<QListWidget>(QStringLiteral("选择列表框1"));
  for (const QString& brand : {QStringLiteral("格力"), QStringLiteral("海尔")}) {
    const QList<QListWidgetItem*> found = brands->findItems(brand, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << brand.toStdString();
    found.front()->setCheckState(Qt::Checked);
  }
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("按钮确定_品牌")));
  EXPECT_TRUE(window.Find<QFrame>(QStringLiteral("外形框品牌"))->isHidden());
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮统计_维修员考核")));
  EXPECT_EQ(Grid(window).Text(0, 3), QStringLiteral("电话"));
  // Each chosen brand is put behind a comma, hence the leading one.
  EXPECT_EQ(Grid(window).Text(0, 6), QStringLiteral(",格力,海尔"));
  // 7103: 13 valid orders, four 电话 of three brand orders; over 5 hours only the 14:00 one. 7104 also
  // counts 7201.
  ASSERT_EQ(Grid(window).RowCount(), 3);
  // The state's share is taken of the brand orders, not of all orders, and can pass 100%: four 电话
  // orders, 7201 to 7204, against three of the chosen brands, 7201 to 7203, give 4 / 3 = 133.33%.
  // The late shares are taken of the 13 orders: 1 / 13 = 7.69%.
  EXPECT_EQ(Row(window, 1),
            (QStringList{"", "陈师傅", "13", "4(133.33%)", "1(7.69%)", "1(7.69%)", "3", "7103"}));
  EXPECT_EQ(Row(window, 2), (QStringList{"", "刘师傅", "1", "1(100.00%)", "0(0.00%)", "0(0.00%)", "1", "7104"}));
}

TEST_F(AssessmentWindowsTest, TheTechnicianPickerListsMatchingTechniciansAndFollowsTheKeys) {
  auto& window = Open<TechnicianAssessmentWindow>(kTechnicianAssessmentCode);
  auto* edit = window.Find<QLineEdit>(QStringLiteral("维修员编辑框"));
  auto* combo = window.Find<QComboBox>(QStringLiteral("维修员组合框"));
  // The edit box lies over the combo box, one pixel in from its top and left, and leaves the right
  // 19 pixels uncovered.
  EXPECT_EQ(edit->geometry(), QRect(combo->x() + 1, combo->y() + 1, combo->width() - 20, combo->height() - 2));
  ASSERT_TRUE(ui::Type(&window, QStringLiteral("维修员编辑框"), QStringLiteral("师傅")));
  // Enter with the list closed drops it down with the technicians whose names hold the text.
  ui::PressKey(edit, Qt::Key_Return);
  EXPECT_TRUE(window.IsPickerOpen());
  QStringList listed;
  for (int i = 0; i < combo->count(); ++i) listed << combo->itemText(i);
  // 王师傅 holds the text too but is missing from the list: his QXZID is 假, while the two listed have
  // 真. The first entry is empty.
  EXPECT_EQ(listed, (QStringList{"", "陈师傅", "刘师傅"}));
  ui::PressKey(edit, Qt::Key_Down);
  ui::PressKey(edit, Qt::Key_Down);
  ui::PressKey(edit, Qt::Key_Down);
  ui::PressKey(edit, Qt::Key_Up);
  // After three steps down and one up the selection is on index 1 of the three entries, and moving
  // it has not closed the list.
  EXPECT_EQ(combo->currentText(), QStringLiteral("陈师傅"));
  EXPECT_TRUE(window.IsPickerOpen());
  // Enter with the list open takes the selected technician.
  ui::PressKey(edit, Qt::Key_Return);
  EXPECT_FALSE(window.IsPickerOpen());
  EXPECT_EQ(edit->text(), QStringLiteral("陈师傅"));
  // The edit box shows the name and carries the chosen staff ID as its tag.
  EXPECT_EQ(ui::Tag(edit), QStringLiteral("7103"));
  // Any other key closes an open list.
  ui::PressKey(edit, Qt::Key_Return);
  EXPECT_TRUE(window.IsPickerOpen());
  ui::PressKey(edit, Qt::Key_A, QStringLiteral("a"));
  EXPECT_FALSE(window.IsPickerOpen());

  ASSERT_TRUE(ui::Type(&window, QStringLiteral("维修员编辑框"), QStringLiteral("陈")));
  ASSERT_TRUE(ui::Click(&window, QStringLiteral("超级按钮统计_维修员考核")));
  ASSERT_EQ(Grid(window).RowCount(), 2);
  // Among the seeded names only 陈师傅 holds the typed text, so one data row is left. The ID is in
  // column 7 here, one further than in the informant grid.
  EXPECT_EQ(Grid(window).Text(1, 7), QStringLiteral("7103"));
}

}  // namespace
}  // namespace vz
