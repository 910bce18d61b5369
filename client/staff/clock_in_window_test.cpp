// The clock-in window and the attendance settings offscreen against the built host and a fresh company
// database, on a clock the tests set: the records and deductions written, the refusals, the input
// mode, the staff lock, and the settings window reloading the clock-in window's shifts.
#include "client/staff/clock_in_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include "client/shell/desk_session.h"
#include "client/shell/testing/desk_host.h"
#include "client/staff/attendance_settings_window.h"
#include "common/ini_file.h"
#include "common/testing/refused_numbers.h"
#include "platform/ui/bars.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz {
namespace {

using ui::kAnswerNo;
using ui::kAnswerOk;

// Delivers the key straight to the widget. sendEvent returns only after the event is handled and
// does not take ownership, so the event can live on the stack.
void PressKey(QWidget& target, int key, const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &event);
}

// Opens clock-in windows on a settable time. The tests run on separate days, 4 to 9 March 2024, so
// a count filtered by RQ sees only the records of its own test.
class ClockInWindowTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    // Staff 962 has XS '真' and must not be found; the other three can clock in. In kqsz, LX '0'
    // marks a shift with start, end and grace minutes, and LX '1' a deduction rule with a range of
    // minutes and an amount.
    const char* const statements[] = {
        "insert into ygsj (ID, BH, MC, XS) values (961, 'K1', '张打卡', '假'), (962, 'K2', '离职员', '真'), "
        "(963, 'K3', '李迟到', '假'), (964, 'K4', '王早退', '假')",
        "insert into kqsz (ID, LX, MC, RQ, RQ1, YCSJ) values (9601, '0', '早班', '08:00', '17:00', '5'), "
        "(9602, '1', '迟到', '0', '10', '10'), (9603, '1', '迟到', '11', '30', '20')",
    };
    SeedCompanyDatabase({std::begin(statements), std::end(statements)});
  }

  void SetUp() override { SetUpAsAdministrator(); }

  // The clock lambda reads now_ at each call, so a test moves the time of an open window by
  // assigning now_. The window is created with new, and the tests end it with Destroy.
  ClockInWindow& Open(DateTime now) {
    now_ = now;
    auto* window = new ClockInWindow([this] { return now_; });
    window->Show();
    return *window;
  }
  static RowSet Rows(const std::string& sql) { return Session().data_service().SelectRows(sql); }
  // Finds a control by the object name the window gave it, so renaming a control there breaks the
  // lookup here. The name is printed when nothing is found.
  template <class T>
  static T& Control(ui::Window& window, const char* name) {
    T* control = window.Find<T>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return *control;
  }

  DateTime now_;
};

