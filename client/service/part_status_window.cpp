/*
 * Shows the part lines of work orders in a searchable grid and runs menu steps on them. Search
 * turns the filters into a query kept in page_, and LoadList fetches a page and fills the rows
 * below the title row. Moving onto an action cell raises the balloon menu, whose link comes back
 * to RunAction; the grid's current row is what ties the two together. The menu, the step and the
 * opening of an order each read wxmx again by the ID in the last column, because the listed cells
 * may be older than the stored line.
 */
#include "client/service/part_status_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/service/part_line_steps.h"
#include "client/service/part_status_controller.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/message_window.h"
#include "client/shell/permission.h"
#include "client/stock/catalog_combos.h"
#include "common/text.h"
#include "platform/ui/bars.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

constexpr int kToolbarHeight = 32;
constexpr int kTabsHeight = 96;

// The format is fixed because the text goes into the query, where the end day gets " 23:59"
// appended.
std::string DayOf(const ui::DateBox& box) {
  return S(box.date().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace

// Only builds and connects the widgets; the dates, combo items, grid titles and first list follow
// in OnCreate. The tests find the widgets by their object names, so renaming one breaks them.
PartStatusWindow::PartStatusWindow() {
  setWindowTitle(Q(kPartStatusCaption));
  resize(1100, 600);
  toolbar_ = Add<ui::ToolBar>(QStringLiteral("工具条1"), QRect(0, 0, 1100, kToolbarHeight));
  toolbar_->AddSeparator();
  toolbar_->AddButton(QStringLiteral("导出"), -1, QStringLiteral("导出数据"));
  toolbar_->AddButton(QStringLiteral("打印"));

  tabs_ = Add<QTabWidget>(QStringLiteral("高级选择夹1"), QRect(0, kToolbarHeight, 1100, kTabsHeight));
  auto* page = new QWidget();
  tabs_->addTab(page, QStringLiteral("查询条件"));
  auto label = [this, page](const char* name, const char* text, int left, int top, int width) {
    Add<QLabel>(QString::fromUtf8(name), QRect(left, top, width, 24), page)->setText(QString::fromUtf8(text));
  };
  label("标签1", "报表其间：", 8, 8, 70);
  start_ = Add<ui::DateBox>(QStringLiteral("日期框1"), QRect(78, 8, 110, 24), page);
  label("标签2", "至", 192, 8, 16);
  end_ = Add<ui::DateBox>(QStringLiteral("日期框2"), QRect(210, 8, 110, 24), page);
  label("标签3", "备件状态 ：", 332, 8, 70);
  state_ = Add<QComboBox>(QStringLiteral("组合框状态"), QRect(402, 8, 120, 24), page);
  label("标签4", "工程师：", 534, 8, 60);
  engineer_ = Add<QComboBox>(QStringLiteral("组合框工程师"), QRect(594, 8, 120, 24), page);
  engineer_->setEditable(true);
  label("标签5", "专用号：", 8, 38, 70);
  part_code_ = Add<QLineEdit>(QStringLiteral("编辑框专用号"), QRect(78, 38, 110, 24), page);
  label("标签6", "工单号：", 192, 38, 60);
  order_number_ = Add<QLineEdit>(QStringLiteral("编辑框工单号"), QRect(252, 38, 110, 24), page);
  label("标签7", "货运备注：", 374, 38, 70);
  freight_note_ = Add<QLineEdit>(QStringLiteral("编辑框备注"), QRect(444, 38, 150, 24), page);
  auto* search = Add<QPushButton>(QStringLiteral("超级按钮配件状态搜索"), QRect(740, 20, 80, 32), page);
  search->setText(QStringLiteral("搜索"));

  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  balloon_ = Add<ui::BalloonTip>(QStringLiteral("气球提示框1"));

  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &PartStatusWindow::OnToolbar);
  connect(search, &QPushButton::clicked, this, &PartStatusWindow::Search);
  connect(grid_, &ui::Grid::CurrentCellChanged, this, [this] { ShowActionMenu(); });
  connect(grid_, &ui::Grid::CellClicked, this, &PartStatusWindow::SortByColumn);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this] { OpenOrder(); });
  connect(balloon_, &ui::BalloonTip::LinkClicked, this, [this](const QString& link) { RunAction(S(link)); });
}

