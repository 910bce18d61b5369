// The wage query offscreen against the built host and a fresh company database: the month's sheet and
// lines, one staff member, a line's commission orders and entries by its date field or the fallback
// with its balloon, "下一页" appending with totals over every row shown, and a month without a sheet.
#include "client/staff/wage_query_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include "client/data/system_settings.h"
#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerOk;

// The database is seeded once for the whole suite, while each test gets its own window. A test
// that adds rows has to take them out again, or later tests would count them.
class WageQueryWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // By completion date 甲工 has three orders in May, with commissions 10 + 20 + 30 = 60 and others
    // 1 + 0 + 2 = 3. WX-4 was received in May but completed in June, so it would appear if the
    // wrong date column were used. 乙工 shares WX-2 and has a JSLX that names no date column, which
    // leads to the fallback.
    SeedCompanyDatabase({
        "insert into ygsj (ID, BH, MC, XS) values (781, 'W1', '甲工', '假'), (782, 'W2', '乙工', '假')",
        "insert into wxsj (ID, KID, BH, HJJE, ZDRQ, BZ) values (7901, '39', '202305', 9000, '2023-06-01', '五月')",
        "insert into gzmx (YF, YGID, JBGZ, TC, HJ, BZ, JSLX) values "
        "('202305', '781', 3000, 120.5, 3120.5, '好', 'WGRQ'), ('202305', '782', 2800, 0, 2800, '', 'XS; drop')",
        "insert into wxsj (ID, KID, BH, KHXM, PGRQ, WGRQ, RQ) values "
        "(7911, '1', 'WX-1', '客一', '2023-05-02 08:00', '2023-05-02 11:30', '2023-04-28'), "
        "(7912, '1', 'WX-2', '客二', '', '2023-05-10 10:00', '2023-05-09'), "
        "(7913, '1', 'WX-3', '客三', '', '2023-05-20 10:00', '2023-05-19'), "
        "(7914, '1', 'WX-4', '客四', '', '2023-06-20 10:00', '2023-05-19')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7911', '781', '10', '1'), "
        "('7912', '781', '20', '0'), ('7913', '781', '30', '2'), ('7914', '781', '99', '0'), "
        "('7912', '782', '5', '0')",
        "insert into ygjlcf (RQ, YGID, TYPE, JE, BZ, WXID) values ('2023-05-03 09:00', '781', '1', 50, '奖', 0), "
        "('2023-05-04 09:00', '781', '2', -20, '罚', 0), ('2023-05-05 09:00', '782', '5', -10, '迟到', 0)",
    });
  }
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    // Set before the window exists, because OnCreate reads the settlement day once.
    Session().settings().SetWageSettlementDay("");
    // Two rows a page split 甲工's three orders over two pages, while his two entries fit on one.
    Session().main_values.list_page_size = 2;
    window_ = new WageQueryWindow();
    window_->Show();
  }
  void TearDown() override {
    // The QPointer turns null if the window has already been deleted, so a test may end with or
    // without a live window.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }

  template <typename T>
  T* Control(const char* name) {
    return window_->Find<T>(QString::fromUtf8(name));
  }
  // Each setText fires textChanged, so the period is recomputed just as when a user types.
  void SetMonth(const char* year, const char* month) {
    Control<QLineEdit>("编辑框1")->setText(QString::fromUtf8(year));
    Control<QLineEdit>("编辑框2")->setText(QString::fromUtf8(month));
  }
  // Uses click() because setChecked would not emit clicked, and the window's handlers hang on that
  // signal.
  void Choose(const char* radio) {
    Control<QRadioButton>(radio)->click();
  }
  // Finds a wage line by the name in column 2, so that the tests need not rely on the order of the
  // lines; -1 when the name is not listed. It suits the detail columns, as the summary has a date
  // there.
  int WageRowOf(const char* name) {
    for (int r = 1; r < window_->wages().RowCount(); ++r)
      if (window_->wages().Text(r, 2) == QString::fromUtf8(name)) return r;
    return -1;
  }
  QString Last(ui::Grid& grid, int column) { return grid.Text(grid.RowCount() - 1, column); }

  QPointer<WageQueryWindow> window_;
};

