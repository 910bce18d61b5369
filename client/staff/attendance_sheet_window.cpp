/*
 * Shows clock records or per-member totals in one grid, depending on the tab, and lets the user
 * mark or delete a record from a context menu. A query reads the filters, asks the controller and
 * refills the grid. On the detail tab staff_rows_ runs parallel to the grid rows and tells whether
 * the hidden ID column holds a staff member's ID or a record's. Marking needs the former and
 * deleting the latter, so whatever changes the rows must change both.
 */
#include "client/staff/attendance_sheet_window.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include "client/shell/data_service_widgets.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "common/ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

constexpr std::string_view kIniSection = "考勤";
constexpr int kRowHeight = 22;
// These numbers must follow the column order in SetUpDetailGrid and the order of the texts in
// ShowDetail.
constexpr int kTypeColumn = 3;
constexpr int kTimeColumn = 4;
constexpr int kIdColumn = 6;
// More than captions: the chosen text is stored as the record's type and used to find the rule, so
// it must match the names there.
const char* const kMarks[] = {"事假", "病假", "旷工"};
const QString kDeleteCaption = QStringLiteral("删除");

DateTime DateOf(const ui::DateBox& box) {
  const QDate date = box.date();
  DateTime value;
  value.year = date.year();
  value.month = date.month();
  value.day = date.day();
  return value;
}

}  // namespace

AttendanceSheetWindow::AttendanceSheetWindow(ClockInController::Clock clock) {
  setWindowTitle(QStringLiteral("员工考勤表"));
  resize(820, 560);
  documents_ = std::make_unique<DocumentService>(Session().data_client());
  controller_ = std::make_unique<AttendanceSheetController>(*documents_, Session().data_service(), std::move(clock));

  tabs_ = Add<QTabBar>(QStringLiteral("高级选择夹1"), QRect(0, 0, 820, 28));
  tabs_->addTab(QStringLiteral(" 打卡流水显示 "));
  tabs_->addTab(QStringLiteral(" 综合统计显示 "));
  filters_ = Add<QWidget>(QStringLiteral("外形框1"), QRect(1, 30, 818, 96));
  Add<QLabel>(QStringLiteral("标签_日期"), QRect(8, 6, 40, 24), filters_)->setText(QStringLiteral("日期"));
  from_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(48, 6, 110, 24), filters_);
  Add<QLabel>(QStringLiteral("标签_至"), QRect(162, 6, 16, 24), filters_)->setText(QStringLiteral("至"));
  to_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(180, 6, 110, 24), filters_);
  Add<QLabel>(QStringLiteral("标签_员工姓名"), QRect(8, 36, 60, 24), filters_)->setText(QStringLiteral("员工姓名"));
  staff_ = Add<QComboBox>(QStringLiteral("组合框_员工"), QRect(70, 36, 120, 24), filters_);
  shift_label_ = Add<QLabel>(QStringLiteral("标签_班次"), QRect(200, 36, 30, 24), filters_);
  shift_label_->setText(QStringLiteral("班次"));
  shift_ = Add<QComboBox>(QStringLiteral("组合框_班次"), QRect(232, 36, 100, 24), filters_);
  auto* query = Add<QPushButton>(QStringLiteral("刷新考勤"), QRect(8, 66, 100, 26), filters_);
  query->setText(QStringLiteral("查询"));
  types_label_ = Add<QLabel>(QStringLiteral("标签_考勤类型"), QRect(350, 6, 60, 24), filters_);
  types_label_->setText(QStringLiteral("考勤类型"));
  types_ = Add<ui::ListView>(QStringLiteral("超级列表框1"), QRect(410, 4, 400, 88), filters_);
  types_->SetCheckBoxes(true);
  types_->setHeaderHidden(true);
  // The texts are also the keys in the ini file and the types put into the query, so they can't be
  // reworded for display alone.
  for (std::string_view type : kAttendanceTypes) types_->AddItem(Q(type));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"), QRect(0, 128, 820, 432));
  // With this policy Qt emits customContextMenuRequested, which OnGridRightClicked needs to build
  // the menu state per row.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);

  menu_ = new QMenu(QStringLiteral("设置"), this);
  menu_->setObjectName(QStringLiteral("设置"));
  for (const char* mark : kMarks) menu_->addAction(QString::fromUtf8(mark));
  menu_->addSeparator();
  menu_->addAction(kDeleteCaption);

  connect(tabs_, &QTabBar::currentChanged, this, [this] { OnTabChanged(); });
  connect(types_, &ui::ListView::ItemChecked, this, &AttendanceSheetWindow::OnTypeTicked);
  connect(query, &QPushButton::clicked, this, &AttendanceSheetWindow::OnQueryClicked);
  connect(grid_, &QWidget::customContextMenuRequested, this, &AttendanceSheetWindow::OnGridRightClicked);
  connect(menu_, &QMenu::triggered, this, [this](QAction* action) { OnMarkSelected(action->text()); });
  // Delete takes the choice back. Index -1 is then read as all staff or every shift; returning
  // true keeps the key from the combo box.
  for (QComboBox* combo : {staff_, shift_}) {
    ui::OnEvent(combo, QEvent::KeyPress, [combo](QEvent* event) {
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
      combo->setCurrentIndex(-1);
      return true;
    });
  }
}