// The period ends on the session's date and starts 30 days before it: opened on 2026-12-14, it
// starts on 2026-11-14.
void PartStatusWindow::OnCreate() {
  const DateTime now = GetSessionDateTime();
  const QDate today(now.year, now.month, now.day);
  end_->setDate(today);
  start_->setDate(today.addDays(-30));
  ShowComboItems(*engineer_, GetTableGateway().FillEmployeeCombo(" where XS <>'真' and QXZID ='真'", -1));
  // Search filters by the combo's text, so a preselected name would narrow the first list.
  engineer_->setCurrentIndex(-1);
  state_->clear();
  // The blank item takes index 0, so the states 1 to 7 land on the indexes of their own numbers
  // and Search can pass the index on as the state.
  state_->addItem(QString());
  for (int state = 1; state <= 7; ++state) state_->addItem(Q(PartLineStateName(std::to_string(state))));
  state_->setCurrentIndex(0);
  // The 24 widths and titles follow the order of the cells from PartStatusCells. The ID has width
  // 0, as only the code reads it back.
  SetUpGrid(*grid_, 20, 1, {40, 50, 80, 80, 80, 120, 70, 80, 80, 80, 10, 80, 120, 80, 100, 70, 70, 70, 10, 80,
                            60, 180, 100, 0},
            {QStringLiteral("行号"), QStringLiteral("处理"), QStringLiteral("工单号"), QStringLiteral("姓名"),
             QStringLiteral("电话"), QStringLiteral("地址"), QStringLiteral("来源"), QStringLiteral("品牌"),
             QStringLiteral("类别"), QStringLiteral("工程师"), QString(), QStringLiteral("申请人"),
             QStringLiteral("申请时间"), QStringLiteral("专用号"), QStringLiteral("备件名"),
             QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("收费"), QString(),
             QStringLiteral("备件状态"), QStringLiteral("操作"), QStringLiteral("备注"),
             QStringLiteral("退件时间"), QStringLiteral("ID")});
  // Comes last, because it reads the dates and combos set above.
  Search();
}

void PartStatusWindow::Search() {
  PartStatusSearch search;
  search.start_day = DayOf(*start_);
  search.end_day = DayOf(*end_);
  search.state = state_->currentIndex();
  search.engineer = S(engineer_->currentText());
  search.part_code = S(part_code_->text());
  search.order_number = S(order_number_->text());
  search.freight_note = S(freight_note_->text());
  page_.SetPageSize(Session().main_values.list_page_size);
  page_.SetSql(PartStatusListQuery(search));
  LoadList(0);
}

void PartStatusWindow::LoadList(int page) {
  page_.SetPage(page);
  // Drops the old rows before the query, so a failed search leaves only the title row and not the
  // lines of the search before.
  grid_->SetRowCount(1);
  const Pager pager = Session().data_service().QueryPage(page_);
  if (const std::string error = Session().data_client().GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  const RowSet lines = pager.GetRows();
  // Read once, so the hours of all unfinished lines run to the same moment.
  const DateTime now = LocalNow();
  grid_->SetRowCount(1 + lines.GetCount());
  // The number i is at once the item's position in the set, the grid row and the shown line
  // number; all start at 1, below the title row.
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const std::vector<std::string> cells = PartStatusCells(lines.GetItem(i), i, now);
    for (int column = 0; column < kPartStatusColumns; ++column) grid_->SetText(i, column, Q(cells[column]));
    grid_->SetRowHeight(i, 20);
  }
  grid_->SetReadOnly(grid_->All(), true);
}

// The menu follows the stored TDWID, not the state cell, which keeps its caption until the next
// search.
void PartStatusWindow::ShowActionMenu() {
  const int row = grid_->CurrentRow();
  const int column = grid_->CurrentColumn();
  // Should the cell move below report a change of its own, the nested call ends here, since the
  // cell to the left holds the state.
  if (row < 1 || row >= grid_->RowCount() || S(grid_->Text(row, column)) != kPartActionCell) return;
  // Off the action cell, so that moving onto it again raises the menu again.
  grid_->SetCurrentCell(row, column - 1);
  QCoreApplication::processEvents();
  DataService& data = Session().data_service();
  // The cell passes through a number, so nothing but an integer can enter the SQL.
  const Row line = data.SelectRow("select * from wxmx where ID = '" +
                                  std::to_string(LeadingInteger(S(grid_->Text(row, kPartIdColumn)))) + "'");
  if (!data.GetLastError().empty()) return;
  balloon_->ShowAtCursor(Q(PartLineMenu(true, line.GetID() > 0 ? line.Get("TDWID") : std::string())));
}

