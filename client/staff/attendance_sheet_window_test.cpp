// The attendance sheet offscreen against the built host and a fresh company database: the detail rows
// with the days without a record, the filters, marking such a day and deleting the mark with its
// deduction, and the summary per staff member.
#include "client/staff/attendance_sheet_window.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabBar>

#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerOk;
using ui::kAnswerYes;

// Drives the attendance sheet as an operator would and checks both what the grid shows and what
// the database holds afterwards. The suite seeds one set of staff, shifts and clock records that
// the tests share, so a test that adds or alters rows puts them back before it ends. A test sets
// the filters through the helpers, runs the query, then reads the grid as text lines or the tables
// through the session. Answers to message boxes are queued before the call that opens them.
class AttendanceSheetWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  // Runs once for the suite, not per test. With a host problem it seeds nothing.
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Three clock records probe edge cases: 9714 names a shift that has no settings row, 9715
    // belongs to the staff member whose XS is '真', and 9716 is a leave mark with an empty shift.
    // Setting 9703 gives the mark 旷工 its amount of 50, which the marking tests expect back as -50.
    const char* const statements[] = {
        "insert into ygsj (ID, BH, MC, XS) values (971, 'Q1', '周考勤', '假'), (972, 'Q2', '吴考勤', '假'), "
        "(973, 'Q3', '已离职', '真')",
        "insert into kqsz (ID, LX, MC, RQ, RQ1, YCSJ) values (9701, '0', '早班', '08:00', '17:00', '5'), "
        "(9702, '0', '午班', '12:00', '20:00', '0'), (9703, '1', '旷工', '0', '0', '50')",
        // 971 clocks in on 03-04 (early shift); 972 has only a late-shift record on 03-05.
        "insert into kqdk (ID, YGID, RQ, LX, SJ, BC) values (9711, '971', '2024-03-04', '上班', '08:10', "
        "'早班'), "
        "(9712, '971', '2024-03-04', '下班', '17:00', '早班'), (9713, '972', '2024-03-05', '上班', '12:30', "
        "'午班'), "
        "(9714, '971', '2024-03-05', '上班', '09:00', '已删班'), (9715, '973', '2024-03-04', '上班', "
        "'09:00', '早班'), (9716, '972', '2024-03-05', '事假', '10:00', '')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    // The fixed clock lies outside the periods queried, so a stored 10:20 or 2024-03-09 can be
    // told from the day being marked.
    window_ = new AttendanceSheetWindow([] { return DateTime{2024, 3, 9, 10, 20, 0}; });
    window_->Show();
    grid_ = window_->Find<ui::Grid>(QStringLiteral("高级表格1"));
    types_ = window_->Find<ui::ListView>(QStringLiteral("超级列表框1"));
  }
  void TearDown() override {
    // window_ is still null when SetUp returned early, and the window has to go before the base
    // class takes down what it runs on.
    if (window_) window_->Destroy();
    DeskHostTest::TearDown();
  }

  void Range(QDate from, QDate to) {
    window_->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(from);
    window_->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(to);
  }
  // A null text sets index -1, which leaves the combo without a choice. findText also gives -1 for
  // a text it doesn't hold, so the text must match an entry exactly to filter by it.
  void Choose(const char* combo, const char* text) {
    auto* box = window_->Find<QComboBox>(QString::fromUtf8(combo));
    box->setCurrentIndex(text ? box->findText(QString::fromUtf8(text)) : -1);
  }
  void Tick(const std::vector<const char*>& names) {
    // Clearing the ticks first makes the result depend on the names alone and not on what an
    // earlier case left ticked.
    for (int i = 0; i < types_->ItemCount(); ++i) types_->SetChecked(i, false);
    for (const char* name : names) {
      for (int i = 0; i < types_->ItemCount(); ++i) {
        if (types_->Text(i) == QString::fromUtf8(name)) types_->SetChecked(i, true);
      }
    }
  }
  // The grid's data rows of the seeded staff (the company's own administrator is left out) as
  // "day|name|type|time|shift".
  std::vector<std::string> GridLines() const {
    std::vector<std::string> lines;
    for (int row = 1; row < grid_->RowCount(); ++row) {
      // Both seeded names in use end in 考勤, so this suffix picks them out. A staff member seeded
      // under another ending, such as 郑夜班, doesn't appear in these lines.
      if (!grid_->Text(row, 2).endsWith(QStringLiteral("考勤"))) continue;
      std::string line;
      // Column 6, the hidden ID, is left out because new records get IDs the test can't know
      // beforehand.
      for (int column = 1; column <= 5; ++column)
        line += (column > 1 ? "|" : "") + grid_->Text(row, column).toStdString();
      lines.push_back(line);
    }
    return lines;
  }
  QAction* MenuAction(const char* caption) const {
    for (QAction* action : window_->Menu()->actions()) {
      if (action->text() == QString::fromUtf8(caption)) return action;
    }
    return nullptr;
  }
  // Reads the tables directly, so a check on stored rows doesn't rest on what the grid displays.
  static RowSet Rows(const std::string& sql) { return Session().data_service().SelectRows(sql); }

  AttendanceSheetWindow* window_ = nullptr;
  ui::Grid* grid_ = nullptr;
  ui::ListView* types_ = nullptr;
};