TEST_F(ClockInWindowTest, LateArrivalsEarnTheRuleDeductionInOneBatch) {
  ClockInWindow& window = Open({2024, 3, 4, 7, 50, 0});
  // Before the start window nothing is chosen and the make-up box opens type and shift.
  auto& shift = Control<QComboBox>(window, "组合框_班次");
  auto& type = Control<QComboBox>(window, "组合框_类型");
  EXPECT_EQ(shift.currentIndex(), -1);
  EXPECT_TRUE(Control<QCheckBox>(window, "选择框_补签").isChecked());
  EXPECT_TRUE(shift.isEnabled());
  // With no shift selected the window hands over a null shift, and the refusal comes back as text
  // instead of a dialog because ClockIn is called directly.
  EXPECT_EQ(window.ClockIn("961"), "请选择班次!");
  EXPECT_EQ(Control<QLabel>(window, "标签4").text(), QStringLiteral("2024-03-04    星期一"));

  shift.setCurrentIndex(0);
  type.setCurrentIndex(0);
  // The shift starts at 08:00 with 5 minutes' grace. 08:05:59 still counts as 5 minutes and costs
  // nothing. 08:15 is 15 - 5 = 10 minutes late, the top of the 0 to 10 rule, so -10. 08:50 is 45
  // minutes late, past the end of the 11 to 30 rule, and still earns that rule's -20.
  const struct {
    const char* staff;
    DateTime now;
    const char* amount;
  } cases[] = {{"961", {2024, 3, 4, 8, 5, 59}, ""},
               {"963", {2024, 3, 4, 8, 15, 0}, "-10"},
               {"964", {2024, 3, 4, 8, 50, 0}, "-20"}};
  for (const auto& c : cases) {
    now_ = c.now;
    EXPECT_EQ(window.ClockIn(c.staff), "") << c.staff;
    const RowSet records = Rows(std::string("select * from kqdk where YGID='") + c.staff + "'");
    ASSERT_EQ(records.GetCount(), 1) << c.staff;
    // Row sets count from 1, so this is the first and only record.
    const Row record = records.GetItem(1);
    EXPECT_EQ(record.Get("JE"), c.amount);
    EXPECT_EQ(record.Get("LX"), "上班");
    EXPECT_EQ(record.Get("BC"), "早班");
    EXPECT_EQ(record.Get("RQ"), "2024-03-04");
    char time[8];
    // Seconds are dropped, not rounded: 08:05:59 is stored as 08:05.
    std::snprintf(time, sizeof time, "%02d:%02d", c.now.hour, c.now.minute);
    EXPECT_EQ(record.Get("SJ"), time);
    const RowSet deductions = Rows(std::string("select * from ygjlcf where YGID='") + c.staff + "'");
    // An arrival within the grace writes the attendance record alone, with no deduction row beside
    // it.
    if (*c.amount == '\0') {
      EXPECT_EQ(deductions.GetCount(), 0) << c.staff;
      continue;
    }
    ASSERT_EQ(deductions.GetCount(), 1) << c.staff;
    // The deduction points back to its attendance record through DJID, which ties the two rows
    // together.
    EXPECT_EQ(deductions.GetItem(1).Get("DJID"), record.Get("ID"));
    // Compared as numbers, so the decimals the column adds to an amount make no difference.
    EXPECT_EQ(std::stod(deductions.GetItem(1).Get("JE")), std::stod(c.amount));
    EXPECT_EQ(deductions.GetItem(1).Get("TYPE"), "5");
    // The first 16 characters are the date, a space and hh:mm, which leaves out any seconds.
    EXPECT_EQ(deductions.GetItem(1).Get("RQ").substr(0, 16), std::string("2024-03-04 ") + time);
  }
  // Today's list shows the three events; a second clock-in of the same shift is refused.
  auto& today = Control<ui::ListView>(window, "超级列表框打卡列表");
  ASSERT_EQ(today.ItemCount(), 3);
  EXPECT_EQ(today.Text(1, 1), QStringLiteral("李迟到"));
  EXPECT_EQ(today.Text(1, 0), QStringLiteral("08:15"));
  EXPECT_EQ(window.ClockIn("961"), "此员工已打卡!");
  // A clock-out of the same shift is a separate event: 16:50 is 5 minutes early, with no early-leave rule.
  now_ = {2024, 3, 4, 16, 50, 0};
  type.setCurrentIndex(1);
  EXPECT_EQ(window.ClockIn("961"), "");
  EXPECT_EQ(Rows("select * from kqdk where YGID='961' and LX='下班'").GetCount(), 1);
  window.Destroy();
}

