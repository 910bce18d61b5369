// The wage calculation offscreen against the built host and a fresh company database: the period
// caption, the grid's figures per staff member, the save checks, the saved sheet with its lines,
// settled orders and postings, and a month saved again.
#include "client/staff/wage_calculation_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "client/documents/document_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "client/shell/testing/key_stops.h"
#include "client/staff/commission_scheme_window.h"
#include "client/staff/staff_windows.h"
#include "client/stock/document_query_window.h"
#include "client/workorders/commission_entry_controller.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;
using ui::kAnswerYes;

// Drives the real window through its named controls and checks the grid, the message boxes and the
// stored rows. The company database is seeded once for the suite, so whatever a save writes
// outlasts its test. Settings are put back before each test, while saved sheets have to be cleared
// by the test that needs a clean start.
class WageCalculationWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // For March 2024 these rows bring W1 to 3000 base + 200 from the two wxyg rows + 20 by formula
    // (1000 * 0.02) - 30 other + 100 reward - 90 penalties = 3200. W2's rows of 2024-03-26 lie one
    // day past the period, so a wrong upper bound would show in the W2 figures. Sale 96102
    // completes inside the period, so only its KID keeps it from being settled.
    SeedCompanyDatabase({
        "insert into tcgs (ID, BH, MC, GSMX) values (9601, 'commission_formula', '接机2%', "
        "'<人员类别:受理员_维修>*<收费金额>*0.02')",
        "insert into ygsj (ID, BH, MC, XS, JBGZ, TCID) values (961, 'W1', '张技师', '假', 3000, '9601'), "
        "(962, 'W2', '李经理', '假', 123456.78, ''), (963, 'W3', '已离职', '真', 2000, '')",
        // In the period 02-26 .. 03-25 by completion date: 96101 (961's, with his commission rows) and a
        // sale; 96103 lies after it.
        "insert into wxsj (ID, KID, YGID, RQ, WGRQ, HJJE, JSID) values "
        "(96101, '1', '961', '2024-02-20', '2024-03-10 09:00', 1000, ''), "
        "(96102, '3', '961', '2024-03-10', '2024-03-10 09:00', 0, ''), "
        "(96103, '1', '962', '2024-03-26', '2024-03-26 09:00', 0, '')",
        "insert into wxyg (DJID, YGID, WXYTC, WXYQTTC) values ('96101', '961', '-150', '-30'), "
        "('96101', '961', '-50', '0'), ('96103', '962', '999', '999')",
        "insert into ygjlcf (YGID, RQ, TYPE, JE) values ('961', '2024-03-05 10:00', '1', 100), "
        "('961', '2024-03-06 10:00', '2', -40), ('961', '2024-03-07 08:40', '5', -50), "
        "('962', '2024-03-26 10:00', '1', 500)",
    });
  }

  // Both settings are written before each test because the caption test changes the reference to
  // "2". Left in place, that would select orders by FJRQ, a date the seeded orders are not given.
  // Settlement day 25 makes a wage month run from the 26th to the 25th.
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    Session().settings().SetWageSettlementDay("25");
    Session().settings().SetWageReferenceDate("");
  }
  void TearDown() override {
    // A test whose window closed itself after a save must have set window_ to null, or this would
    // call Destroy on a finished window.
    if (window_) window_->Destroy();
    DeskHostTest::TearDown();
  }

  void Open() {
    // The fixed clock makes March 2024 the month shown at the start. Showing the window also runs
    // the first calculation, so figures can be read right after Open, and a box the calculation
    // raises must be queued before it.
    window_ = new WageCalculationWindow([] { return DateTime{2024, 3, 20, 10, 0, 0}; });
    window_->Show();
    grid_ = window_->Find<ui::Grid>(QStringLiteral("高级表格1"));
  }
  // Setting the texts is enough for the window to follow: the caption is renewed and the grid
  // emptied without a key press. The figures of the new month need OnAddClicked.
  void SetMonth(const char* year, const char* month) {
    window_->Find<QLineEdit>(QStringLiteral("年编辑框"))->setText(QString::fromUtf8(year));
    window_->Find<QLineEdit>(QStringLiteral("月编辑框"))->setText(QString::fromUtf8(month));
  }
  QString Box(const char* name) const { return window_->Find<QLineEdit>(QString::fromUtf8(name))->text(); }
  QString Caption() const { return window_->Find<QLabel>(QStringLiteral("标签_时间段"))->text(); }
  // Row 0 holds the headings, so the search starts at 1, and a grid without staff has a RowCount
  // of 1.
  int RowOf(const char* bh) const {
    for (int row = 1; row < grid_->RowCount(); ++row)
      if (grid_->Text(row, 0) == QString::fromUtf8(bh)) return row;
    return -1;
  }
  // Columns 2 to 11 of the staff member's row, joined by "|".
  std::string Figures(const char* bh) const {
    const int row = RowOf(bh);
    // A missing staff member gives a readable mismatch instead of a read at row -1.
    if (row < 0) return "(none)";
    QStringList cells;
    for (int column = 2; column <= 11; ++column) cells << grid_->Text(row, column);
    return cells.join('|').toStdString();
  }
  void ChooseAccount(long long id) {
    auto* combo = window_->Find<QComboBox>(QStringLiteral("帐户组合框"));
    // An id the list does not offer makes findData return -1, which leaves no account selected,
    // and Save then stops at the account check.
    combo->setCurrentIndex(combo->findData(QVariant::fromValue<qlonglong>(id)));
  }
  QString BalloonText() const {
    return window_->Find<ui::BalloonTip>(QStringLiteral("气球提示框1"))->Box()->Hypertext();
  }
  // The tests share one database: a test that saves starts without the sheets others saved.
  static void RemoveSavedSheets() {
    // The order marks go together with the sheets. Otherwise 96101 would keep the JSID of a sheet
    // that is gone and might not count in the next calculation.
    SeedCompanyDatabase({"delete from gzmx where ID > 0", "delete from djfygl where ID > 0",
                         "delete from sfkmx where ID > 0", "delete from wxsj where KID='39'",
                         "update wxsj set JSID='' where ID > 0"});
  }
  static RowSet Rows(const std::string& sql) { return Session().data_service().SelectRows(sql); }
  // Reads the column named v of the first row, so each query passed in has to alias its result "as
  // v". Row numbers start at 1.
  static std::string Value(const std::string& sql) { return Rows(sql).GetItem(1).Get("v"); }

  WageCalculationWindow* window_ = nullptr;
  ui::Grid* grid_ = nullptr;
};

