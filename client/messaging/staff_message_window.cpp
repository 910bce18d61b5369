/*
 * Lists the stored staff messages and starts the work on them. The filter controls feed the
 * controller's search, whose rows replace those of the grid; each row carries its message's ID in
 * a last column, from which the toolbar actions and a double click take it. After the dialog
 * closes or a delete is refused the search runs again, so that the list matches the database,
 * while a successful delete just removes its row. A search with a row to return to sets
 * searching_, which holds the window open meanwhile.
 */
#include "client/messaging/staff_message_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "client/messaging/messaging_dates.h"
#include "client/shell/busy_indicator.h"
#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/permission.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The order must match the widths and titles given to SetUpGrid. kNumber and kId are both filled
// with the message's ID.
enum Column { kNumber, kPublished, kPublisher, kRecipients, kSubject, kId };
constexpr int kToolbarHeight = 30;
constexpr int kPanelHeight = 36;

}  // namespace

StaffMessageWindow::StaffMessageWindow() : controller_(Session()) {
  setWindowTitle(Q(kStaffMessageManagerItem));
  resize(900, 520);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"));
  AddListEditButtons(*toolbar_);
  panel_ = Add<QFrame>(QStringLiteral("外形框1"));
  panel_->setFrameShape(QFrame::StyledPanel);
  auto* to_whom = Add<QLabel>(QStringLiteral("标签_接收员工"), QRect(6, 7, 70, 22), panel_);
  to_whom->setText(QStringLiteral("接收员工："));
  recipient_ = Add<QComboBox>(QStringLiteral("组合框1"), QRect(76, 6, 110, 24), panel_);
  auto* title = Add<QLabel>(QStringLiteral("标签_标题"), QRect(196, 7, 44, 22), panel_);
  title->setText(QStringLiteral("标题："));
  subject_ = Add<QLineEdit>(QStringLiteral("编辑框1"), QRect(240, 6, 160, 24), panel_);
  dated_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(412, 7, 80, 22), panel_);
  dated_->setText(QStringLiteral("发布日期"));
  from_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(494, 6, 110, 24), panel_);
  to_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(610, 6, 110, 24), panel_);
  search_ = Add<QPushButton>(QStringLiteral("消息搜索按钮"), QRect(730, 5, 70, 26), panel_);
  search_->setText(QStringLiteral("搜索"));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &StaffMessageWindow::OnToolbarClicked);
  connect(search_, &QPushButton::clicked, this, &StaffMessageWindow::SearchStaffMessages);
  // Row 0 is the title row, so a double click there opens nothing.
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
    if (row > 0 && row < grid_->RowCount())
      OpenMessage(kStaffMessageEditMode, grid_->Text(row, kId).toStdString());
  });
}

void StaffMessageWindow::OnCreate() {
  // The last width, 0, keeps the ID column out of sight.
  SetUpGrid(*grid_, 22, 1, {50, 140, 80, 150, 250, 0},
            {QStringLiteral("编号"), QStringLiteral("发布日期"), QStringLiteral("发布人"),
             QStringLiteral("接收人"), QStringLiteral("主题"), QString()});
  std::string condition = "CZY='真' and XS<>'真'";
  FillComboFromTable(Session().data_service(), "ygsj", *recipient_, "MC", condition);
  // No choice means any recipient. With the first member left selected, the search below would
  // start out filtered.
  recipient_->setCurrentIndex(-1);
  from_->setDate(QDate::currentDate());
  to_->setDate(QDate::currentDate());
  SearchStaffMessages();
}

bool StaffMessageWindow::OnCanClose() {
  return !searching_;
}

// Stacks toolbar, filter panel and grid: the grid starts at 30 + 36 = 66, so a window 520 high
// leaves it 454.
void StaffMessageWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  panel_->setGeometry(0, kToolbarHeight, width(), kPanelHeight);
  grid_->setGeometry(0, kToolbarHeight + kPanelHeight, width(), height() - kToolbarHeight - kPanelHeight);
}