TEST_F(ClockInWindowTest, NumberModeFindsOnlyStaffInUseAndIsRemembered) {
  // 08:02 lies two minutes after the 08:00 start and within the grace, so the window picks the
  // shift by itself.
  ClockInWindow& window = Open({2024, 3, 5, 8, 2, 0});
  auto& mode = Control<QCheckBox>(window, "选择框_员工输入方式");
  EXPECT_FALSE(mode.isChecked());
  EXPECT_EQ(mode.text(), QStringLiteral("下拉选择员工"));
  // The automatic choice inside the start window locks type and shift.
  EXPECT_EQ(Control<QComboBox>(window, "组合框_班次").currentText(), QStringLiteral("早班"));
  EXPECT_FALSE(Control<QCheckBox>(window, "选择框_补签").isChecked());
  EXPECT_FALSE(Control<QComboBox>(window, "组合框_类型").isEnabled());
  mode.click();
  EXPECT_EQ(mode.text(), QStringLiteral("输入员工编号"));
  EXPECT_EQ(folder_.Read("sys.ini", "员工打卡设置", "打卡输入方式"), "真");
  auto& staff = Control<QComboBox>(window, "组合框_员工编号");
  // A staff member with XS '真', a number nobody has, and text with quotes that must be compared as
  // a plain value: all three end in the same message. The expected dialog is queued before the
  // call because the window shows it during the call.
  for (const char* number : {"K2", "NOBODY", "x' or '1'='1"}) {
    staff.setEditText(QString::fromUtf8(number));
    dialogs.Message(kAnswerOk, QStringLiteral("没有找到此编号的员工!"));
    window.OnConfirmClicked();
  }
  EXPECT_EQ(Rows("select * from kqdk where RQ='2024-03-05'").GetCount(), 0);
  staff.setEditText(QStringLiteral("K1"));
  // Return in the staff box takes the same path as the button, and no dialog is queued because
  // success shows none.
  PressKey(staff, Qt::Key_Return);
  EXPECT_EQ(Rows("select * from kqdk where RQ='2024-03-05' and YGID='961'").GetCount(), 1);
  window.Destroy();
  // The next window opens in number mode.
  ClockInWindow& again = Open({2024, 3, 5, 9, 0, 0});
  EXPECT_TRUE(Control<QCheckBox>(again, "选择框_员工输入方式").isChecked());
  again.Destroy();
}

TEST_F(ClockInWindowTest, StaffLockShowsTheOperatorAndRefusesAnyoneElse) {
  // Number mode is stored beforehand, so the checks below prove that the lock overrides the
  // remembered mode and writes the list mode back.
  ASSERT_TRUE(IniFile(Session().sys_ini_path().string()).Write("员工打卡设置", "打卡输入方式", "真"));
  (void)Session().data_client().ExecuteUpdate("insert into ygsj (ID, BH, MC, XS) values (" + Session().staff_id +
                                        ", 'ADM', '管理员', '假') on duplicate key update XS='假'");
  // Has to be set before the window opens, because OnCreate decides there whether the staff
  // controls are usable. The operator's staff row above is needed too, or the list would have no
  // entry to select.
  Session().settings().SetAttendanceStaffLocked(true);
  ClockInWindow& window = Open({2024, 3, 6, 8, 0, 0});
  auto& staff = Control<QComboBox>(window, "组合框_员工编号");
  auto& mode = Control<QCheckBox>(window, "选择框_员工输入方式");
  EXPECT_FALSE(staff.isEnabled());
  EXPECT_FALSE(mode.isEnabled());
  EXPECT_FALSE(mode.isChecked());
  EXPECT_EQ(staff.currentData().toString().toStdString(), Session().staff_id);
  EXPECT_EQ(folder_.Read("sys.ini", "员工打卡设置", "打卡输入方式"), "假");
  // The direct call goes past the disabled staff box, so this refusal comes from the id comparison
  // and not from the control.
  EXPECT_EQ(window.ClockIn("963"), "只能为自己打卡!");
  EXPECT_EQ(Rows("select * from kqdk where RQ='2024-03-06'").GetCount(), 0);
  // Confirming uses the entry the window selected for the operator; 08:00 is the shift's start, so
  // the shift is already chosen as well.
  window.OnConfirmClicked();
  EXPECT_EQ(Rows("select * from kqdk where RQ='2024-03-06' and YGID='" + Session().staff_id + "'").GetCount(), 1);
  window.Destroy();
}

