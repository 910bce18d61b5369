/*
 * Shows the stored SMS records in a paged grid beside a box tree and a preview. A tree choice,
 * Enter in the search box and the refresh button all lead to Search, which gives term and box to
 * the controller and shows page 1; the footer links call ShowPage alone and so stay within the
 * same select. Grid row 0 is the title, so code that handles records starts at row 1. The record
 * ID travels in a zero-width column, from which rows are reopened and deleted.
 */
#include "client/messaging/sms_centre_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>

#include "client/messaging/cloud_sms_settings_window.h"
#include "client/messaging/sms_send_controller.h"
#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/module_registry.h"
#include "client/shell/operation_log.h"
#include "client/shell/paged_list.h"
#include "client/shell/permission.h"
#include "platform/ui/bars.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"
#include "platform/ui/tree_view.h"

namespace vz {

namespace {

// The order must match the widths and titles given to SetUpGrid in OnCreate, where the last
// column, the ID, gets width 0.
enum Column { kTick, kNumberOnPage, kPhone, kMade, kSent, kStatus, kText, kId };
constexpr int kTreeWidth = 150;
constexpr int kToolbarHeight = 30;
constexpr int kFooterHeight = 28;
constexpr int kSearchWidth = 240;

}  // namespace

SmsCentreWindow::SmsCentreWindow() : controller_(Session()) {
  setWindowTitle(Q(kSmsCentreCaption));
  resize(1000, 560);
  tree_ = Add<ui::TreeView>(QStringLiteral("树型框1"));
  preview_ = Add<QPlainTextEdit>(QStringLiteral("编辑框1"));
  preview_->setReadOnly(true);
  search_frame_ = Add<QFrame>(QStringLiteral("外形框搜索"));
  search_box_ = Add<QLineEdit>(QStringLiteral("编辑框2"), QRect(2, 3, kSearchWidth - 70, 24), search_frame_);
  search_box_->setPlaceholderText(Q(kSmsSearchHint));
  QPalette grey = search_box_->palette();
  grey.setColor(QPalette::PlaceholderText, QColor(192, 192, 192));
  search_box_->setPalette(grey);
  refresh_bar_ = Add<ui::ToolBar>(QStringLiteral("工具条_短信列表1"), QRect(kSearchWidth - 66, 0, 64, 30),
                                  search_frame_);
  refresh_bar_->AddButton(QStringLiteral("刷新"));

  // Separators take up a position too: the blank button is 0, the first separator 1, so the write
  // button is 2 and the print button, after the next separator, is 4. The Button enum in the
  // header relies on this, so an insertion here must be matched there.
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_短信列表"));
  toolbar_->AddButton(QStringLiteral("    "));
  toolbar_->SetButtonEnabled(0, false);
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("发信"), -1, QStringLiteral("新建短信"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("打印"), -1, QStringLiteral("打印列表"));
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出Excel"));
  toolbar_->AddButton(QStringLiteral(" 删除 "), -1, QStringLiteral("删除选中条目"));
  toolbar_->AddButton(QStringLiteral("帐号设置"));
  tick_all_ = Add<QCheckBox>(QStringLiteral("选择框1"));
  tick_all_->setText(QStringLiteral("全选"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  grid_menu_ = Add<QMenu>(QStringLiteral("右键"));
  QAction* resend = grid_menu_->addAction(QStringLiteral("重发"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));

  connect(tree_, &ui::TreeView::CurrentChanged, this, &SmsCentreWindow::Search);
  connect(search_box_, &QLineEdit::returnPressed, this, &SmsCentreWindow::Search);
  connect(refresh_bar_, &ui::ToolBar::ButtonClicked, this, &SmsCentreWindow::Search);
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &SmsCentreWindow::OnToolbarClicked);
  // The clicked signal comes from the operator's click and not from setChecked, so changing the
  // box in code leaves the row ticks alone.
  connect(tick_all_, &QCheckBox::clicked, this, [this](bool on) {
    for (int row = 1; row < grid_->RowCount(); ++row) grid_->SetChecked(row, kTick, on);
  });
  connect(grid_, &ui::Grid::CellDoubleClicked, this,
          [this](int row, int) { OpenStoredSms(row, kSmsViewMode); });
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { grid_menu_->popup(grid_->viewport()->mapToGlobal(at)); });
  connect(resend, &QAction::triggered, this, [this] { OpenStoredSms(grid_->CurrentRow(), kSmsResendMode); });
  // The preview reads the text from the grid cell, so moving between rows needs no query. The
  // title row is skipped and leaves the last preview standing.
  connect(grid_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int, int) {
    if (row > 0) preview_->setPlainText(grid_->Text(row, kText));
  });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(page); });
}