// Returns to the row by position, not by message, so another message may be selected if the list
// has changed. With row 3 remembered and two results, RowCount() is 3 and nothing is selected.
void StaffMessageWindow::SearchStaffMessages() {
  ShowBusyIndicator(this);
  const int remembered = grid_->CurrentRow() > 0 ? grid_->CurrentRow() : 0;
  searching_ = remembered > 0;
  const long long recipient = recipient_->currentIndex() >= 0 ? recipient_->currentData().toLongLong() : 0;
  const auto rows = controller_.Search(subject_->text().toStdString(), recipient, dated_->isChecked(),
                                       MessagingDayOf(from_->date()), MessagingDayOf(to_->date()));
  // Keeps the title row and drops all results of the previous search.
  grid_->SetRowCount(1);
  for (const StaffMessageListRow& message : rows) {
    // The count before the insertion is the new row's index: 1 when there is just the title row.
    const int at = grid_->RowCount();
    InsertGridRowAt(*grid_);
    grid_->SetText(at, kNumber, Q(message.id));
    grid_->SetText(at, kPublished, Q(message.published));
    grid_->SetText(at, kPublisher, Q(message.publisher));
    grid_->SetText(at, kRecipients, Q(message.recipients));
    grid_->SetText(at, kSubject, Q(message.subject));
    grid_->SetText(at, kId, Q(message.id));
  }
  if (remembered > 0 && remembered < grid_->RowCount()) grid_->SetCurrentCell(remembered, 1);
  HideBusyIndicator();
  searching_ = false;
}

// Empty when no row or the title row is current, which the callers take as nothing to act on.
std::string StaffMessageWindow::CurrentId() const {
  const int row = grid_->CurrentRow();
  return row > 0 && row < grid_->RowCount() ? grid_->Text(row, kId).toStdString() : std::string();
}

// The ID must be in the window parameter before the dialog opens, as its OnCreate reads it there.
// The mode goes into a copy of the module entry, leaving the registered one unchanged.
void StaffMessageWindow::OpenMessage(std::string_view mode, const std::string& id) {
  const ModuleEntry* dialog = FindModule(kStaffMessageEditItem, true);
  if (!dialog) return;
  SetWindowParam(kStaffMessageIdParam, id);
  ModuleEntry opening = *dialog;
  opening.tag = mode;
  // This window may be gone or finished by the time OpenEntry returns; the guarded pointer turns
  // null if it was destroyed.
  QPointer<StaffMessageWindow> self(this);
  OpenEntry(opening);
  if (self && !self->IsFinished()) SearchStaffMessages();
}

// The publisher's check comes before the question, so nobody confirms a delete that will be
// refused. The message can still change while the question is open, so the result of Delete is
// checked too.
void StaffMessageWindow::DeleteCurrent() {
  const std::string id = CurrentId();
  if (id.empty() || !MayDo(Action::kManageStaffMessages)) return;
  if (const std::string refusal = controller_.CheckDeletable(id); !refusal.empty()) {
    ShowMessageBox(Q(refusal));
    return;
  }
  if (ShowMessageBox(Q(kConfirmStaffMessageDeleteText), ui::kButtonsOkCancel) != ui::kAnswerOk) return;
  if (const std::string error = controller_.Delete(id); !error.empty()) {
    // Refused (deleted or changed at another desk meanwhile): the list shows what is stored now.
    ShowMessageBox(Q(error));
    SearchStaffMessages();
    return;
  }
  grid_->RemoveRow(grid_->CurrentRow());
}

// Another's message may be opened for change as well: the dialog then hides its save button. A new
// message passes an empty ID.
void StaffMessageWindow::OnToolbarClicked(int button) {
  switch (button) {
    case kNew:
      OpenMessage(kStaffMessageNewMode, "");
      break;
    case kChange:
      if (!CurrentId().empty()) OpenMessage(kStaffMessageEditMode, CurrentId());
      break;
    case kDelete:
      DeleteCurrent();
      break;
    case kExport:
      (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case kPrint:
      (void)grid_->PrintPreview(this);
      break;
    default:
      break;
  }
}

}  // namespace vz