TEST_F(ClockInWindowTest, ClockShowsTheTimeWithThePanelsLook) {
  ClockInWindow& window = Open({2024, 3, 7, 12, 34, 56});
  const QImage& image = window.ClockImage();
  ASSERT_FALSE(image.isNull());
  // Width 33, spacing 5 (pitch 39), thickness 6, gap 3, margins 3: the "1"'s upper right bar.
  EXPECT_EQ(image.pixelColor(34, 20), QColor(0, 255, 0));
  // This box holds the stroke thickness. Calling OnTimer directly redraws at once, without waiting
  // for the timer.
  Control<QLineEdit>(window, "编辑框4").setText(QStringLiteral("1"));
  window.OnTimer();
  EXPECT_NE(window.ClockImage().pixelColor(34, 20), QColor(0, 255, 0)) << "a one-pixel bar sits at x = 36";
  EXPECT_EQ(window.ClockImage().pixelColor(36, 20), QColor(0, 255, 0));
  window.Destroy();
}

TEST_F(ClockInWindowTest, SettingsEditShiftsAndRulesAndReloadTheClockIn) {
  // 09:02 is an hour past the stored 08:00 start, so no shift is chosen at first; the same time
  // fits once the start moves to 09:00.
  ClockInWindow& clock_in = Open({2024, 3, 8, 9, 2, 0});
  EXPECT_EQ(Control<QComboBox>(clock_in, "组合框_班次").currentIndex(), -1);
  int reloads = 0;
  // The callback both counts and reloads, standing in for the one the clock-in window passes when
  // its own button opens the settings.
  auto* settings = new AttendanceSettingsWindow([&] {
    ++reloads;
    clock_in.LoadShifts();
  });
  settings->Show();
  auto& list = Control<ui::ListView>(*settings, "超级列表框1");
  auto& name = Control<QComboBox>(*settings, "名称组合框");
  auto& from = Control<QLineEdit>(*settings, "时编辑框1");
  auto& to = Control<QLineEdit>(*settings, "时间编辑框1");
  auto& value = Control<QLineEdit>(*settings, "延迟编辑框2");
  auto& toolbar = Control<ui::ToolBar>(*settings, "工具条1");
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("上班时间"));
  EXPECT_EQ(Control<QLabel>(*settings, "标签8").text(), QStringLiteral("延迟："));
  EXPECT_EQ(name.currentText(), QStringLiteral("早班"));
  EXPECT_EQ(ui::Tag(&Control<QGroupBox>(*settings, "外形框2")), QStringLiteral("修改"));

  // Moving the shift to start at 09:00 makes the open clock-in window choose it for clocking in.
  from.setCursorPosition(0);
  PressKey(from, Qt::Key_0, QStringLiteral("0"));
  PressKey(from, Qt::Key_9, QStringLiteral("9"));
  EXPECT_EQ(from.text(), QStringLiteral("09:00")) << "typing overwrites in place";
  PressKey(from, Qt::Key_Backspace);
  EXPECT_EQ(from.text(), QStringLiteral("09:00"));
  // The numbers select the toolbar actions: 1 starts a new entry, 2 saves, 3 deletes and 4 closes
  // the window.
  settings->OnToolbarClicked(2);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(Rows("select * from kqsz where ID=9601").GetItem(1).Get("RQ"), "09:00");
  EXPECT_EQ(Control<QComboBox>(clock_in, "组合框_班次").currentText(), QStringLiteral("早班"));
  EXPECT_EQ(Control<QComboBox>(clock_in, "组合框_类型").currentIndex(), 0);

  // A new shift needs a name and a delay that is a number.
  settings->OnToolbarClicked(1);
  EXPECT_EQ(ui::Tag(&Control<QGroupBox>(*settings, "外形框2")), QStringLiteral("新增"));
  EXPECT_EQ(from.text(), QStringLiteral("00:00"));
  dialogs.Message(kAnswerOk, QStringLiteral("请输入名称!"));
  settings->OnToolbarClicked(2);
  // The apostrophe has to arrive in the stored name as typed; the queries below double it only
  // because SQL requires that inside a literal.
  name.setEditText(QStringLiteral("夜班 O'Neil"));
  value.setText(QStringLiteral("abc"));
  dialogs.Message(kAnswerOk, QStringLiteral("延迟要为数字！"));
  settings->OnToolbarClicked(2);
  // The save refused for the delay must not leave a row behind, even though the name was already
  // valid.
  EXPECT_EQ(Rows("select * from kqsz where MC='夜班 O''Neil'").GetCount(), 0);
  value.setText(QStringLiteral("5"));
  settings->OnToolbarClicked(2);
  EXPECT_EQ(Rows("select * from kqsz where MC='夜班 O''Neil' and YCSJ='5' and LX='0'").GetCount(), 1);
  EXPECT_EQ(list.ItemCount(), 2);

  // The deduction tab: its columns, the amount label, and the marks that use only the amount.
  Control<QTabBar>(*settings, "高级选择夹1").setCurrentIndex(1);
  EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("原因"));
  EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("扣款(元)"));
  EXPECT_EQ(Control<QLabel>(*settings, "标签8").text(), QStringLiteral("扣款："));
  ASSERT_EQ(list.ItemCount(), 2);
  settings->OnToolbarClicked(1);
  EXPECT_EQ(from.text(), QStringLiteral("0"));
  EXPECT_EQ(to.text(), QStringLiteral("0"));
  // The first three marks take an amount only, so both minute boxes are disabled; the last one is
  // measured in minutes and opens them again.
  for (const char* mark : {"旷工", "事假", "病假", "迟到"}) {
    name.setCurrentIndex(name.findText(QString::fromUtf8(mark)));
    // Called by hand because the selection is made in code and not by an operator.
    settings->OnNameSelected();
    const bool amount_only = std::string_view(mark) != "迟到";
    EXPECT_EQ(from.isEnabled(), !amount_only) << mark;
    EXPECT_EQ(to.isEnabled(), !amount_only) << mark;
  }

  // No to the delete question deletes nothing but still reloads.
  dialogs.Message(kAnswerNo, QStringLiteral("确定要删除设置吗?"));
  const int before = reloads;
  settings->OnToolbarClicked(3);
  EXPECT_EQ(reloads, before + 1);
  EXPECT_EQ(Rows("select * from kqsz where LX='1'").GetCount(), 2);
  // Goes through the toolbar itself, unlike the direct calls above, so the link from button to
  // handler is covered too.
  toolbar.Press(4);
  EXPECT_TRUE(settings->IsFinished());
  clock_in.Destroy();
}

