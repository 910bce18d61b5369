/*
 * Edits shifts on tab 0 and deduction rules on tab 1 through one shared list and one shared edit
 * row; the tab number goes to the controller with each load and save. A tab change rebuilds the
 * columns, resets the edit row and fills the list, which then selects its first row and reads it
 * into the edit row. The tag on frame_ tells a save whether the edit row is new or a change. A
 * finished save or delete ends in Reload, which also runs the caller's callback.
 */
#include "client/staff/attendance_settings_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include "client/shell/desk_session.h"
#include "client/shell/lookup_combos.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// The names a rule can have. OnNameSelected compares against the last three as literals, so a name
// changed here must be changed there too.
const char* const kRuleNames[] = {"迟到", "早退", "事假", "病假", "旷工"};

}  // namespace

AttendanceSettingsWindow::AttendanceSettingsWindow(std::function<void()> shifts_changed)
    : shifts_changed_(std::move(shifts_changed)) {
  setWindowTitle(QStringLiteral("考勤设置"));
  resize(420, 400);
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  controller_ = std::make_unique<AttendanceSettingsController>(*documents_, Session().data_service());

  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 420, 32));
  toolbar_->AddButton(QStringLiteral(" 新增 "));
  toolbar_->AddButton(QStringLiteral(" 保存 "));
  toolbar_->AddButton(QStringLiteral(" 删除"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("关闭"));
  tabs_ = Add<QTabBar>(QStringLiteral("高级选择夹1"), QRect(6, 36, 408, 28));
  tabs_->addTab(QStringLiteral(" 考勤设置－班次 "));
  tabs_->addTab(QStringLiteral("考勤-扣款设置"));
  list_ = Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(6, 66, 408, 200));

  frame_ = Add<QGroupBox>(QStringLiteral("外形框2"), QRect(6, 272, 408, 120));
  Add<QLabel>(QStringLiteral("标签_名称"), QRect(10, 14, 60, 24), frame_)->setText(QStringLiteral("名称："));
  name_ = Add<QComboBox>(QStringLiteral("名称组合框"), QRect(70, 14, 150, 24), frame_);
  Add<QLabel>(QStringLiteral("标签_时间从"), QRect(10, 48, 60, 24), frame_)->setText(QStringLiteral("时间从："));
  from_ = Add<QLineEdit>(QStringLiteral("时编辑框1"), QRect(70, 48, 80, 24), frame_);
  Add<QLabel>(QStringLiteral("标签_至"), QRect(156, 48, 20, 24), frame_)->setText(QStringLiteral("至"));
  to_ = Add<QLineEdit>(QStringLiteral("时间编辑框1"), QRect(180, 48, 80, 24), frame_);
  value_label_ = Add<QLabel>(QStringLiteral("标签8"), QRect(10, 82, 60, 24), frame_);
  value_ = Add<QLineEdit>(QStringLiteral("延迟编辑框2"), QRect(70, 82, 80, 24), frame_);

  // Positions count from 0 and the separator takes one: 关闭 is added fifth, arrives as 4 and is
  // handled as case 5.
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, [this](int position) { OnToolbarClicked(position + 1); });
  connect(tabs_, &QTabBar::currentChanged, this, [this] { OnTabChanged(); });
  connect(list_, &ui::ListView::CurrentChanged, this, [this] { OnListItemSelected(); });
  // activated fires on the user's choice alone, not on setCurrentIndex, so OnListItemSelected
  // calls OnNameSelected itself.
  connect(name_, qOverload<int>(&QComboBox::activated), this, [this] { OnNameSelected(); });
  for (QLineEdit* box : {from_, to_}) {
    ui::OnEvent(box, QEvent::KeyPress, [this, box](QEvent* event) {
      return OnTimeKeyPressed(*box, *static_cast<QKeyEvent*>(event));
    });
  }
}

AttendanceSettingsWindow::~AttendanceSettingsWindow() = default;

void AttendanceSettingsWindow::OnCreate() {
  // The first addTab made its tab current before currentChanged was connected, so the opening tab
  // has to be set up by hand.
  OnTabChanged();
}

int AttendanceSettingsWindow::Tab() const {
  return tabs_->currentIndex() == 1 ? 1 : 0;
}

void AttendanceSettingsWindow::OnTabChanged() {
  if (Tab() == 0) {
    list_->SetColumns({QStringLiteral("名称"), QStringLiteral("上班时间"), QStringLiteral("下班时间"), QStringLiteral("延迟")},
                      {90, 90, 90, 90});
    value_label_->setText(QStringLiteral("延迟："));
  } else {
    list_->SetColumns({QStringLiteral("原因"), QStringLiteral("从(分钟)"), QStringLiteral("到(分钟)"), QStringLiteral("扣款(元)")},
                      {90, 90, 90, 90});
    value_label_->setText(QStringLiteral("扣款："));
  }
  // New must come before LoadList: it gives the name box the entries in which the selected row's
  // name is looked up. In reverse order it would blank the row just read and tag it as new.
  New();
  LoadList();
}