void SmsCentreWindow::OnCreate() {
  SetUpGrid(
      *grid_, 22, 1, {30, 40, 110, 120, 120, 80, 400, 0},
      {QString(), QStringLiteral("编号"), QStringLiteral("手机号"), QStringLiteral("生成时间"),
       QStringLiteral("发送时间"), QStringLiteral("状态"), QStringLiteral("短信内容"), QStringLiteral("ID")},
      {static_cast<int>(ui::CellType::Check)});
  tree_->ClearItems();
  // The item positions double as box numbers: the root at 0 means both boxes, 1 received and 2
  // sent. Search passes them on unchanged, so reordering the items would change what each one
  // lists.
  tree_->AddItem(QStringLiteral("短信管理"), 0);
  tree_->AddItem(QStringLiteral("收信箱"), 1);
  tree_->AddItem(QStringLiteral("已发信箱"), 1);
  tree_->SetExpanded(0, true);
  tree_->SetCurrent(0);
  if (tree_->Current() == 0) Search();
}

// In a window of 1000 by 560 the tree is 336 high and the preview takes the 222 below a gap of 2.
// The list starts at 154, its toolbar ends at 700, the tick box spans 704 to 758 and the search
// frame starts at 760. The grid runs from 32 to 530, just above the footer at 532.
void SmsCentreWindow::OnResize() {
  const int list_left = kTreeWidth + 4;
  tree_->setGeometry(0, 0, kTreeWidth, height() * 3 / 5);
  preview_->setGeometry(0, height() * 3 / 5 + 2, kTreeWidth, height() - height() * 3 / 5 - 2);
  toolbar_->setGeometry(list_left, 0, width() - list_left - kSearchWidth - 60, kToolbarHeight);
  tick_all_->setGeometry(width() - kSearchWidth - 56, 4, 54, 22);
  search_frame_->setGeometry(width() - kSearchWidth, 0, kSearchWidth, kToolbarHeight);
  grid_->setGeometry(list_left, kToolbarHeight + 2, width() - list_left,
                     height() - kToolbarHeight - kFooterHeight - 4);
  footer_->setGeometry(list_left, height() - kFooterHeight, width() - list_left, kFooterHeight);
}

void SmsCentreWindow::Search() {
  const int item = tree_->Current();
  // A position of 0 or below, such as no current item, searches both boxes.
  controller_.Search(search_box_->text().toStdString(), item > 0 ? item : 0);
  ShowPage(1);
}

void SmsCentreWindow::ShowPage(int page) {
  // The first function fetches the page, the second fills one grid row for each record. The row
  // index starts at 1 on every page and is also the number shown, so numbering does not run on
  // from page to page.
  ShowPagedRecords(
      {this, grid_, footer_}, [&](std::string&) { return controller_.Page(page); },
      [this](int i, const Row& row) {
        grid_->SetText(i, kNumberOnPage, QString::number(i));
        grid_->SetText(i, kPhone, Q(row.Get("HM")));
        grid_->SetText(i, kMade, Q(row.Get("ZDRQ")));
        grid_->SetText(i, kSent, Q(row.Get("RQ")));
        grid_->SetText(i, kStatus, Q(SmsStatusText(row.Get("ZT"))));
        grid_->SetText(i, kText, Q(row.Get("NR")));
        grid_->SetText(i, kId, Q(row.Get("ID")));
      },
      {.rows_like_title = true});
}

void SmsCentreWindow::DeleteChecked() {
  // The helper gets the columns for tick, ID and number, and the controller's deletion as a
  // callback. Only when it returns true is the list searched again, which goes back to page 1;
  // after a refusal the rows and their ticks stay.
  if (ConfirmTickedListDeletion(*grid_, kTick, kId, kPhone,
                                [this](const std::vector<TickedListRow>& ticked) { return controller_.Delete(ticked); }))
    Search();
}

void SmsCentreWindow::OnToolbarClicked(int button) {
  switch (button) {
    case kWrite:
      (void)OpenModule("7002");
      break;
    case kPrint:
      (void)grid_->PrintPreview(this);
      break;
    case kExport:
      (void)ExportGridToExcel(*grid_, this, nullptr);
      break;
    case kDelete:
      DeleteChecked();
      break;
    case kAccount:
      // The right is checked on each press, before the window is created, so a change of staff or
      // rights takes effect without reopening this tab.
      if (CheckPermission(kCloudSmsRight, true)) (new CloudSmsSettingsWindow())->ShowModal(this);
      break;
    default:
      break;
  }
}

void SmsCentreWindow::OpenStoredSms(int row, std::string_view mode) {
  // Double clicks also arrive from the title row, and the menu can be used with no record current.
  // Both end here, as records occupy rows 1 to RowCount() - 1.
  if (row <= 0 || row >= grid_->RowCount()) return;
  const ModuleEntry* sms = FindModule("7002");
  if (!sms) return;
  const std::string id = grid_->Text(row, kId).toStdString();
  // The parameters and the mode go into a copy, so the registered entry keeps its own values for
  // the next opening, such as the one from the write button.
  ModuleEntry opening = *sms;
  opening.params = {{kSmsRecordParam, id}, {kSmsOrderParam, ""}};
  opening.tag = mode;
  OpenEntry(opening);
}

}  // namespace vz
