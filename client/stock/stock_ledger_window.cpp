/*
 * Displays the stock ledger one page at a time and leads from a row to its document. The
 * constructor does all the opening work in a fixed order: it builds the widgets and the grid
 * columns, lets the controller fix the query from the window parameters, connects the signals and
 * loads page 1. Page links in the footer call LoadPage again with the same query. Double-clicks
 * and the view button both end in OpenSourceDocument, which reads the link text from the grid's
 * hidden last column.
 */
#include "client/stock/stock_ledger_window.h"

#include <QCoreApplication>
#include <QLabel>

#include "client/documents/table_gateway.h"
#include "client/shell/desk_session.h"
#include "client/shell/document_router.h"
#include "client/shell/grid_utilities.h"
#include "client/shell/main_window.h"
#include "client/shell/main_window_slot.h"
#include "client/shell/message_window.h"
#include "client/shell/module_registry.h"
#include "client/shell/paged_list.h"
#include "client/stock/date_range_dialog.h"
#include "common/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"
#include "platform/ui/qt_strings.h"

namespace vz {
namespace {

constexpr int kFooterHeight = 24;

// Read once, in the constructor. Parameters changed later do not affect an open window, because
// its query is already fixed.
StockLedgerInputs InputsFromParams() {
  StockLedgerInputs inputs;
  inputs.part_id = WindowParam(kLedgerPartParam);
  inputs.warehouse_id = WindowParam(kLedgerWarehouseParam);
  inputs.stock_kind = static_cast<int>(LeadingInteger(WindowParam(kLedgerStockKindParam)));
  inputs.start = WindowParam(kDateRangeStartParam);
  inputs.end = WindowParam(kDateRangeEndParam);
  return inputs;
}

// The direction of the title sort, kept while the program runs.
int& SortDirection() {
  // A function-level static is shared by all ledger windows, so a newly opened one goes on with
  // the direction the last title click left.
  static int direction = 0;
  return direction;
}

}  // namespace

StockLedgerWindow::StockLedgerWindow() : controller_(Session().data_service(), GetTableGateway()) {
  setWindowTitle(Q(kLedgerCaption));
  resize(1000, 560);
  view_ = Add<ui::Button>(QStringLiteral("超级按钮查看"), QRect(6, 4, 70, 26));
  view_->setText(QStringLiteral("查看"));
  export_ = Add<ui::Button>(QStringLiteral("超级按钮导出"), QRect(80, 4, 70, 26));
  export_->setText(QStringLiteral("导出"));
  print_ = Add<ui::Button>(QStringLiteral("超级按钮打印"), QRect(154, 4, 70, 26));
  print_->setText(QStringLiteral("打印"));
  description_ = Add<QLabel>(QStringLiteral("标签1"), QRect(240, 4, 740, 26));
  grid_ = Add<ui::Grid>(QStringLiteral("高级表格1"));
  footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"), QRect(0, 0, 1000, kFooterHeight));

  SetUpLedgerGrid();
  // Must precede LoadPage(1), which needs the query and page size set here. The caption and
  // description are also ready only after this call.
  controller_.Open(InputsFromParams(), Session().main_values.list_page_size);
  setWindowTitle(Q(controller_.caption()));
  description_->setText(Q(controller_.description()));

  connect(view_, &QPushButton::clicked, this, &StockLedgerWindow::OpenSourceDocument);
  connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row) {
    // Keeps a double-click on the title row from opening anything. The row number is not passed
    // on, as OpenSourceDocument asks the grid for its current row.
    if (row >= 1) OpenSourceDocument();
  });
  connect(grid_, &ui::Grid::CellClicked, this, &StockLedgerWindow::OnGridHeaderClick);
  connect(export_, &QPushButton::clicked, this, [this] {
    // The cast gives null if the current main window is not a MainWindow, and the export then gets
    // no progress display.
    auto* main = qobject_cast<MainWindow*>(CurrentMainWindow());
    (void)ExportGridToExcel(*grid_, this, main ? main->Progress() : nullptr);
  });
  connect(print_, &QPushButton::clicked, this, [this] { (void)grid_->PrintPreview(this); });
  ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  LoadPage(1);
}