// A link such as "wxmx_入库" gives the action "入库"; a link with no underscore or more than one is
// ignored.
void PartStatusWindow::RunAction(const std::string& event) {
  balloon_->Hide();
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return;
  const std::size_t bar = event.find('_');
  if (bar == std::string::npos || event.find('_', bar + 1) != std::string::npos) return;
  const std::string action = event.substr(bar + 1);
  const std::string id = std::to_string(LeadingInteger(S(grid_->Text(row, kPartIdColumn))));
  DataService& data = Session().data_service();
  const Row line = data.SelectRow("select * from wxmx where ID = '" + id + "' limit 1");
  // A failed read skips the step, and its error becomes the message shown at the end.
  std::string message = data.GetLastError();
  if (message.empty()) {
    const std::optional<PartLineStepResult> step =
        RunPartLineStep(action, LeadingInteger(line.Get("DJID")), id, this);
    // No result means the word is not a step, so there is nothing to show.
    if (!step) return;
    message = step->message;
    // Only a deletion or a remark is carried into the listed row; after other steps it keeps its
    // old state until the next search.
    if (step->deleted) grid_->RemoveRow(row);
    if (step->note) grid_->SetText(row, kPartNoteColumn, Q(*step->note));
  }
  if (!message.empty() && message != kPartStepDeclinedText) ShowMessageBox(Q(message));
}

// The ID guard comes before the read; the order then opens by the line's own DJID and KID, and
// only if both are positive.
void PartStatusWindow::OpenOrder() {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return;
  const long long id = LeadingInteger(S(grid_->Text(row, kPartIdColumn)));
  if (id <= 0) return;
  DataService& data = Session().data_service();
  const Row line = data.SelectRow("select * from wxmx where ID ='" + std::to_string(id) + "'");
  if (const std::string error = data.GetLastError(); !error.empty()) {
    ShowMessageBox(Q(error));
    return;
  }
  const long long order = LeadingInteger(line.Get("DJID"));
  const long long kind = LeadingInteger(line.Get("KID"));
  if (order > 0 && kind > 0) OpenDocumentByKind(std::to_string(kind), std::to_string(order), 0);
}

void PartStatusWindow::SortByColumn(int row, int column) {
  // Sorting needs a click on the title row, outside the line number column, and at least two
  // lines: three rows with the title.
  if (row != 0 || column == 0 || grid_->RowCount() < 3) return;
  const int kind = grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  (void)SortGridRows(*grid_, column, kind, 0, ascending_ ? 1 : 0, 1);
  // One direction serves all columns: after a single click on one title, the first click on
  // another sorts descending.
  ascending_ = !ascending_;
}

// The right is asked for only after the position matches, so a click never checks the other
// button's right.
void PartStatusWindow::OnToolbar(int position) {
  // The lines listed are the repair orders': the orders' export and print rights.
  if (position == kExport && MayDo(Action::kExportWorkOrders)) (void)ExportGridToExcel(*grid_, this, nullptr);
  if (position == kPrint && MayDo(Action::kPrintWorkOrder)) (void)grid_->PrintPreview(this);
}

void PartStatusWindow::OnResize() {
  toolbar_->setGeometry(0, 0, width(), kToolbarHeight);
  tabs_->setGeometry(0, kToolbarHeight, width(), kTabsHeight);
  // The grid gets what the bars leave: a height of 600 gives 600 - 96 - 32 = 472. In a very low
  // window it keeps 40 rather than a negative height.
  grid_->setGeometry(0, kToolbarHeight + kTabsHeight, width(),
                     std::max(40, height() - kTabsHeight - kToolbarHeight));
}

}  // namespace vz