using Lines = std::vector<std::string>;

// A day counts as without a record by the staff member's records, not by the ticked types: 周考勤
// clocked in on 03-04, so ticking 未打卡 alone lists nothing for that day. With 早班 chosen, 吴考勤 has
// neither a record nor a 未打卡 line on 03-05, because the late-shift record still shows that the day
// was worked.
TEST_F(AttendanceSheetWindowTest, DetailListsRecordsAndDaysWithoutAny) {
  const struct {
    const char* what;
    QDate from, to;
    const char* staff;
    const char* shift;
    std::vector<const char*> types;
    Lines lines;
  } cases[] = {
      {"no record that day",
       {2024, 3, 4},
       {2024, 3, 4},
       "吴考勤",
       nullptr,
       {"未打卡"},
       {"2024-03-04|吴考勤|未打卡||"}},
      {"a clock-in that day", {2024, 3, 4}, {2024, 3, 4}, "周考勤", nullptr, {"未打卡"}, {}},
      {"both types, every shift",
       {2024, 3, 4},
       {2024, 3, 5},
       nullptr,
       nullptr,
       {"上班", "下班", "未打卡"},
       {"2024-03-04|周考勤|上班|08:10|早班", "2024-03-04|周考勤|下班|17:00|早班",
        "2024-03-04|吴考勤|未打卡||", "2024-03-05|周考勤|上班|09:00|已删班",
        "2024-03-05|吴考勤|上班|12:30|午班"}},
      {"the early shift hides the others and their days",
       {2024, 3, 4},
       {2024, 3, 5},
       nullptr,
       "早班",
       {"上班", "下班", "未打卡"},
       {"2024-03-04|周考勤|上班|08:10|早班", "2024-03-04|周考勤|下班|17:00|早班",
        "2024-03-04|吴考勤|未打卡||"}},
      {"a to before the from", {2024, 3, 5}, {2024, 3, 4}, nullptr, nullptr, {"上班", "未打卡"}, {}},
  };
  // The cases share one window, so each sets the period, both combos and the ticks again; a filter
  // left from the case before would change its lines.
  for (const auto& c : cases) {
    Range(c.from, c.to);
    Choose("组合框_员工", c.staff);
    Choose("组合框_班次", c.shift);
    Tick(c.types);
    window_->OnQueryClicked();
    EXPECT_EQ(GridLines(), c.lines) << c.what;
  }
  // The hidden column: the record's ID, or the staff member's on a day without a record.
  Range({2024, 3, 4}, {2024, 3, 4});
  Choose("组合框_员工", nullptr);
  Choose("组合框_班次", nullptr);
  Tick({"上班", "未打卡"});
  window_->OnQueryClicked();
  QStringList hidden;
  // Joined as "name=ID" and checked with contains, since the grid may also list staff that the
  // test didn't seed.
  for (int row = 1; row < grid_->RowCount(); ++row) hidden << grid_->Text(row, 2) + "=" + grid_->Text(row, 6);
  EXPECT_TRUE(hidden.contains(QStringLiteral("周考勤=9711"))) << hidden.join(' ').toStdString();
  EXPECT_TRUE(hidden.contains(QStringLiteral("吴考勤=972"))) << hidden.join(' ').toStdString();

  // With no type ticked the query asks for one and leaves just the header row, so the lines of the
  // query before are gone too.
  Tick({});
  dialogs.Message(kAnswerOk, QStringLiteral("请选择考勤类型！"));
  window_->OnQueryClicked();
  EXPECT_EQ(grid_->RowCount(), 1);
}

