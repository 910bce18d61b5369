/*
 * Lays out a clock-in form and runs it. The constructor creates the controls and wires their
 * signals; OnCreate then fills them from the session, locking or opening the staff box, and draws
 * the first clock face. A confirmation turns the staff box into a staff id, to which ClockIn adds
 * type, shift and staff lock before the controller decides; an empty reply means success and
 * reloads today's list. LoadShifts replaces shifts_ together with both controls that show it, and
 * ClockIn picks from it. The clock face runs apart from this, on the timer.
 */
#include "client/staff/clock_in_window.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "client/staff/attendance_settings_window.h"
#include "client/staff/seven_segment_clock.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr std::string_view kIniSection = "员工打卡设置";
constexpr std::string_view kIniInputMode = "打卡输入方式";

// A size typed into a box, read as every typed whole number is (full-width digits as ASCII).
std::optional<int> NumberIn(const QLineEdit* box) {
  const std::optional<long long> value = WholeTypedInteger(S(box->text()));
  // Text that is no whole number and a value an int cannot hold both end as nullopt instead of
  // being cut down: 3000000000 fits long long but is above 2147483647.
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

ClockInWindow::ClockInWindow(ClockInController::Clock clock) {
  setWindowTitle(QStringLiteral("员工打卡"));
  resize(760, 520);
  // The service is built first because the controller is constructed from it; the header declares
  // them in the same order, so the controller is destroyed before the service.
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  controller_ = std::make_unique<ClockInController>(*documents_, Session().data_service(), std::move(clock));

  date_ = Add<QLabel>(QStringLiteral("标签4"), QRect(20, 12, 320, 24));
  clock_view_ = Add<QLabel>(QStringLiteral("画板4"), QRect(20, 40, 330, 90));
  clock_view_->setStyleSheet(QStringLiteral("background: black"));

  number_mode_ = Add<QCheckBox>(QStringLiteral("选择框_员工输入方式"), QRect(20, 144, 140, 24));
  staff_ = Add<QComboBox>(QStringLiteral("组合框_员工编号"), QRect(170, 144, 180, 26));
  make_up_ = Add<QCheckBox>(QStringLiteral("选择框_补签"), QRect(20, 178, 80, 24));
  make_up_->setText(QStringLiteral("补签"));
  Add<QLabel>(QStringLiteral("标签_打卡类型"), QRect(20, 210, 70, 26))->setText(QStringLiteral("打卡类型"));
  type_ = Add<QComboBox>(QStringLiteral("组合框_类型"), QRect(90, 210, 90, 26));
  // The order matters: LoadShifts sets the current index from the automatic choice, so item 0 has
  // to stay clock-in and item 1 clock-out.
  type_->addItem(Q(kClockInTypeIn));
  type_->addItem(Q(kClockInTypeOut));
  Add<QLabel>(QStringLiteral("标签_班次"), QRect(190, 210, 40, 26))->setText(QStringLiteral("班次"));
  shift_ = Add<QComboBox>(QStringLiteral("组合框_班次"), QRect(230, 210, 120, 26));
  auto* confirm = Add<QPushButton>(QStringLiteral("打卡按钮2"), QRect(20, 248, 160, 40));
  confirm->setText(QStringLiteral("确定"));
  auto* settings = Add<QPushButton>(QStringLiteral("按钮3"), QRect(190, 248, 160, 40));
  settings->setText(QStringLiteral("考勤设置"));

  // The clock's look, read at every tick.
  auto* panel = Add<QGroupBox>(QStringLiteral("外形框1"), QRect(20, 300, 330, 200));
  panel->setTitle(QStringLiteral("时钟外形"));
  const struct {
    const char* label;
    const char* name;
    const char* text;
    QLineEdit** box;
  } looks[] = {{"数字宽度：", "编辑框6", "33", &digit_width_}, {"数字间隔：", "编辑框5", "5", &digit_spacing_},
               {"笔画粗细：", "编辑框4", "6", &thickness_},    {"笔画空隙：", "编辑框3", "3", &gap_},
               {"起始左边：", "编辑框7", "3", &left_margin_},  {"起始顶边：", "编辑框2", "3", &top_margin_}};
  for (int i = 0; i < 6; ++i) {
    // Two columns by three rows: i = 3 gives x = 10 + 1 * 160 = 170 and y = 24 + 1 * 34 = 58. The
    // last row starts at 92, clear of the colour row at 130.
    const int x = 10 + (i % 2) * 160;
    const int y = 24 + (i / 2) * 34;
    Add<QLabel>(QStringLiteral("标签_") + QString::fromUtf8(looks[i].label), QRect(x, y, 80, 24), panel)
        ->setText(QString::fromUtf8(looks[i].label));
    *looks[i].box = Add<QLineEdit>(QString::fromUtf8(looks[i].name), QRect(x + 80, y, 60, 24), panel);
    (*looks[i].box)->setText(QString::fromUtf8(looks[i].text));
  }
  Add<QLabel>(QStringLiteral("标签_前景色"), QRect(10, 130, 80, 24), panel)->setText(QStringLiteral("前景色："));
  foreground_ = Add<QPushButton>(QStringLiteral("颜色选择器1"), QRect(90, 130, 60, 24), panel);
  Add<QLabel>(QStringLiteral("标签_背景色"), QRect(170, 130, 80, 24), panel)->setText(QStringLiteral("背景色："));
  auto* background = Add<QPushButton>(QStringLiteral("颜色选择器2"), QRect(250, 130, 60, 24), panel);
  background->setStyleSheet(QStringLiteral("background: black"));
  // Has to match the initial foreground_colour_: the button only shows a colour, while the drawing
  // uses the member.
  foreground_->setStyleSheet(QStringLiteral("background: rgb(0,255,0)"));

  Add<QLabel>(QStringLiteral("标签_打卡情况"), QRect(370, 12, 200, 24))->setText(QStringLiteral("打卡情况"));
  today_ = Add<ui::ListView>(QStringLiteral("超级列表框打卡列表"), QRect(370, 40, 370, 300));
  today_->SetColumns({QStringLiteral("时间"), QStringLiteral("姓名"), QStringLiteral("打卡类型"), QStringLiteral("班次")},
                     {70, 110, 80, 100});
  shift_list_ = Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(370, 350, 370, 150));
  shift_list_->SetColumns({QStringLiteral("名称"), QStringLiteral("上班"), QStringLiteral("下班"), QStringLiteral("延迟")},
                          {110, 80, 80, 80});

  timer_ = Add<ui::Timer>(QStringLiteral("时钟1"));
  timer_->SetPeriod(1000);

  connect(number_mode_, &QCheckBox::clicked, this, &ClockInWindow::OnInputModeClicked);
  connect(make_up_, &QCheckBox::clicked, this, &ClockInWindow::OnMakeUpClicked);
  connect(confirm, &QPushButton::clicked, this, &ClockInWindow::OnConfirmClicked);
  connect(settings, &QPushButton::clicked, this, &ClockInWindow::OnSettingsClicked);
  connect(timer_, &ui::Timer::Tick, this, &ClockInWindow::OnTimer);
  connect(foreground_, &QPushButton::clicked, this, [this] {
    const std::optional<QColor> chosen = ui::ColorDialog(foreground_colour_, this);
    if (!chosen) return;
    foreground_colour_ = *chosen;
    foreground_->setStyleSheet(QStringLiteral("background: %1").arg(foreground_colour_.name()));
  });
  ui::OnEvent(staff_, QEvent::KeyPress, [this](QEvent* event) {
    // Qt reports the main Return key and the keypad's Enter as two different keys, and both
    // confirm. Other keys return false so that typing in the box goes on.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    OnConfirmClicked();
    return true;
  });
}

