/*
 * Builds the operation-log window and turns what its controls hold into filters and purge dates
 * for the controller, which does the querying and deleting. Search and the footer's page links
 * both get a Pager from the controller and hand it to ShowPage, which fills grid and footer
 * together. A page link passes a page number alone, so edited filters take effect with the next
 * Search. The document named by the opener is read once in OnCreate and goes into every search
 * until the window closes.
 */
#include "client/admin/operation_log_window.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "client/shell/desk_session.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/shell/permission.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// Height of a row showing one line of text; FitRowToText uses multiples of it, so three wrapped
// lines give 66.
constexpr int kRowHeight = 22;
constexpr int kPanelHeight = 100;
constexpr int kButtonHeight = 28;
// Index of the action text both in OperationLogLine and in the grid's columns, which ShowPage
// fills in the same order; moving that column means changing this too.
constexpr int kTextColumn = 3;
constexpr int kDaysShown = 30;
constexpr std::string_view kDocumentParam = "g_operationLogDocumentParam";

// Toolbar positions; the separator counts as one.
constexpr int kSearchButton = 0;
constexpr int kExportButton = 2;
constexpr int kPrintButton = 3;

// Month and day are zero-padded, as in "2026-03-01", the form OperationLogFilter and the
// controller's purge take.
std::string DayOf(const ui::DateBox& box) {
  return box.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

}  // namespace

// Grid, footer and purge button are created without a rectangle, because OnResize works out their
// places from the window's size.
OperationLogWindow::OperationLogWindow(DeskSession& session) : session_(session), controller_(session) {
  setWindowTitle(QStringLiteral("操作日志"));
  resize(1040, 620);

  search_panel_ = Add<QFrame>(QStringLiteral("外形框1"));
  search_panel_->setFrameShape(QFrame::StyledPanel);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条_日志"), QRect(4, 2, 320, 32), search_panel_);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  toolbar_->AddButton(QStringLiteral("搜索"), -1, QStringLiteral("按条件搜索日志"));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出到电子表格"));
  toolbar_->AddButton(QStringLiteral("打印"), -1, QStringLiteral("打印预览"));
  Add<QLabel>(QStringLiteral("标签_日期"), QRect(8, 38, 44, 24), search_panel_)
      ->setText(QStringLiteral("日期："));
  start_date_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(52, 38, 120, 24), search_panel_);
  Add<QLabel>(QStringLiteral("标签_至"), QRect(178, 38, 20, 24), search_panel_)
      ->setText(QStringLiteral("至"));
  end_date_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(198, 38, 120, 24), search_panel_);
  Add<QLabel>(QStringLiteral("标签_执行员工"), QRect(336, 38, 76, 24), search_panel_)
      ->setText(QStringLiteral("执行员工："));
  staff_filter_ = Add<QLineEdit>(QStringLiteral("名称编辑框"), QRect(412, 38, 160, 24), search_panel_);
  clear_filters_ = Add<QPushButton>(QStringLiteral("清除条件"), QRect(590, 37, 120, 26), search_panel_);
  clear_filters_->setText(QStringLiteral("清除搜索条件"));
  Add<QLabel>(QStringLiteral("标签_详细内容"), QRect(8, 68, 76, 24), search_panel_)
      ->setText(QStringLiteral("详细内容："));
  detail_filter_ = Add<QLineEdit>(QStringLiteral("备注编辑框"), QRect(84, 68, 600, 24), search_panel_);

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
  footer_->setFrameShape(QFrame::NoFrame);
  footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  purge_button_ = Add<QPushButton>(QStringLiteral("超级按钮1"));
  purge_button_->setText(QStringLiteral("清理"));

  purge_panel_ = Add<QFrame>(QStringLiteral("价格外形框3"), QRect(0, 0, 260, 140));
  purge_panel_->setFrameShape(QFrame::Box);
  // The panel lies over the grid, so it has to paint its own background or the rows would show
  // through.
  purge_panel_->setAutoFillBackground(true);
  include_documents_ = Add<QCheckBox>(QStringLiteral("选择框1"), QRect(12, 8, 236, 24), purge_panel_);
  include_documents_->setText(QStringLiteral("包含维修操作记录"));
  Add<QLabel>(QStringLiteral("标签_从"), QRect(12, 38, 24, 24), purge_panel_)->setText(QStringLiteral("从"));
  purge_from_ = Add<ui::DateBox>(QStringLiteral("日期框3"), QRect(40, 38, 130, 24), purge_panel_);
  Add<QLabel>(QStringLiteral("标签_清理至"), QRect(12, 68, 24, 24), purge_panel_)
      ->setText(QStringLiteral("至"));
  purge_to_ = Add<ui::DateBox>(QStringLiteral("日期框4"), QRect(40, 68, 130, 24), purge_panel_);
  auto* confirm =
      Add<QPushButton>(QStringLiteral("按钮确定"), QRect(60, 102, 70, kButtonHeight), purge_panel_);
  confirm->setText(QStringLiteral("确定"));
  auto* cancel =
      Add<QPushButton>(QStringLiteral("按钮取消"), QRect(140, 102, 70, kButtonHeight), purge_panel_);
  cancel->setText(QStringLiteral("取消"));
  purge_panel_->hide();

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &OperationLogWindow::OnToolbarButton);
  connect(clear_filters_, &QPushButton::clicked, this, &OperationLogWindow::ClearFilters);
  connect(purge_button_, &QPushButton::clicked, this, &OperationLogWindow::TogglePurgePanel);
  connect(confirm, &QPushButton::clicked, this, &OperationLogWindow::Purge);
  connect(cancel, &QPushButton::clicked, purge_panel_, &QWidget::hide);
  // A click in the list dismisses the panel like its cancel button: hiding it leaves the chosen
  // dates and the tick as they were.
  connect(grid_, &ui::Grid::CellClicked, purge_panel_, &QWidget::hide);
  // A row that is left keeps its grown height until ShowPage fills the grid again.
  connect(grid_, &ui::Grid::CurrentCellChanged, this, [this](int row, int, int, int) { FitRowToText(row); });
  ConnectPageLinks(*footer_, this, [this](int page) { ShowPage(controller_.LoadPage(page)); });
}