TEST_F(WageCalculationWindowTest, PeriodCaptionFollowsMonthAndReferenceSetting) {
  Open();
  EXPECT_EQ(Caption().toStdString(), "完工日期段： 2024-02-26 至 2024-03-25");
  // January's period begins in December of the year before, so the year has to step back with the
  // month.
  SetMonth("2024", "01");
  EXPECT_EQ(Caption().toStdString(), "完工日期段： 2023-12-26 至 2024-01-25");
  Session().settings().SetWageReferenceDate("2");
  // The reference setting is read again when the month changes. The month really has to differ,
  // here 01 to 03, because QLineEdit sends no change signal when the same text is set.
  SetMonth("2024", "03");
  EXPECT_EQ(Caption().toStdString(), "发件日期段： 2024-02-26 至 2024-03-25");
  EXPECT_EQ(window_->Period().date_field, "FJRQ");
}

// The attendance figure is shown in its own column but is already part of the penalties (40 + 50 =
// 90), so it is not deducted twice. The last total leaves out both commission columns: 3200 - 220
// + 30 = 3010.
TEST_F(WageCalculationWindowTest, GridShowsEachStaffMembersFigures) {
  Open();
  // Base | commission 150 + 50 plus the formula's 2% of 1000 | other | attendance | subsidy | reward |
  // penalty 40 + attendance 50 | remark | totals.
  EXPECT_EQ(Figures("W1"), "3000.00|220.00|-30.00|50.00||100.00|90.00||3200.00|3010.00");
  EXPECT_EQ(Figures("W2"), "123456.78|0.00|0.00|0.00|||||123456.78|123456.78");
  EXPECT_EQ(RowOf("W3"), -1) << "staff out of use are left out";
  EXPECT_EQ(grid_->Text(RowOf("W1"), 12), QStringLiteral("961"));
  EXPECT_TRUE(grid_->IsReadOnly(RowOf("W1"), 3));
  EXPECT_FALSE(grid_->IsReadOnly(RowOf("W1"), 9)) << "only the remark takes typing";

  // A subsidy typed in by hand enters both totals when they are computed again.
  grid_->SetText(RowOf("W1"), 6, QStringLiteral("10"));
  // Setting the cell does not by itself renew the totals here. The subsidy of 10 raises both: 3200
  // to 3210 and 3010 to 3020.
  window_->ComputeTotals();
  EXPECT_EQ(grid_->Text(RowOf("W1"), 10), QStringLiteral("3210.00"));
  EXPECT_EQ(grid_->Text(RowOf("W1"), 11), QStringLiteral("3020.00"));
  double sum = 0;
  // The total box sums column 10, the total with commissions, over all staff rows and not only W1
  // and W2.
  for (int row = 1; row < grid_->RowCount(); ++row) sum += grid_->Text(row, 10).toDouble();
  EXPECT_EQ(Box("合计编辑框"), QString::number(sum, 'f', 2));
}