TEST_F(AttendanceSheetWindowTest, MarkingADayWritesTheRecordAndDeductionThatDeleteRemoves) {
  Range({2024, 3, 6}, {2024, 3, 6});
  Choose("组合框_员工", "吴考勤");
  Tick({"未打卡"});
  window_->OnQueryClicked();
  ASSERT_EQ(GridLines(), Lines{"2024-03-06|吴考勤|未打卡||"});
  // The menu and the marks work on the current row. The staff filter leaves one data row, so row 1
  // is 吴考勤.
  grid_->SetCurrentCell(1, 2);
  window_->OnGridRightClicked(QPoint(5, 5));
  EXPECT_TRUE(MenuAction("旷工")->isEnabled());
  EXPECT_FALSE(MenuAction("删除")->isEnabled());
  // The right click pops the menu up, so it is closed again before the next step.
  window_->Menu()->hide();

  dialogs.Message(kAnswerYes, QStringLiteral("是否把员工： 吴考勤 设置为[旷工]吗？"));
  window_->OnMarkSelected(QStringLiteral("旷工"));
  // The new record is looked up by staff member and day because its ID isn't known yet; that ID
  // then leads to the deduction through DJID.
  const RowSet records = Rows("select * from kqdk where YGID='972' and RQ='2024-03-06'");
  ASSERT_EQ(records.GetCount(), 1);
  const std::string record_id = records.GetItem(1).Get("ID");
  EXPECT_EQ(records.GetItem(1).Get("LX"), "旷工");
  EXPECT_EQ(records.GetItem(1).Get("SJ"), "10:20");
  const RowSet deductions = Rows("select * from ygjlcf where DJID='" + record_id + "'");
  ASSERT_EQ(deductions.GetCount(), 1);
  // Compared as a number, so the way the database writes decimals doesn't matter.
  EXPECT_EQ(std::stod(deductions.GetItem(1).Get("JE")), -50);
  EXPECT_EQ(deductions.GetItem(1).Get("TYPE"), "5");
  // The deduction carries the date of marking, 03-09, while the record keeps the marked day,
  // 03-06. The first 16 characters stop at the minute.
  EXPECT_EQ(deductions.GetItem(1).Get("RQ").substr(0, 16), "2024-03-09 10:20");
  EXPECT_EQ(GridLines(), Lines{"2024-03-06|吴考勤|旷工|10:20|"});
  // Before the mark this cell held the staff ID 972. It must now hold the record's ID, or the
  // deletion below would look for the wrong row.
  EXPECT_EQ(grid_->Text(1, 6).toStdString(), record_id);

  // At once, without a new query, the row offers only "删除", which removes exactly those two rows.
  window_->OnGridRightClicked(QPoint(5, 5));
  EXPECT_FALSE(MenuAction("旷工")->isEnabled());
  EXPECT_TRUE(MenuAction("删除")->isEnabled());
  window_->Menu()->hide();
  // Whole-table counts taken while the mark exists, so one less in each table proves that a
  // deletion took a single row from it.
  const int records_before = Rows("select ID from kqdk").GetCount();
  const int deductions_before = Rows("select ID from ygjlcf").GetCount();
  dialogs.Message(kAnswerYes);
  window_->OnMarkSelected(QStringLiteral("删除"));
  EXPECT_EQ(Rows("select ID from kqdk").GetCount(), records_before - 1);
  EXPECT_EQ(Rows("select ID from ygjlcf").GetCount(), deductions_before - 1);
  EXPECT_EQ(Rows("select * from kqdk where ID='" + record_id + "'").GetCount(), 0);
  EXPECT_EQ(Rows("select * from ygsj where ID='972'").GetCount(), 1) << "the staff row stays";
  // The deleted line leaves the grid and doesn't turn back into 未打卡; the day shows up again with
  // the next query.
  EXPECT_EQ(grid_->RowCount(), 1);

  // Marked again, then deleted at another desk while this desk's question is open: this desk's delete
  // is refused with the message and takes nothing else.
  window_->OnQueryClicked();
  ASSERT_EQ(GridLines(), Lines{"2024-03-06|吴考勤|未打卡||"});
  grid_->SetCurrentCell(1, 2);
  dialogs.Message(kAnswerYes, QStringLiteral("是否把员工： 吴考勤 设置为[旷工]吗？"));
  window_->OnMarkSelected(QStringLiteral("旷工"));
  const std::string again = grid_->Text(1, 6).toStdString();
  ASSERT_NE(again, "");
  // The order matters: the first answer runs its callback while the question is open and removes
  // both rows, and the second expects the refusal that follows.
  dialogs
      .Message(kAnswerYes, QString(),
               [&] {
                 SeedCompanyDatabase({"delete from kqdk where ID=" + again,
                                      "delete from ygjlcf where TYPE='5' and DJID='" + again + "'"});
               })
      .Message(kAnswerOk, QString::fromUtf8(kRecordDeletedText.data(), kRecordDeletedText.size()));
  window_->OnMarkSelected(QStringLiteral("删除"));
  EXPECT_EQ(dialogs.Pending(), 0);
  // Marking again brought the counts back to records_before and deductions_before, and the other
  // desk's deletion took one from each. The same totals as after the first deletion show that this
  // desk removed nothing more.
  EXPECT_EQ(Rows("select ID from kqdk").GetCount(), records_before - 1);
  EXPECT_EQ(Rows("select ID from ygjlcf").GetCount(), deductions_before - 1);
}