AttendanceSheetWindow::~AttendanceSheetWindow() = default;

void AttendanceSheetWindow::OnCreate() {
  std::string staff_condition = "XS <> '真'";
  FillComboFromTable(Session().data_service(), "ygsj", *staff_, "MC", staff_condition);
  std::string shift_condition = "LX = '0'";
  FillComboFromTable(Session().data_service(), "kqsz", *shift_, "MC", shift_condition);
  shift_->setCurrentIndex(-1);
  const IniFile ini(Session().sys_ini_path().string());
  // Setting a tick would raise ItemChecked, and OnTypeTicked would write each value straight back
  // to the ini file.
  const QSignalBlocker quiet(types_);
  for (int i = 0; i < types_->ItemCount(); ++i) {
    // Only "1" ticks a type, so one that has no entry yet starts unticked.
    types_->SetChecked(i, ini.Read(kIniSection, S(types_->Text(i)), "假") == "1");
  }
  SetUpDetailGrid(1);
}

void AttendanceSheetWindow::OnResize() {
  tabs_->setGeometry(0, 0, width(), 28);
  filters_->setGeometry(1, 30, width() - 2, 96);
  // The grid takes what is left below the tabs and filters: at a window height of 560 it gets 432.
  grid_->setGeometry(0, 128, width(), height() - 128);
}

// The row count includes the header, so 1 leaves an empty sheet. The ID column has width 0: out of
// sight, yet its text is still read when marking and deleting.
void AttendanceSheetWindow::SetUpDetailGrid(int rows) {
  SetUpGrid(*grid_, kRowHeight, rows, {20, 100, 100, 100, 70, 80, 0},
            {QString(), QStringLiteral("日期"), QStringLiteral("员工"), QStringLiteral("考勤类型"), QStringLiteral("时间"),
             QStringLiteral("班次"), QStringLiteral("ID")});
}

void AttendanceSheetWindow::SetUpSummaryGrid(int rows) {
  SetUpGrid(*grid_, kRowHeight, rows, {20, 90, 70, 70, 70, 70, 70, 70, 70},
            {QString(), QStringLiteral("员工"), QStringLiteral("迟到次数"), QStringLiteral("迟到分钟"),
             QStringLiteral("早退次数"), QStringLiteral("早退分钟"), QStringLiteral("事假次数"),
             QStringLiteral("病假次数"), QStringLiteral("旷工次数")});
}

void AttendanceSheetWindow::OnTabChanged() {
  const bool detail = tabs_->currentIndex() == 0;
  // Summary takes neither types nor a shift, so these filters are hidden where they would have no
  // effect.
  for (QWidget* control : {static_cast<QWidget*>(types_), static_cast<QWidget*>(types_label_),
                           static_cast<QWidget*>(shift_), static_cast<QWidget*>(shift_label_)}) {
    control->setVisible(detail);
  }
  if (detail) {
    SetUpDetailGrid(1);
  } else {
    SetUpSummaryGrid(1);
  }
  // The old flags describe rows that are gone. While the list is empty, MarkRow and
  // OnDeleteSelected refuse every row.
  staff_rows_.clear();
}

// Each tick is stored at once, so the choice is there the next time the window opens. A failed
// write is ignored and costs no more than that.
void AttendanceSheetWindow::OnTypeTicked(int position, bool ticked) {
  (void)IniFile(Session().sys_ini_path().string()).Write(kIniSection, S(types_->Text(position)), ticked ? "1" : "0");
}

void AttendanceSheetWindow::OnQueryClicked() {
  // Override cursors stack, so each set needs its restore. ShowDetail's early return on a message
  // still comes back here.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (tabs_->currentIndex() == 0) {
    ShowDetail();
  } else {
    ShowSummary();
  }
  QGuiApplication::restoreOverrideCursor();
}

void AttendanceSheetWindow::ShowDetail() {
  // Emptied before asking, so that a message doesn't leave the former result standing beside the
  // new filters.
  SetUpDetailGrid(1);
  staff_rows_.clear();
  std::vector<std::string> ticked;
  for (int i = 0; i < types_->ItemCount(); ++i) {
    if (types_->IsChecked(i)) ticked.push_back(S(types_->Text(i)));
  }
  const long long staff_id = staff_->currentIndex() >= 0 ? staff_->currentData().toLongLong() : 0;
  const std::string shift = shift_->currentIndex() >= 0 ? S(shift_->currentText()) : std::string();
  std::vector<SheetDetailRow> rows;
  const std::string message = controller_->Detail(DateOf(*from_), DateOf(*to_), staff_id, ticked, shift, rows);
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  SetUpDetailGrid(int(rows.size()) + 1);
  // Sized like the grid, with entry 0 for the header, so a grid row number indexes it directly:
  // three records give four entries.
  staff_rows_.assign(rows.size() + 1, false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = int(i) + 1;
    const SheetDetailRow& r = rows[i];
    const QString texts[] = {QString::number(row), Q(r.day), Q(r.name), Q(r.type), Q(r.time), Q(r.shift), Q(r.id)};
    for (int column = 0; column < 7; ++column) grid_->SetText(row, column, texts[column]);
    staff_rows_[std::size_t(row)] = r.staff_row;
  }
}