TEST_F(WageCalculationWindowTest, FutureMonthWarnsAndRunsImpossibleMonthStops) {
  Open();
  // April's period starts on 2024-03-26, after W1's orders and entries, so only the base wage
  // remains. W2 would not do for this check, since the seeded rows of that day fall into April.
  SetMonth("2024", "04");
  dialogs.Message(kAnswerOk, QStringLiteral("日期设置超过现在时间！"));
  window_->OnAddClicked();
  EXPECT_EQ(Figures("W1"), "3000.00|0.00|0.00|0.00|||||3000.00|3000.00")
      << "the run went on and found nothing";

  SetMonth("2024", "13");
  dialogs.Message(kAnswerOk, QStringLiteral("日期设置错误！"));
  window_->OnAddClicked();
  EXPECT_EQ(grid_->RowCount(), 1) << "nothing was worked out for the month shown";
}

TEST_F(WageCalculationWindowTest, SaveChecksStopBeforeWriting) {
  // Each step mends only what the previous refusal named, which pins the order of the checks:
  // account, year, month, then the grid. The year and month balloons appear although changing the
  // month has already emptied the grid.
  Open();
  window_->Save();
  EXPECT_EQ(BalloonText(), QStringLiteral("请选择帐户！"));
  ChooseAccount(284);
  SetMonth("1998", "03");
  window_->Save();
  EXPECT_EQ(BalloonText(), QStringLiteral("年份错误！"));
  SetMonth("2024", "13");
  window_->Save();
  EXPECT_EQ(BalloonText(), QStringLiteral("月份错误！"));
  SetMonth("2024", "03");
  window_->OnAddClicked();
  dialogs.Message(kAnswerNo, QStringLiteral("工资保存后相关维修工单将不能再修改[完工日期],是否继续保存？"));
  window_->Save();
  // With only the heading row left, Save refuses before it asks the question about completion
  // dates, so a single box is queued here.
  grid_->SetRowCount(1);
  dialogs.Message(kAnswerOk, QStringLiteral("无保存工资信息！"));
  window_->Save();
  EXPECT_EQ(Value("select count(*) as v from wxsj where KID='39'"), "0");
}