// A mark's fine stored before the settings window read figures strictly, in full-width digits, is
// posted at its value, not at 0.
TEST_F(AttendanceSheetWindowTest, AFineStoredInFullWidthDigitsIsPostedAtItsValue) {
  SeedCompanyDatabase({"update kqsz set YCSJ='５０' where ID=9703"});
  Range({2024, 3, 7}, {2024, 3, 7});
  Choose("组合框_员工", "吴考勤");
  Tick({"未打卡"});
  window_->OnQueryClicked();
  ASSERT_EQ(GridLines(), Lines{"2024-03-07|吴考勤|未打卡||"});
  grid_->SetCurrentCell(1, 2);
  dialogs.Message(kAnswerYes, QStringLiteral("是否把员工： 吴考勤 设置为[旷工]吗？"));
  window_->OnMarkSelected(QStringLiteral("旷工"));
  const std::string record_id = grid_->Text(1, 6).toStdString();
  ASSERT_NE(record_id, "");
  const RowSet deductions = Rows("select JE from ygjlcf where DJID='" + record_id + "'");
  ASSERT_EQ(deductions.GetCount(), 1);
  EXPECT_EQ(std::stod(deductions.GetItem(1).Get("JE")), -50);
  // Restores the fine and removes the new rows, since the later tests query the same tables, one
  // of them for this same day.
  SeedCompanyDatabase({"update kqsz set YCSJ='50' where ID=9703", "delete from kqdk where ID=" + record_id,
                       "delete from ygjlcf where DJID='" + record_id + "'"});
}