TEST_F(ClockInWindowTest, SettingsButtonOpensTheSettingsModallyAndTheirSaveChoosesAgain) {
  ClockInWindow& clock_in = Open({2024, 3, 9, 10, 1, 0});
  auto& shift = Control<QComboBox>(clock_in, "组合框_班次");
  EXPECT_EQ(shift.currentIndex(), -1);
  // Registered before the click, because the modal window holds the click until it closes. The
  // script moves the start to 10:00, saves and ends the window; 10:01 then falls just after the
  // new start.
  dialogs.ModalWindow(QStringLiteral("考勤设置"), [](ui::Window& settings) {
    settings.Find<QLineEdit>(QStringLiteral("时编辑框1"))->setText(QStringLiteral("10:00"));
    static_cast<AttendanceSettingsWindow&>(settings).OnToolbarClicked(2);
    settings.Destroy();
  });
  Control<QPushButton>(clock_in, "按钮3").click();
  // Nothing left pending proves that the settings window really opened and ran the script.
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(shift.currentText(), QStringLiteral("早班"));
  EXPECT_FALSE(Control<QCheckBox>(clock_in, "选择框_补签").isChecked());
  clock_in.Destroy();
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// A settings row another desk changes while this desk has it selected: the save writes only what the
// operator changed here.
class AttendanceSettingsSaveTest : public testing_support::DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    if (!host_->problem().empty()) return;
    SeedCompanyDatabase(
        {"insert into kqsz (ID, LX, MC, RQ, RQ1, YCSJ) values "
         "(9701, '1', '迟到', '0', '10', '10'), (9702, '1', '早退', '0', '10', '15')"});
  }
  void SetUp() override { SetUpAsAdministrator(); }
  void TearDown() override {
    // The tests here leave their window open, so it is closed at this point, also after a failed
    // assertion. QPointer turns null if the window was deleted earlier, which makes the check
    // valid in both cases.
    if (window_ && !window_->IsFinished()) window_->Destroy();
    DeskHostTest::TearDown();
  }
  // What another desk writes straight into the company database.
  static void OtherDesk(const std::string& sql) { SeedCompanyDatabase({sql}); }
  // Reads the row from the database again, so the checks see what was stored and not what the
  // window shows.
  static Row Stored(const std::string& id) {
    return Session().data_service().SelectRow("select * from kqsz where ID='" + id + "'");
  }

  QPointer<AttendanceSettingsWindow> window_;
};