// Starts without RemoveSavedSheets, so no earlier test may leave a March sheet behind, or the
// first save would also ask whether to recalculate.
TEST_F(WageCalculationWindowTest, SavedSheetPaysTheTotalAndSettlesThePeriodsOrders) {
  Open();
  ChooseAccount(284);
  window_->Find<QLineEdit>(QStringLiteral("备注编辑框"))->setText(QStringLiteral("三月工资"));
  // Read before the save because the window closes on success. The postings below are compared
  // with this figure.
  const std::string total = Box("合计编辑框").toStdString();
  const int staff_rows = grid_->RowCount() - 1;
  dialogs.Message(kAnswerYes, QStringLiteral("工资保存后相关维修工单将不能再修改[完工日期],是否继续保存？"))
      .Message(kAnswerOk, QStringLiteral("保存成功！"));
  window_->Save();
  EXPECT_TRUE(window_->IsFinished()) << "a saved sheet closes the window";
  window_ = nullptr;

  const Row head = Rows("select * from wxsj where KID='39'").GetItem(1);
  const std::string sheet = head.Get("ID");
  ASSERT_NE(sheet, "");
  EXPECT_EQ(head.Get("BH"), "202403");
  EXPECT_EQ(head.Get("SH"), "3");
  EXPECT_EQ(head.Get("JSFS"), "WGRQ");
  EXPECT_EQ(head.Get("ZDY1"), "2024-02-26 00:00");
  EXPECT_EQ(head.Get("ZDY2"), "2024-03-25 23:59");
  EXPECT_EQ(head.Get("BZ"), "三月工资");
  EXPECT_EQ(Value("select count(*) as v from gzmx where DJID='" + sheet + "'"), std::to_string(staff_rows));
  EXPECT_DOUBLE_EQ(std::stod(Value("select HJ as v from gzmx where DJID='" + sheet + "' and YGID='961'")),
                   3200);
  // 96102 is a sale and 96103 completes a day late, so both stay unmarked. JSID holds the ID of
  // the sheet that settled the order.
  EXPECT_EQ(Value("select group_concat(ID order by ID) as v from wxsj where JSID='" + sheet + "'"), "96101")
      << "only the period's repair orders";
  // The two postings cancel out: 257 takes the total and the paying account 284 the same amount
  // with a minus sign. Sorting by ZHID fixes which one comes first.
  const RowSet postings = Rows("select ZHID, JE from djfygl where DJID='" + sheet + "' order by ZHID");
  ASSERT_EQ(postings.GetCount(), 2);
  EXPECT_EQ(postings.GetItem(1).Get("ZHID"), "257");
  EXPECT_DOUBLE_EQ(std::stod(postings.GetItem(1).Get("JE")), std::stod(total));
  EXPECT_EQ(postings.GetItem(2).Get("ZHID"), "284");
  EXPECT_DOUBLE_EQ(std::stod(postings.GetItem(2).Get("JE")), -std::stod(total));
  EXPECT_EQ(Value("select concat(TYPE, ZHID) as v from sfkmx where DJID='" + sheet + "'"), "出284");

  // The same month again: No leaves everything; Yes recalculates with one set of postings.
  Open();
  ChooseAccount(284);
  // The question about completion dates comes first and the one about the existing month second.
  // Answering No to the second keeps the window open, so the next save can use it again.
  dialogs.Message(kAnswerYes).Message(kAnswerNo, QStringLiteral("本月工资已核算，是否需要重新核算？"));
  window_->Save();
  EXPECT_FALSE(window_->IsFinished());
  EXPECT_EQ(Value("select BZ as v from wxsj where ID='" + sheet + "'"), "三月工资");

  dialogs.Message(kAnswerYes)
      .Message(kAnswerYes, QStringLiteral("本月工资已核算，是否需要重新核算？"))
      .Message(kAnswerOk, QStringLiteral("保存成功！"));
  window_->Save();
  window_ = nullptr;
  // A recalculation keeps the sheet's ID and replaces its lines and postings. A second sheet or
  // doubled rows would pay the month twice.
  EXPECT_EQ(Value("select count(*) as v from wxsj where KID='39'"), "1");
  EXPECT_EQ(Value("select BZ as v from wxsj where ID='" + sheet + "'"), "");
  EXPECT_EQ(Value("select count(*) as v from djfygl where DJID='" + sheet + "'"), "2");
  EXPECT_EQ(Value("select count(*) as v from sfkmx where DJID='" + sheet + "'"), "1");
  EXPECT_EQ(Value("select count(*) as v from gzmx where DJID='" + sheet + "'"), std::to_string(staff_rows));
}