// The order matters: the document id and the start date must be in place before Search reads them.
// The start is counted back from the end box, so an end of 2026-03-31 gives 2026-03-01. Whether
// the purge button shows is settled here, once per opening.
void OperationLogWindow::OnCreate() {
  document_id_ = WindowParam(kDocumentParam);
  // Five widths and titles for the five fields of OperationLogLine; the ID column is filled like
  // the others but hidden by its width of 0.
  SetUpGrid(*grid_, kRowHeight, 1, {40, 130, 160, 660, 0},
            {QStringLiteral("NO"), QStringLiteral("日期"), QStringLiteral("员工"), QStringLiteral("登录日志"),
             QStringLiteral("ID")});
  start_date_->setDate(end_date_->date().addDays(-kDaysShown));
  purge_button_->setVisible(controller_.MayPurge());
  Search();
}

void OperationLogWindow::OnDestroy() {
  // The parameter outlives the window, so it is emptied here; otherwise the next opening would
  // still list this document's rows alone.
  SetWindowParam(kDocumentParam, "");
}

void OperationLogWindow::Search() {
  OperationLogFilter filter;
  filter.start_date = DayOf(*start_date_);
  filter.end_date = DayOf(*end_date_);
  filter.staff_text = staff_filter_->text().toStdString();
  filter.detail_text = detail_filter_->text().toStdString();
  // Taken from the member, not from a control, so clearing the text filters never widens a
  // document's log to other rows.
  filter.document_id = document_id_;
  ShowPage(controller_.Search(filter));
}