// The ten columns must stay in the order in which the controller fills a row, since LoadPage
// copies cells by position. The last has width 0 and holds the link text. Columns 3 and 5 are
// typed as numbers, which OnGridHeaderClick uses to choose the sort.
void StockLedgerWindow::SetUpLedgerGrid() {
  const QStringList titles = {QStringLiteral("No"),       QStringLiteral("仓库"),
                              QStringLiteral("增加项目"), QStringLiteral("增加数量"),
                              QStringLiteral("减少项目"), QStringLiteral("减少数量"),
                              QStringLiteral("发生时间"), QStringLiteral("往来相关"),
                              QStringLiteral("说明"),     QString()};
  const auto number = static_cast<int>(ui::CellType::Number);
  SetUpGrid(*grid_, 22, 1, {30, 100, 100, 70, 100, 70, 90, 150, 200, 0}, titles,
            {0, 0, 0, number, 0, number, 0, 0, 0, 0});
}

void StockLedgerWindow::LoadPage(int page) {
  const StockLedgerController::Page loaded = controller_.LoadPage(page);
  // Keeps only the title row, so the new page replaces the old one.
  grid_->SetRowCount(1);
  for (const std::vector<std::string>& cells : loaded.rows) {
    InsertGridRowAt(*grid_);
    const int row = grid_->RowCount() - 1;
    for (std::size_t c = 0; c < cells.size(); ++c) grid_->SetText(row, static_cast<int>(c), Q(cells[c]));
  }
  footer_->SetHypertext(Q(loaded.footer_html));
}

// With no data row selected the cell text is empty, LedgerDocumentLink returns nothing and the
// user gets the message. The link must be in the last column, as the column is found by count and
// not by a fixed number.
void StockLedgerWindow::OpenSourceDocument() {
  const int row = grid_->CurrentRow();
  const std::string cell =
      row >= 1 ? grid_->Text(row, grid_->ColumnCount() - 1).toStdString() : std::string();
  const auto link = LedgerDocumentLink(cell);
  if (!link) {
    ShowMessageBox(Q(kNoDocumentLinkText));
    return;
  }
  OpenDocumentByKind(link->first, link->second, 0);
}

// Reacts to the title row alone and leaves out column 0, the running number. Only the rows of the
// loaded page are in the grid, so the sort does not reach other pages.
void StockLedgerWindow::OnGridHeaderClick(int row, int column) {
  if (row != 0 || column == 0) return;
  // Number columns need their own sort kind, because as text "10" would come before "9".
  const int kind = grid_->ColumnType(column) == ui::CellType::Number ? 2 : 1;
  // Held by reference so that the flip at the end is kept for the next click. The direction runs
  // 0, 1, 0 over successive clicks, even when they are on different columns.
  int& direction = SortDirection();
  SortGridRows(*grid_, column, kind, 0, direction, 1);
  QCoreApplication::processEvents();
  direction = direction == 0 ? 1 : 0;
}

void StockLedgerWindow::OnResize() {
  // The top 32 pixels belong to the buttons, which end at y = 30. In a window 560 high the grid
  // gets 504.
  grid_->setGeometry(0, 32, width(), height() - kFooterHeight - 32);
  footer_->setGeometry(0, grid_->y() + grid_->height() + 2, width(), kFooterHeight);
}

// Leaves the warehouse kind and the date range set; only the part and the warehouse are emptied,
// so the next opening does not inherit them.
void StockLedgerWindow::OnDestroy() {
  SetWindowParam(kLedgerPartParam, "");
  SetWindowParam(kLedgerWarehouseParam, "");
}

void ShowStockLedger(QWidget* owner) {
  (new StockLedgerWindow())->ShowModal(owner);
}

}  // namespace vz