TEST_F(AttendanceSheetWindowTest, SummaryCountsLatenessEarlyLeaveAndMarksPerStaffMember) {
  Range({2024, 3, 4}, {2024, 3, 5});
  // Tab 1 is the summary, where the list of types is hidden and the grid gets its own columns.
  window_->Find<QTabBar>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  EXPECT_FALSE(types_->isVisible());
  EXPECT_EQ(grid_->Text(0, 2), QStringLiteral("迟到次数"));
  window_->OnQueryClicked();
  // 周考勤: 08:10 against 08:00 + 5 is 5 minutes late; 17:00 leaves on time; the record of a deleted
  // shift counts nothing. 吴考勤: 12:30 against 12:00 + 0. The staff member out of use is left out.
  ASSERT_EQ(grid_->RowCount(), 3);
  // A count of zero shows as an empty cell. 吴考勤 has no clock-out, hence no early leave, and the 事假
  // record 9716 gives the 1 under personal leave.
  const struct {
    int row;
    const char* name;
    const char* late_count;
    const char* late_minutes;
    const char* early_count;
    const char* personal_leave;
  } cases[] = {{1, "周考勤", "1", "5", "", ""}, {2, "吴考勤", "1", "30", "", "1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(grid_->Text(c.row, 1), QString::fromUtf8(c.name));
    EXPECT_EQ(grid_->Text(c.row, 2), QString::fromUtf8(c.late_count)) << c.name;
    EXPECT_EQ(grid_->Text(c.row, 3), QString::fromUtf8(c.late_minutes)) << c.name;
    EXPECT_EQ(grid_->Text(c.row, 4), QString::fromUtf8(c.early_count)) << c.name;
    EXPECT_EQ(grid_->Text(c.row, 6), QString::fromUtf8(c.personal_leave)) << c.name;
  }
}

TEST_F(AttendanceSheetWindowTest, AnOvernightShiftCountsLatenessAfterMidnightAndLeavingBeforeIt) {
  // The night shift runs 22:00-06:00: clocking in at 00:30 is 150 minutes late for the shift that began
  // the evening before; clocking out at 23:00 leaves 420 minutes before the next morning's end.
  SeedCompanyDatabase({"insert into ygsj (ID, BH, MC, XS) values (974, 'Q4', '郑夜班', '假')",
                       "insert into kqsz (ID, LX, MC, RQ, RQ1, YCSJ) values (9704, '0', '夜班', '22:00', '06:00', "
                       "'0')",
                       "insert into kqdk (ID, YGID, RQ, LX, SJ, BC) values (9721, '974', '2024-03-07', '上班', "
                       "'00:30', '夜班'), (9722, '974', '2024-03-07', '下班', '23:00', '夜班')"});
  Range({2024, 3, 7}, {2024, 3, 7});
  window_->Find<QTabBar>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  window_->OnQueryClicked();
  // Collected by name and compared after the cleanup, so the position of the row doesn't matter
  // and the seeded night shift is gone before the check.
  std::vector<QString> shown;
  for (int row = 1; row < grid_->RowCount(); ++row)
    if (grid_->Text(row, 1) == QStringLiteral("郑夜班"))
      for (int column = 2; column <= 5; ++column) shown.push_back(grid_->Text(row, column));
  SeedCompanyDatabase({"delete from kqdk where ID in (9721, 9722)", "delete from kqsz where ID=9704",
                       "delete from ygsj where ID=974"});
  // With a grace of 0 the minutes are the full distances: 22:00 to 00:30 is 150, and 23:00 to
  // 06:00 is 420.
  EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("150"), QStringLiteral("1"),
                                         QStringLiteral("420")}));
}

}  // namespace
}  // namespace vz