ClockInWindow::~ClockInWindow() = default;

// Asked again at each use: ClockIn follows the setting as it stands at that moment, while the
// controls are locked or opened only once, in OnCreate.
bool ClockInWindow::StaffLocked() const {
  return Session().settings().GetAttendanceStaffLocked();
}

void ClockInWindow::OnCreate() {
  date_->setText(Q(WeekdayLabel(controller_->Now())));
  if (StaffLocked()) {
    staff_->setEnabled(false);
    number_mode_->setEnabled(false);
    number_mode_->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand. It also fills the staff
    // list, which must exist before the operator's own entry can be selected.
    OnInputModeClicked();
    SelectComboItemById(Session().data_service(), "ygsj", *staff_, Session().staff_id);
  } else {
    staff_->setEnabled(true);
    number_mode_->setEnabled(true);
    number_mode_->setChecked(IniFile(Session().sys_ini_path().string()).Read(kIniSection, kIniInputMode) == "真");
    OnInputModeClicked();
  }
  RefreshTodayList();
  LoadShifts();
  face_clock_ = std::make_unique<CountedClock>([this] { return controller_->Now(); });
  OnTimer();
  timer_->SetPeriod(1000);
}

// Rebuilds the staff box for the mode the check box holds and stores that mode. An earlier pick or
// typed number is dropped, because OnConfirmClicked reads typed text in one mode and the item's id
// in the other.
void ClockInWindow::OnInputModeClicked() {
  const bool by_number = number_mode_->isChecked();
  number_mode_->setText(by_number ? QStringLiteral("输入员工编号") : QStringLiteral("下拉选择员工"));
  staff_->clear();
  staff_->setEditable(by_number);
  if (by_number) {
    staff_->setEditText(QString());
  } else {
    std::string condition = "XS <> '真'";
    FillComboFromTable(Session().data_service(), "ygsj", *staff_, "MC", condition);
  }
  (void)IniFile(Session().sys_ini_path().string()).Write(kIniSection, kIniInputMode, by_number ? "真" : "假");
}