TEST_F(AttendanceSettingsSaveTest, SaveKeepsWhatAnotherDeskChangedInTheSelectedRow) {
  window_ = new AttendanceSettingsWindow();
  window_->Show();
  window_->Find<QTabBar>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  auto* list = window_->Find<ui::ListView>(QStringLiteral("超级列表框1"));
  auto* to = window_->Find<QLineEdit>(QStringLiteral("时间编辑框1"));
  ASSERT_EQ(list->ItemCount(), 2);
  ASSERT_EQ(list->Current(), 0);
  ASSERT_EQ(to->text(), QStringLiteral("10"));

  // The other desk raises the deduction; the operator here widens the range and saves.
  OtherDesk("update kqsz set YCSJ='12' where ID=9701");
  // The form still holds the old amount 10 while the database has 12. Only the changed upper
  // limit, 10 to 20, may be written; saving the whole form would put the 10 back.
  to->setText(QStringLiteral("20"));
  window_->OnToolbarClicked(2);
  Row stored = Stored("9701");
  EXPECT_EQ(stored.Get("RQ1"), "20");
  EXPECT_EQ(stored.Get("YCSJ"), "12") << "the other desk's deduction was written over";
  EXPECT_EQ(stored.Get("MC"), "迟到");
  EXPECT_EQ(list->Text(0, 3), QStringLiteral("12")) << "the reloaded list shows what is stored";

  // A save with nothing changed writes nothing over the other desk's range.
  list->SetCurrent(1);
  // Loads row 9702 into the form before the other desk changes it, so the form keeps RQ 0 while
  // the database moves to 3.
  window_->OnListItemSelected();
  OtherDesk("update kqsz set RQ='3' where ID=9702");
  window_->OnToolbarClicked(2);
  stored = Stored("9702");
  EXPECT_EQ(stored.Get("RQ"), "3");
  EXPECT_EQ(stored.Get("YCSJ"), "15");
}