void AttendanceSettingsWindow::New() {
  name_->clear();
  if (Tab() == 1) {
    name_->setEditable(false);
    for (const char* name : kRuleNames) name_->addItem(QString::fromUtf8(name));
    // Adding items to an empty combo box selects the first one; without this reset a save could
    // store 迟到 though nobody chose it.
    name_->setCurrentIndex(-1);
    from_->setText(QStringLiteral("0"));
    to_->setText(QStringLiteral("0"));
  } else {
    name_->setEditable(true);
    name_->setEditText(QString());
    from_->setText(QStringLiteral("00:00"));
    to_->setText(QStringLiteral("00:00"));
  }
  // The row shown before may have been a rule that disables these boxes.
  from_->setEnabled(true);
  to_->setEnabled(true);
  value_->clear();
  ui::SetTag(frame_, Q(kEditModeNew));
}

void AttendanceSettingsWindow::OnToolbarClicked(int index) {
  switch (index) {
    case 1:
      New();
      break;
    case 2: {
      if (!MayDo(Action::kSetAttendanceRules)) return;
      const std::string name = Tab() == 1 ? (name_->currentIndex() >= 0 ? S(name_->currentText()) : std::string())
                                          : S(name_->currentText());
      const int row = list_->Current();
      // The row's value is the entry's ID, put there by LoadList; with no current row the
      // controller gets "".
      const std::string selected = row >= 0 ? S(list_->Value(row).toString()) : std::string();
      const std::string message =
          controller_->Save(Tab(), S(ui::Tag(frame_)), selected,
                            {"", name, S(from_->text()), S(to_->text()), S(value_->text())}, shown_);
      // Returning before Reload keeps what the user typed, since the reload would overwrite the
      // edit row with the first entry.
      if (!message.empty()) {
        ShowMessageBox(Q(message));
        return;
      }
      Reload();
      break;
    }
    case 3: {
      if (!MayDo(Action::kSetAttendanceRules)) return;
      // The Reload below runs whatever the answer, so answering no also puts the edit row back to
      // the first entry.
      if (ShowMessageBox(Q(kConfirmDeleteSettingText), ui::kButtonsYesNo) == ui::kAnswerYes) {
        const int row = list_->Current();
        if (row >= 0) {
          if (const std::string error = controller_->Delete(S(list_->Value(row).toString())); !error.empty())
            ShowMessageBox(Q(error));
        }
      }
      Reload();
      break;
    }
    case 5:
      Destroy();
      break;
    default:
      break;
  }
}

void AttendanceSettingsWindow::Reload() {
  LoadList();
  if (shifts_changed_) shifts_changed_();
}

void AttendanceSettingsWindow::LoadList() {
  // Clearing and filling would raise CurrentChanged for half-built rows. SetCurrent below is
  // silenced as well, which is why OnListItemSelected is called directly afterwards.
  const QSignalBlocker quiet(list_);
  list_->ClearItems();
  for (const AttendanceSetting& entry : controller_->Load(Tab())) {
    const int row = list_->AddItem(Q(entry.name), 0, -1, Q(entry.id));
    list_->SetText(row, Q(entry.from), 1);
    list_->SetText(row, Q(entry.to), 2);
    list_->SetText(row, Q(entry.value), 3);
  }
  // With nothing to select, the edit row is reset so that it doesn't go on showing an entry that
  // was just deleted.
  if (list_->ItemCount() == 0) {
    New();
    return;
  }
  list_->SetCurrent(0);
  OnListItemSelected();
}

void AttendanceSettingsWindow::OnListItemSelected() {
  const int row = list_->Current();
  if (row < 0) return;
  ui::SetTag(frame_, Q(kEditModeChange));
  // Reads the entry again by its ID instead of taking the list's cells, so shown_ and the edit row
  // start from the same values.
  const AttendanceSetting entry = controller_->Read(S(list_->Value(row).toString()));
  shown_ = entry;
  if (!entry.id.empty()) {
    if (Tab() == 1) {
      name_->setCurrentIndex(name_->findText(Q(entry.name)));
    } else {
      name_->setEditText(Q(entry.name));
    }
    from_->setText(Q(entry.from));
    to_->setText(Q(entry.to));
    value_->setText(Q(entry.value));
  }
  OnNameSelected();
}

void AttendanceSettingsWindow::OnNameSelected() {
  const QString name = name_->currentText();
  // These rules need an amount but no range of minutes. The disabled boxes keep their text, and a
  // save still sends it.
  const bool amount_only = Tab() == 1 && (name == QStringLiteral("事假") || name == QStringLiteral("病假") ||
                                          name == QStringLiteral("旷工"));
  from_->setEnabled(!amount_only);
  to_->setEnabled(!amount_only);
}

// On the rules tab the boxes hold minutes such as "0", so the key rules for times like "00:00" are
// applied on the shifts tab alone.
bool AttendanceSettingsWindow::OnTimeKeyPressed(QLineEdit& box, const QKeyEvent& key) {
  if (Tab() == 1) return false;  // every key passes
  return RefuseDateBoxKey(box, key);
}

}  // namespace vz