void AttendanceSheetWindow::ShowSummary() {
  SetUpSummaryGrid(1);
  const long long staff_id = staff_->currentIndex() >= 0 ? staff_->currentData().toLongLong() : 0;
  const std::vector<SheetSummaryRow> rows = controller_->Summary(DateOf(*from_), DateOf(*to_), staff_id);
  SetUpSummaryGrid(int(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = int(i) + 1;
    grid_->SetText(row, 0, QString::number(row));
    grid_->SetText(row, 1, Q(rows[i].name));
    for (int c = 0; c < 7; ++c) {
      // Zeros stay blank to let the real counts stand out. The offset skips number and name:
      // counts[4], the 事假 count, lands in column 6.
      if (rows[i].counts[c] != 0) grid_->SetText(row, 2 + c, QString::number(rows[i].counts[c]));
    }
  }
}

void AttendanceSheetWindow::OnGridRightClicked(const QPoint& at) {
  // The menu acts on the grid's current row; the click position only decides where it pops up.
  const int row = grid_->CurrentRow();
  if (tabs_->currentIndex() != 0 || row < 1 || row >= grid_->RowCount()) return;
  const bool no_clock = grid_->Text(row, kTypeColumn) == Q(kNoClockType);
  const bool has_date = ParseDateTime(S(grid_->Text(row, 1))).has_value();
  for (QAction* action : menu_->actions()) {
    if (action->isSeparator()) continue;
    const bool is_delete = action->text() == kDeleteCaption;
    // The two kinds of action exclude each other: a "未打卡" row has no record to delete, and a day
    // with a record can't be marked. Marking also needs a readable date, since that becomes the
    // record's day.
    action->setEnabled(is_delete ? !no_clock : no_clock && has_date);
  }
  menu_->popup(grid_->viewport()->mapToGlobal(at));
}

void AttendanceSheetWindow::OnMarkSelected(const QString& caption) {
  if (caption == kDeleteCaption) {
    OnDeleteSelected();
  } else {
    MarkRow(caption);
  }
}

void AttendanceSheetWindow::MarkRow(const QString& mark) {
  const int row = grid_->CurrentRow();
  // The size check comes before the flag is read, as the flags may be shorter than the grid. A row
  // already marked has its flag off and is refused.
  if (row < 1 || row >= grid_->RowCount() || std::size_t(row) >= staff_rows_.size() || !staff_rows_[std::size_t(row)])
    return;
  if (!MayDo(Action::kKeepAttendance)) return;
  const QString question =
      QStringLiteral("是否把员工： ") + grid_->Text(row, 2) + QStringLiteral(" 设置为[") + mark + QStringLiteral("]吗？");
  if (ShowMessageBox(question, ui::kButtonsYesNo) != ui::kAnswerYes) return;
  // The shift stored with the mark is the one chosen in the filter now; with none chosen it is "".
  const std::string shift = shift_->currentIndex() >= 0 ? S(shift_->currentText()) : std::string();
  const MarkResult result =
      controller_->Mark(S(grid_->Text(row, 1)), S(grid_->Text(row, kIdColumn)), S(mark), shift);
  if (!result.error.empty()) {
    ShowMessageBox(Q(result.error));
    return;
  }
  // The row is updated in place instead of querying again, so the user keeps the position and can
  // go on to the next day.
  grid_->SetText(row, kTypeColumn, mark);
  grid_->SetText(row, kTimeColumn, Q(result.time));
  // The row now stands for the new record, so that "删除" removes that record and its deduction.
  grid_->SetText(row, kIdColumn, Q(result.record_id));
  // Must change together with the ID above: from here on the row can be deleted but not marked a
  // second time.
  staff_rows_[std::size_t(row)] = false;
}

void AttendanceSheetWindow::OnDeleteSelected() {
  const int row = grid_->CurrentRow();
  // The mirror image of the test in MarkRow: here a set flag refuses the row.
  if (row < 1 || row >= grid_->RowCount() || std::size_t(row) >= staff_rows_.size() || staff_rows_[std::size_t(row)])
    return;  // a staff member's ID is never taken for a record's
  if (!MayDo(Action::kKeepAttendance)) return;
  const QString question = QStringLiteral("现在操作将删除一条打印信息，删除后不能恢复。\r\n\r\n是否继续删除信息？");
  if (ShowMessageBox(question, ui::kButtonsYesNo) != ui::kAnswerYes) return;
  const std::string message = controller_->Delete(S(grid_->Text(row, kIdColumn)));
  if (!message.empty()) {
    ShowMessageBox(Q(message));
    return;
  }
  grid_->RemoveRow(row);
  // Both must lose the same row. Otherwise the flags of all later rows would be off by one, and a
  // staff ID could pass for a record's.
  staff_rows_.erase(staff_rows_.begin() + row);
}

}  // namespace vz