void OperationLogWindow::ShowPage(const Pager& page) {
  ShowListPage({this, grid_, footer_},
               [&] {
                 const std::vector<OperationLogLine> lines = OperationLogLines(page);
                 // Row 0 holds the titles: three lines need four rows, and a page without lines
                 // leaves the titles alone.
                 grid_->SetRowCount(1 + int(lines.size()));
                 for (int row = 1; row <= int(lines.size()); ++row) {
                   const OperationLogLine& line = lines[std::size_t(row - 1)];
                   for (int column = 0; column < int(line.size()); ++column)
                     grid_->SetText(row, column, QString::fromStdString(line[std::size_t(column)]));
                   // FitRowToText may have enlarged this row for the previous page's text, so the
                   // height is set back.
                   grid_->SetRowHeight(row, kRowHeight);
                 }
                 return ListPageOutcome{BuildPagerHtml(page), {}};
               },
               {.busy_indicator = false, .read_only = true});
}

void OperationLogWindow::OnToolbarButton(int position) {
  if (position == kSearchButton) {
    Search();
  } else if (position == kExportButton) {
    ExportGridToExcel(*grid_, this, nullptr);
  } else if (position == kPrintButton) {
    grid_->PrintPreview(this);
  }
}

// Starts no search: the rows shown stay until the next one.
void OperationLogWindow::ClearFilters() {
  staff_filter_->clear();
  detail_filter_->clear();
}

void OperationLogWindow::FitRowToText(int row) {
  // Row 0 is the title row and a negative row means no current cell; neither may be resized.
  if (row <= 0 || row >= grid_->RowCount()) return;
  const QFontMetrics metrics(grid_->font());
  const int width = std::max(1, grid_->ColumnWidth(kTextColumn) - 6);
  // The rectangle's great height leaves the wrapping bounded by the width alone. With a line
  // spacing of 15, a result 45 high is three lines.
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, grid_->Text(row, kTextColumn));
  // The wrapped height is a whole number of lines give or take the font's leading.
  const int lines = std::max(1, int(std::lround(double(needed.height()) / metrics.lineSpacing())));
  grid_->SetRowHeight(row, kRowHeight * lines);
}

void OperationLogWindow::TogglePurgePanel() {
  if (purge_panel_->isVisible()) {
    purge_panel_->hide();
    return;
  }
  PlacePurgePanel();
  purge_panel_->show();
  purge_panel_->raise();
}

void OperationLogWindow::PlacePurgePanel() {
  const QRect grid = grid_->geometry();
  // QRect::bottom() is the last row of pixels inside, hence the + 1. In a 1040 x 620 window the
  // grid spans y 100 to 587, so the 140-high panel moves to (760, 448) and also ends at 587.
  purge_panel_->move(width() - 20 - purge_panel_->width(), grid.bottom() + 1 - purge_panel_->height());
}

// Hiding comes first, so the panel is gone whether the permission is missing, the question is
// answered no or the purge runs. The hidden boxes still hold their values for the call below.
void OperationLogWindow::Purge() {
  purge_panel_->hide();
  if (!MayDo(Action::kPurgeOperationLog)) return;
  if (ShowMessageBox(Q(kPurgeQuestionText), ui::kButtonsYesNo | ui::kIconQuestion) != ui::kAnswerYes) return;
  const std::string error =
      controller_.Purge(DayOf(*purge_from_), DayOf(*purge_to_), include_documents_->isChecked());
  ShowMessageBox(error.empty() ? Q(kPurgeDoneText) : QString::fromStdString(error));
}

void OperationLogWindow::OnResize() {
  const int w = width();
  const int h = height();
  search_panel_->setGeometry(0, 0, w, kPanelHeight);
  detail_filter_->resize(std::max(100, w - 100), detail_filter_->height());
  // What remains under the search panel after the button strip and 4 pixels of gaps: at height 620
  // that is 488, and never less than two rows.
  const int grid_height = std::max(kRowHeight * 2, h - kPanelHeight - kButtonHeight - 4);
  grid_->setGeometry(0, kPanelHeight, w, grid_height);
  const int strip = kPanelHeight + grid_height + 2;
  purge_button_->setGeometry(w - 20 - 80, strip, 80, kButtonHeight);
  footer_->setGeometry(0, strip - 2, std::max(100, w - 120), kButtonHeight + 4);
  // Must follow the grid's setGeometry, since the panel's place is computed from the grid's new
  // rectangle.
  PlacePurgePanel();
}

}  // namespace vz