TEST_F(WageQueryWindowTest, SheetAndLinesOfTheMonthAndNothingForAMonthWithoutASheet) {
  // A single-digit month must find the sheet stored as 202305.
  SetMonth("2023", "5");
  Choose("汇总单选框");
  window_->Search();
  // The header and May's one sheet.
  ASSERT_EQ(window_->wages().RowCount(), 2);
  EXPECT_EQ(window_->wages().Text(1, 0), QStringLiteral("202305"));
  EXPECT_EQ(window_->wages().Text(1, 3), QStringLiteral("五月"));
  Choose("明细表单选框");
  window_->Search();
  // The header and two lines; three rows also show that the sheet listed before was cleared.
  ASSERT_EQ(window_->wages().RowCount(), 3);
  const int first = WageRowOf("甲工");
  ASSERT_GT(first, 0);
  EXPECT_EQ(window_->wages().Text(first, 4), QStringLiteral("120.50"));
  EXPECT_EQ(window_->wages().Text(first, 13), QStringLiteral("781"));
  // No sheet or line is stored for 202306, so both kinds must come back to the bare header,
  // without rows left from May.
  SetMonth("2023", "6");
  for (const char* kind : {"汇总单选框", "明细表单选框"}) {
    Choose(kind);
    window_->Search();
    EXPECT_EQ(window_->wages().RowCount(), 1) << kind;
  }
}

TEST_F(WageQueryWindowTest, OneStaffMemberSwitchesToTheLinesAndMustBeChosen) {
  SetMonth("2023", "05");
  // Starts from the summary so that the switch to the lines made by the next click can be seen.
  Choose("汇总单选框");
  Choose("员工单选框");
  EXPECT_FALSE(Control<QRadioButton>("汇总单选框")->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>("明细表单选框")->isChecked());
  // The expected message is queued before Search opens it; Pending() at 0 afterwards proves that
  // it was shown.
  dialogs.Message(kAnswerOk, QStringLiteral("请选择员工！"));
  window_->Search();
  EXPECT_EQ(dialogs.Pending(), 0);
  auto* staff = Control<QComboBox>("组合框1");
  staff->setCurrentIndex(staff->findText(QStringLiteral("乙工")));
  window_->Search();
  // The header and one line: 甲工's line of the same month is left out.
  ASSERT_EQ(window_->wages().RowCount(), 2);
  EXPECT_EQ(window_->wages().Text(1, 2), QStringLiteral("乙工"));
}