void ClockInWindow::LoadShifts() {
  shift_list_->ClearItems();
  shift_->clear();
  shifts_ = controller_->LoadShifts();
  for (const ClockShift& shift : shifts_) {
    const int row = shift_list_->AddItem(Q(shift.name), 0, -1, Q(shift.id));
    shift_list_->SetText(row, Q(shift.start), 1);
    shift_list_->SetText(row, Q(shift.end), 2);
    shift_list_->SetText(row, Q(shift.grace), 3);
    shift_->addItem(Q(shift.name), Q(shift.id));
  }
  // Qt makes the first item added to an empty combo box current. Without this reset the first
  // shift would look chosen even when no shift suits the time.
  shift_->setCurrentIndex(-1);
  // The returned index counts in shifts_, and the combo box was filled in that same order, so it
  // can be used there directly.
  const ClockChoice choice = ChooseShiftAutomatically(shifts_, controller_->Now());
  if (choice.shift >= 0) {
    shift_->setCurrentIndex(choice.shift);
    type_->setCurrentIndex(choice.type);
  }
  // Without an automatic choice make-up is ticked, which opens type and shift to the operator;
  // with one it is unticked and both are locked.
  make_up_->setChecked(choice.shift < 0);
  OnMakeUpClicked();
}

void ClockInWindow::OnMakeUpClicked() {
  type_->setEnabled(make_up_->isChecked());
  shift_->setEnabled(make_up_->isChecked());
}

// Number mode looks the typed number up, list mode takes the id stored with the current item. With
// no current item the id stays empty and still goes to ClockIn, whose answer is then shown.
void ClockInWindow::OnConfirmClicked() {
  std::string staff_id;
  if (number_mode_->isChecked()) {
    staff_id = controller_->FindStaffByNumber(S(staff_->currentText().trimmed()));
  } else if (staff_->currentIndex() >= 0) {
    staff_id = S(staff_->currentData().toString());
  }
  const std::string message = ClockIn(staff_id);
  if (!message.empty()) ShowMessageBox(Q(message));
}

std::string ClockInWindow::ClockIn(const std::string& staff_id) {
  if (!MayDo(Action::kClockIn, {}, false)) return std::string(kNoPermissionText);
  // Stays null with nothing selected; otherwise it points into shifts_ and is valid only until
  // LoadShifts replaces that vector.
  const ClockShift* shift = nullptr;
  if (shift_->currentIndex() >= 0) {
    // The working copy of the shifts, matched by name as the operator sees it.
    for (const ClockShift& candidate : shifts_) {
      if (Q(candidate.name) == shift_->currentText()) shift = &candidate;
    }
  }
  // ClockIn can be called without going through the disabled staff box, so under the lock the
  // operator's own id goes along for the controller to compare.
  const std::string only = StaffLocked() ? Session().staff_id : std::string();
  const std::string message = controller_->ClockIn(staff_id, S(type_->currentText()), shift, only);
  if (message.empty()) RefreshTodayList();
  return message;
}

void ClockInWindow::RefreshTodayList() {
  today_->ClearItems();
  for (const auto& record : controller_->LoadToday()) {
    const int row = today_->AddItem(Q(record.time));
    today_->SetText(row, Q(record.name), 1);
    today_->SetText(row, Q(record.type), 2);
    today_->SetText(row, Q(record.shift), 3);
  }
}

void ClockInWindow::OnTimer() {
  SevenSegmentLook look;
  look.digit_width = NumberIn(digit_width_);
  look.digit_spacing = NumberIn(digit_spacing_);
  look.thickness = NumberIn(thickness_);
  look.gap = NumberIn(gap_);
  look.left_margin = NumberIn(left_margin_);
  look.top_margin = NumberIn(top_margin_);
  look.colour = foreground_colour_;
  look.keep_size = true;
  if (clock_image_.isNull()) clock_image_ = QImage(330, 90, QImage::Format_RGB32);
  std::string text(kClockTimeKeyword);
  // face_clock_ is made in OnCreate; a draw before that asks the controller directly.
  SevenSegmentClock::Draw(clock_image_, text, face_clock_ ? face_clock_->Now() : controller_->Now(), look);
  clock_view_->resize(clock_image_.size());
  clock_view_->setPixmap(QPixmap::fromImage(clock_image_));
}

void ClockInWindow::OnSettingsClicked() {
  if (!CheckPermission("1141")) return;
  // The callback runs LoadShifts again, so the automatic choice is made anew from the changed
  // shift times.
  auto* settings = new AttendanceSettingsWindow([this] { LoadShifts(); });
  settings->ShowModal(this);
}

}  // namespace vz
