/*
 * Builds the call log tab and passes what the operator does on to the controller. The constructor
 * creates the widgets and connects their signals; OnCreate then lays out the grid, sets the date
 * range and runs the first search. A search gives the two dates and the typed number to the
 * controller, which keeps the query, and then loads page 0; the footer's links load further pages
 * of that same query. Deleting and playing both find their record through the ID held in the
 * grid's last column.
 */
#include "client/messaging/call_log_window.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "client/messaging/call_recording_player.h"
#include "client/messaging/messaging_dates.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/paged_list.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// The order must match the widths and titles given to SetUpGrid in OnCreate. kId has width 0
// there: it carries the record's ID without showing it.
enum Column { kTick, kPosition, kDirection, kNumber, kDay, kTime, kCustomer, kAddress, kSince, kNote, kFile, kId };
constexpr int kToolbarHeight = 30;
constexpr int kPanelHeight = 34;
constexpr int kFooterHeight = 28;

}  // namespace

CallLogWindow::CallLogWindow() {
  setWindowTitle(Q(kCallLogCaption));
  resize(1000, 560);
  // Separators take up positions too: the leading one is 0, so 查询 is 1, 打印 3, 导出 4, 播放 6 and 停止 7,
  // as in the Button enum. Adding or moving an entry here means changing that enum.
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条日志"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("查询"), -1, QStringLiteral("查询数据"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("打印"), -1, QStringLiteral("打印列表"));
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出Excel"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("播放"), -1, QStringLiteral("播放来电录音"));
  toolbar_->AddButton(QStringLiteral("停止"), -1, QStringLiteral("停止播放来电录音"));
  panel_ = Add<QFrame>(QStringLiteral("外形框2"));
  panel_->setFrameShape(QFrame::StyledPanel);
  auto* dates = Add<QLabel>(QStringLiteral("标签_日期"), QRect(8, 6, 40, 22), panel_);
  dates->setText(QStringLiteral("日期"));
  from_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(50, 5, 120, 24), panel_);
  auto* until = Add<QLabel>(QStringLiteral("标签_至"), QRect(174, 6, 20, 22), panel_);
  until->setText(QStringLiteral("至"));
  to_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(196, 5, 120, 24), panel_);
  auto* phone = Add<QLabel>(QStringLiteral("标签_电话号码"), QRect(330, 6, 60, 22), panel_);
  phone->setText(QStringLiteral("电话号码"));
  number_ = Add<QLineEdit>(QStringLiteral("编辑框3"), QRect(392, 5, 160, 24), panel_);
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  // With this policy Qt emits customContextMenuRequested, which the staff check below hangs on.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  menu_ = Add<QMenu>(QStringLiteral("右键"));
  tick_all_ = menu_->addAction(QStringLiteral("全选"));
  tick_all_->setCheckable(true);
  QAction* remove = menu_->addAction(QStringLiteral("删除"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &CallLogWindow::OnToolbarClicked);
  connect(number_, &QLineEdit::returnPressed, this, &CallLogWindow::Search);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Only the operator with staff ID 1 may delete call records.
    if (Session().current_staff.Get("ID") != kCallLogDeletingStaffId) return;
    menu_->popup(grid_->viewport()->mapToGlobal(at));
  });
  connect(tick_all_, &QAction::triggered, this, [this](bool on) {
    // Row 0 holds the titles, so the records start at row 1.
    for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, kTick, on);
  });
  connect(remove, &QAction::triggered, this, &CallLogWindow::DeleteTicked);
  ConnectPageLinks(*footer_, this, [this](int page) { LoadCallLogPage(page); });
}

void CallLogWindow::OnCreate() {
  SetUpGrid(*grid_, 22, 1, {30, 40, 70, 100, 100, 80, 80, 120, 100, 150, 250, 0},
            {QString(), QStringLiteral("编号"), QStringLiteral("状态"), QStringLiteral("往来号码"),
             QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("单位名称"), QStringLiteral("地址"),
             QStringLiteral("建档日期"), QStringLiteral("留言"), QStringLiteral("录音文件"), QString()},
            {static_cast<int>(ui::CellType::Check)});
  to_->setDate(QDate::currentDate());
  // Counted back from the end date, so that one has to be set first: 31 March gives 1 March.
  from_->setDate(to_->date().addDays(-kCallLogDefaultDays));
  Search();
}

void CallLogWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  panel_->setGeometry(0, kToolbarHeight, width(), kPanelHeight);
  // The grid starts two pixels inside the panel: top is 62, which leaves it 470 of a height of
  // 560.
  const int top = kToolbarHeight + kPanelHeight - 2;
  grid_->setGeometry(0, top, width(), height() - top - kFooterHeight);
  footer_->setGeometry(0, height() - kFooterHeight, grid_->width(), kFooterHeight);
}

// The fields are read only here. After an edit without a new search, the page links still follow
// the earlier criteria.
void CallLogWindow::Search() {
  controller_.Search(MessagingDayOf(from_->date()), MessagingDayOf(to_->date()), number_->text().toStdString());
  LoadCallLogPage(0);
}

void CallLogWindow::LoadCallLogPage(int page) {
  ShowPagedRecords(
      {this, grid_, footer_}, [&](std::string&) { return controller_.Page(page); },
      [this](int i, const Row& row) {
        grid_->SetText(i, kPosition, QString::number(i));
        grid_->SetText(i, kDirection, Q(CallDirectionText(row.Get("FX"))));
        grid_->SetText(i, kNumber, Q(row.Get("LDHM")));
        // RQ holds day and time, as in "2026-01-01 09:30"; the first ten characters are the day.
        // The time column comes from SJ.
        grid_->SetText(i, kDay, Q(row.Get("RQ").substr(0, 10)));
        grid_->SetText(i, kTime, Q(row.Get("SJ")));
        grid_->SetText(i, kCustomer, Q(row.Get("MC")));
        grid_->SetText(i, kAddress, Q(row.Get("LXDZ")));
        grid_->SetText(i, kSince, Q(row.Get("JDRQ")));
        grid_->SetText(i, kNote, Q(row.Get("LY")));
        grid_->SetText(i, kFile, Q(row.Get("LYWJ")));
        // A call with two matching customers fills two rows with the same ldid, so either row
        // leads to the same call record.
        grid_->SetText(i, kId, Q(row.Get("ldid")));
      },
      {.rows_like_title = true});
}

void CallLogWindow::DeleteTicked() {
  // The list is read again, from its first page, only when the deletion reports success; otherwise
  // the rows and their ticks stay.
  if (ConfirmTickedListDeletion(*grid_, kTick, kId, kNumber,
                                [this](const std::vector<TickedListRow>& ticked) { return controller_.Delete(ticked); }))
    Search();
}

void CallLogWindow::PlayRecording() {
  const int row = grid_->CurrentRow();
  // Row 0 is the title row and a negative row means no selection; neither has a recording.
  if (row <= 0 || row >= grid_->RowCount()) return;
  // The path is looked up afresh by record ID instead of being taken from the kFile cell, because
  // the controller also turns its backslashes into slashes.
  TheCallRecordingPlayer().Play(controller_.RecordingFile(grid_->Text(row, kId).toStdString()));
}

void CallLogWindow::OnToolbarClicked(int button) {
  switch (button) {
    case kSearch:
      Search();
      break;
    case kPrint:
      (void)grid_->PrintPreview(this);
      break;
    case kExport:
      (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case kPlay:
      PlayRecording();
      break;
    case kStop:
      TheCallRecordingPlayer().Stop();
      break;
    default:
      break;
  }
}

}  // namespace vz