// A line's remark takes what gzmx.BZ holds: typed past it, the cell keeps 250 characters, stored whole.
// A remark the database cannot hold (a character gbk has not, or a text longer than the column that came
// in past the editor) is refused naming the field and the line's employee, and nothing is stored.
TEST_F(WageCalculationWindowTest, ALineRemarkTakesWhatItsColumnHoldsAndARefusalNamesTheFieldAndEmployee) {
  RemoveSavedSheets();
  Open();
  ChooseAccount(284);
  const int row = RowOf("W2");
  ASSERT_GT(row, 0);
  const QString full(250, QChar(0x5907));
  // 251 characters are typed and the last one is dropped, so the cell ends exactly at the column's
  // limit.
  ASSERT_TRUE(ui::EditCell(*grid_, row, kWageRemark, full + QStringLiteral("注")));
  EXPECT_EQ(grid_->Text(row, kWageRemark), full) << "the cell keeps what the column holds";

  const auto put_into_editor = [this, row](const QString& text) {
    auto* editor = qobject_cast<QLineEdit*>(grid_->StartEdit(row, kWageRemark));
    ASSERT_NE(editor, nullptr);
    // The cell still holds the previous text, which clear removes so that the inserted remark
    // stands alone.
    editor->clear();
    editor->insert(text);  // as an input method commits it
    grid_->CommitEdit();
  };
  const struct {
    const char* what;
    QString remark;
    bool through_editor;
    QString reason;
  } refused[] = {
      {"an emoji", QStringLiteral("已发放\U0001F600"), true,
       QStringLiteral("有数据库不能保存的字符（如表情符号），不能保存！")},
      {"a character gbk has not", QStringLiteral("已发放\u0E01"), true,
       QStringLiteral("有数据库不能保存的字符（如表情符号），不能保存！")},
      {"251 characters set past the editor", full + QStringLiteral("注"), false,
       QStringLiteral("最多 250 个字符，不能保存！")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    if (c.through_editor)
      put_into_editor(c.remark);
    else
      grid_->SetText(row, kWageRemark, c.remark);
    // Makes sure the unsuitable text really reached the cell. If the editor had filtered or
    // shortened it, the refusal below would prove nothing.
    ASSERT_EQ(grid_->Text(row, kWageRemark), c.remark);
    const QString shown = QStringLiteral("【备注】第 %1 行（李经理），").arg(row) + c.reason;
    // The remark is refused only after the question has been answered Yes, so two boxes are queued
    // for each case.
    dialogs.Message(kAnswerYes).Message(kAnswerOk, shown);
    window_->Save();
    ASSERT_FALSE(dialogs.ShownBoxes().empty());
    EXPECT_EQ(dialogs.ShownBoxes().back().text, shown);
    EXPECT_FALSE(window_->IsFinished());
    // Head, lines and order marks are all checked, as a refusal over one line must not leave part
    // of a sheet behind.
    EXPECT_EQ(Value("select count(*) as v from wxsj where KID='39'"), "0");
    EXPECT_EQ(Value("select count(*) as v from gzmx"), "0");
    EXPECT_EQ(Value("select count(*) as v from wxsj where JSID<>''"), "0");
  }

  // Exactly 250 characters is the longest remark that still saves, and the same window can save
  // once the cell is mended.
  ASSERT_TRUE(ui::EditCell(*grid_, row, kWageRemark, full));
  dialogs.Message(kAnswerYes).Message(kAnswerOk, QStringLiteral("保存成功！"));
  window_->Save();
  window_ = nullptr;
  EXPECT_EQ(QString::fromStdString(Value("select BZ as v from gzmx where YGID='962'")), full);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WageCalculationWindowTest, AnotherMonthAfterTheRunEmptiesTheGridSoItsSheetHoldsOnlyItsOwnFigures) {
  RemoveSavedSheets();
  Open();
  ChooseAccount(284);
  ASSERT_EQ(Figures("W1"), "3000.00|220.00|-30.00|50.00||100.00|90.00||3200.00|3010.00");
  // March's figures are in the grid at this point. If they stayed, a save would store them under
  // 202402.
  SetMonth("2024", "02");
  EXPECT_EQ(grid_->RowCount(), 1);
  EXPECT_EQ(Box("合计编辑框"), QString());
  dialogs.Message(kAnswerOk, QStringLiteral("无保存工资信息！"));
  window_->Save();
  EXPECT_EQ(Value("select count(*) as v from wxsj where KID='39'"), "0");
  EXPECT_EQ(Value("select count(*) as v from wxsj where JSID<>''"), "0");

  // Worked out for February and saved: February's sheet holds February's figures.
  window_->OnAddClicked();
  dialogs.Message(kAnswerYes).Message(kAnswerOk, QStringLiteral("保存成功！"));
  window_->Save();
  window_ = nullptr;
  const std::string sheet = Value("select ID as v from wxsj where KID='39' and BH='202402'");
  ASSERT_NE(sheet, "");
  EXPECT_DOUBLE_EQ(std::stod(Value("select HJ as v from gzmx where DJID='" + sheet + "' and YGID='961'")),
                   3000);
  // Order 96101 is dated 2024-02-20, inside February's period of 01-26 to 02-25, but was completed
  // on 03-10. No mark shows that the completion date decides.
  EXPECT_EQ(Value("select count(*) as v from wxsj where JSID<>''"), "0") << "no order of March marked";
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WageCalculationWindowTest, OrdersAnotherSheetSettledAreLeftOutAndNamedButTheMonthsOwnStillCount) {
  RemoveSavedSheets();
  // February's sheet settled 96101 when its completion day lay in February's period; the day moved since.
  SeedCompanyDatabase({"insert into wxsj (ID, KID, BH, SH) values (96190, '39', '202402', '3')",
                       "update wxsj set JSID='96190', BH='WX96101' where ID=96101"});
  // Queued before Open because the calculation that runs on showing the window raises this box.
  dialogs.Message(kAnswerOk,
                  QStringLiteral("以下工单已由其它工资单结算，不计入本月工资：\r\nWX96101【202402】"));
  Open();
  // Without the order W1 has 3000 + 100 - 90 = 3010, and both totals agree because no commission
  // is left.
  EXPECT_EQ(Figures("W1"), "3000.00|0.00|0.00|50.00||100.00|90.00||3010.00|3010.00")
      << "neither its commission rows nor the formula's share of it";
  ChooseAccount(284);
  dialogs.Message(kAnswerYes).Message(kAnswerOk, QStringLiteral("保存成功！"));
  window_->Save();
  window_ = nullptr;
  EXPECT_EQ(Value("select JSID as v from wxsj where ID=96101"), "96190") << "it stays February's";

  // An order the month's own sheet marked counts when the month is worked out again.
  const std::string march = Value("select ID as v from wxsj where KID='39' and BH='202403'");
  // The mark now names March's own sheet, so no warning is queued and the full 3200 returns.
  // Leaving such orders out would make every recalculation lose its commissions.
  SeedCompanyDatabase({"update wxsj set JSID='" + march + "' where ID=96101"});
  Open();
  EXPECT_EQ(Figures("W1"), "3000.00|220.00|-30.00|50.00||100.00|90.00||3200.00|3010.00");
  EXPECT_EQ(dialogs.Pending(), 0);
  RemoveSavedSheets();
}

TEST_F(WageCalculationWindowTest, DeletingTheSheetInTheDocumentQueryFreesItsOrdersForCommissionEdits) {
  RemoveSavedSheets();
  Open();
  ChooseAccount(284);
  dialogs.Message(kAnswerYes).Message(kAnswerOk, QStringLiteral("保存成功！"));
  window_->Save();
  window_ = nullptr;
  const std::string sheet = Value("select ID as v from wxsj where KID='39' and BH='202403'");
  ASSERT_EQ(Value("select group_concat(ID) as v from wxsj where JSID='" + sheet + "'"), "96101");

  auto* query = new DocumentQueryWindow();
  query->Show();
  // The sheet is dated by the fixed clock, 2024-03-20, so this range has to include that day.
  query->Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(QDate(2024, 3, 1));
  query->Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(QDate(2024, 3, 31));
  query->Search();
  auto* list = query->Find<ui::Grid>(QStringLiteral("高级表格1"));
  int row = -1;
  for (int r = 1; r < list->RowCount(); ++r)
    if (list->Text(r, 2) == QStringLiteral("202403")) row = r;
  ASSERT_GT(row, 0);
  // DeleteDocument works on the current row, so the sheet's row must be selected first.
  list->SetCurrentCell(row, 1);
  dialogs.Message(kAnswerYes, QStringLiteral("此操作将在信息库中删除一条记录"))
      .Message(kAnswerOk, QStringLiteral("数据已删除！"));
  query->DeleteDocument();
  // TearDown only knows window_, so this second window has to be destroyed here.
  query->Destroy();

  EXPECT_EQ(Value("select count(*) as v from wxsj where ID='" + sheet + "'"), "0");
  EXPECT_EQ(Value("select JSID as v from wxsj where ID=96101"), "") << "the deleted sheet's mark is gone";
  DocumentService documents(Session().data_client());
  // The commission cell as a list read now shows it.
  ShownOrders listed = ListedTechnicians(Session().data_service(), {96101});
  listed[96101].cells.Set("WXYTC", Value("select WXYTC as v from wxsj where ID=96101"));
  // An empty result means the cell was saved. The 80 stays in the shared database, as
  // RemoveSavedSheets does not reset that column.
  EXPECT_EQ(SaveCommissionCell(Session().data_service(), documents, "WXYTC", "96101", "80", listed), "");
  EXPECT_EQ(Value("select WXYTC as v from wxsj where ID=96101"), "80");
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(WageCalculationWindowTest, ModuleCodesMakeTheRealWindows) {
  RegisterStaffWindows();
  const ModuleEntry* wages = FindModule("4101");
  const ModuleEntry* schemes = FindModule("1151");
  // Both entries and their factories are checked before use, since the lines below dereference
  // them.
  ASSERT_TRUE(wages && FactoryOf(*wages) && schemes && FactoryOf(*schemes));
  EXPECT_EQ(wages->way, OpenWay::kModal);
  EXPECT_EQ(schemes->way, OpenWay::kModal);
  // The factories hand over plain pointers, and the unique_ptr deletes the windows, which are
  // never shown.
  std::unique_ptr<ui::Window> wage_window(FactoryOf(*wages)(*wages));
  std::unique_ptr<ui::Window> scheme_window(FactoryOf(*schemes)(*schemes));
  EXPECT_NE(dynamic_cast<WageCalculationWindow*>(wage_window.get()), nullptr);
  EXPECT_NE(dynamic_cast<CommissionSchemeWindow*>(scheme_window.get()), nullptr);
}

// By the keys alone: Enter and Tab step through the wage month, each line's remark (the one cell that
// takes typing) line by line, the account and the sheet's remark, passing the worked-out totals by, and
// Shift+Tab takes them back.
TEST_F(WageCalculationWindowTest, EnterAndTabStepThroughMonthRemarksAndAccountAndShiftTabBack) {
  Open();
  window_->activateWindow();
  // Keyboard focus needs an active window, so the activation is processed before the walk begins.
  QCoreApplication::processEvents();
  ASSERT_GE(grid_->RowCount(), 3) << "the staff in use are listed";
  std::vector<std::string> stops = {"年编辑框", "月编辑框"};
  // The stops are built from the rows present, one remark cell per staff member, so the walk does
  // not depend on how many staff the database holds.
  for (int row = 1; row < grid_->RowCount(); ++row)
    stops.push_back("高级表格1[" + std::to_string(row) + "," + std::to_string(kWageRemark) + "]");
  stops.insert(stops.end(), {"帐户组合框+list", "备注编辑框"});
  testing_support::WalkStops(*window_, stops);
}

}  // namespace
}  // namespace vz