// A new deduction rule whose minutes or amount are no number is refused naming the field and nothing is
// stored; read as a whole, it is stored as typed.
TEST_F(AttendanceSettingsSaveTest, ARuleWhoseMinutesOrDeductionAreNoNumberIsRefused) {
  window_ = new AttendanceSettingsWindow();
  window_->Show();
  window_->Find<QTabBar>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
  auto* name = window_->Find<QComboBox>(QStringLiteral("名称组合框"));
  auto* from = window_->Find<QLineEdit>(QStringLiteral("时编辑框1"));
  auto* to = window_->Find<QLineEdit>(QStringLiteral("时间编辑框1"));
  auto* value = window_->Find<QLineEdit>(QStringLiteral("延迟编辑框2"));
  // Counts the stored rules as text; comparing it with the count taken before shows whether a
  // refused save added a row.
  const auto rules = [] {
    return Session().data_service().SelectRow("select count(*) as n from kqsz where LX='1'").Get("n");
  };
  const std::string before = rules();
  const struct {
    QLineEdit* box;
    const char* refusal;
  } fields[] = {{from, "从(分钟)要为数字！"}, {to, "到(分钟)要为数字！"}, {value, "扣款要为数字！"}};
  for (const auto& field : fields) {
    for (const char* typed : testing_support::kRefusedNumberTexts) {
      // Each pass starts a fresh entry with three valid values and then spoils one box, so the
      // refusal can only come from that box.
      window_->OnToolbarClicked(1);
      name->setCurrentIndex(name->findText(QStringLiteral("迟到")));
      window_->OnNameSelected();
      from->setText(QStringLiteral("10"));
      to->setText(QStringLiteral("30"));
      value->setText(QStringLiteral("20"));
      field.box->setText(QString::fromUtf8(typed));
      dialogs.Message(ui::kAnswerOk, QString::fromUtf8(field.refusal));
      window_->OnToolbarClicked(2);
      // The queued message was used up, so the refusal appeared with exactly the text for this
      // field.
      EXPECT_EQ(dialogs.Pending(), 0) << field.refusal << " " << typed;
      EXPECT_EQ(rules(), before) << field.refusal << " " << typed;
    }
  }
  // The last refusal left the new entry open with 10 and 30 in the minute boxes, so correcting the
  // amount is enough to save it. An amount may have decimals.
  value->setText(QStringLiteral("20.5"));
  window_->OnToolbarClicked(2);
  // Sorting by ID downwards puts the rule just added first, ahead of the seeded ones.
  EXPECT_EQ(Session()
                .data_service()
                .SelectRow("select concat_ws('/', RQ, RQ1, YCSJ) as v from kqsz where LX='1' order by ID desc")
                .Get("v"),
            "10/30/20.5");
}

// Calls the check directly, without a window or database. The first argument 0 selects the shift
// rules, and a null stored setting stands for a new entry, where all values count as typed.
TEST(AttendanceSettingsRules, ShiftTimesAreTimesOfDayAndOnlyWhatWasTypedIsChecked) {
  const struct {
    const char* from;
    const char* to;
    const char* refusal;
  } cases[] = {
      {"09:00", "18:00", ""},          {"9:30", "", ""},
      {"24:00", "18:00", "【上班时间】 信息时间格式错误！"}, {"09:60", "18:00", "【上班时间】 信息时间格式错误！"},
      {"0900", "18:00", "【上班时间】 信息时间格式错误！"},  {"九点", "18:00", "【上班时间】 信息时间格式错误！"},
      {"09:00", "18:0", "【下班时间】 信息时间格式错误！"},  {"09:00", "+8:00", "【下班时间】 信息时间格式错误！"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RefusedAttendanceValue(0, {"", "早班", c.from, c.to, "5"}, nullptr), c.refusal) << c.from << "-" << c.to;
  }
  // A stored value an older version wrote is left as it is when the operator did not change it.
  const AttendanceSetting stored{"1", "早班", "9点", "18:00", "abc"};
  AttendanceSetting typed = stored;
  typed.to = "19:00";
  // Only the end time differs from the stored row, so the unreadable start and delay, which would
  // be refused if typed now, are not looked at.
  EXPECT_EQ(RefusedAttendanceValue(0, typed, &stored), "");
  // Now the delay differs as well and is checked; the unchanged start is still passed over, so the
  // message names the delay.
  typed.value = "五";
  EXPECT_EQ(RefusedAttendanceValue(0, typed, &stored), "延迟要为数字！");
}

}  // namespace
}  // namespace vz