TEST_F(WageQueryWindowTest, ALineLoadsItsOrdersAndEntriesPageByPage) {
  SetMonth("2023", "5");
  window_->Search();
  // Moving the current cell is what loads the details; no click is needed on the wage list.
  window_->wages().SetCurrentCell(WageRowOf("甲工"), 1);
  ui::Grid& orders = window_->orders();
  // Two orders, the totals row and the "下一页" row.
  ASSERT_EQ(orders.RowCount(), 5);
  EXPECT_EQ(orders.Text(3, 0), QStringLiteral("合计: 2 行"));
  EXPECT_EQ(Last(orders, 0), QStringLiteral("下一页"));
  EXPECT_EQ(Last(orders, orders.ColumnCount() - 1), QStringLiteral("next:2"));
  // By order ID, so that the pages neither repeat nor skip an order.
  EXPECT_EQ(orders.Text(1, 0), QStringLiteral("WX-1"));
  EXPECT_EQ(orders.Text(2, 0), QStringLiteral("WX-2"));
  // Dispatched at 08:00 and completed at 11:30.
  EXPECT_EQ(orders.Text(1, 9), QStringLiteral("3.5 小时"));
  // Puts the cursor on the paging row, as a real click would, so that the check of CurrentRow()
  // below can see it move back.
  orders.SetCurrentCell(orders.RowCount() - 1, 0);
  emit orders.CellClicked(orders.RowCount() - 1, 0);
  ASSERT_EQ(orders.RowCount(), 5) << "the third order appended, the totals under it, no more pages";
  EXPECT_EQ(orders.Text(3, 0), QStringLiteral("WX-3"));
  EXPECT_EQ(orders.Text(4, 0), QStringLiteral("合计: 3 行"));
  // 10 + 20 from the first page and 30 from the second: the totals run across pages.
  EXPECT_EQ(orders.Text(4, 4), QStringLiteral("60"));
  EXPECT_EQ(orders.Text(4, 5), QStringLiteral("3"));
  EXPECT_EQ(orders.CurrentRow(), 2) << "back at the last row of the page before";

  ui::Grid& entries = window_->entries();
  // The header, two entries and the totals. Two entries fill exactly one page, so no paging row
  // follows.
  ASSERT_EQ(entries.RowCount(), 4);
  EXPECT_EQ(entries.Text(1, 5), QStringLiteral("手工建单"));
  EXPECT_EQ(entries.Text(3, 0), QStringLiteral("合计: 2 行 ， 奖励：50 ， 处罚：-20"));
  auto* balloon = Control<ui::BalloonTip>("气球提示框1");
  EXPECT_FALSE(balloon->isVisible());

  // A line whose date field is no date column counts by the period's own, and says so.
  window_->wages().SetCurrentCell(WageRowOf("乙工"), 1);
  ASSERT_TRUE(balloon->isVisible());
  EXPECT_EQ(balloon->Box()->Hypertext(), QStringLiteral("结算日期类型没有查找到，系统默认已 WGRQ 统计"));
  // 乙工 has WX-2 alone. A count of 1 also shows that 甲工's orders were removed.
  EXPECT_EQ(window_->orders().Text(2, 0), QStringLiteral("合计: 1 行"));
  // Nothing was added to the rewards after the reset, so their place is blank; a leftover 50 would
  // mean that the totals were not cleared.
  EXPECT_EQ(entries.Text(2, 0), QStringLiteral("合计: 1 行 ， 奖励： ， 处罚：-10"));
}

TEST_F(WageQueryWindowTest, ALinesOrdersLeaveOutThoseAnotherMonthsSheetSettledAsItsCommissionDoes) {
  // May's completed orders of 甲工: WX-5 settled by April's sheet counts in April's wage, WX-6 marked by
  // May's own sheet stays in May's. The list and its totals are what May's commission counts.
  SeedCompanyDatabase({
      "insert into wxsj (ID, KID, BH, HJJE) values (7902, '39', '202304', 100)",
      "insert into wxsj (ID, KID, BH, KHXM, WGRQ, RQ, JSID) values "
      "(7915, '1', 'WX-5', '客五', '2023-05-12 10:00', '2023-05-11', '7902'), "
      "(7916, '1', 'WX-6', '客六', '2023-05-13 10:00', '2023-05-12', '7901')",
      "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('7915', '781', '40', '4'), ('7916', '781', '7', "
      "'0')",
  });
  // Large enough for all orders on one page, so the totals row comes last. Changing it after the
  // window was made still works, as it is read each time a line is loaded.
  Session().main_values.list_page_size = 100;
  SetMonth("2023", "5");
  window_->Search();
  window_->wages().SetCurrentCell(WageRowOf("甲工"), 1);
  ui::Grid& orders = window_->orders();
  // Copies the first column with the totals row, so that the list can be compared in one piece.
  std::vector<std::string> listed;
  for (int r = 1; r < orders.RowCount(); ++r) listed.push_back(orders.Text(r, 0).toStdString());
  // Runs ahead of the expectations and restores the shared data for the other tests, whatever the
  // comparison gives. The grid keeps what it has already loaded.
  SeedCompanyDatabase(
      {"delete from wxyg where DJID in ('7915', '7916')", "delete from wxsj where ID in (7902, 7915, 7916)"});
  EXPECT_EQ(listed, (std::vector<std::string>{"WX-1", "WX-2", "WX-3", "WX-6", "合计: 4 行"}));
  // 10 + 20 + 30 + 7 = 67; with WX-5 counted it would be 107.
  EXPECT_EQ(Last(orders, 4), QStringLiteral("67"));
  // 1 + 0 + 2 + 0 = 3, without the 4 of WX-5.
  EXPECT_EQ(Last(orders, 5), QStringLiteral("3"));
}

}  // namespace
}  // namespace vz
