/*
 * Drives a catalog's grid, toolbar and optional paging footer, while a derived window supplies the
 * columns, the rows and the record commands. Toolbar clicks and double clicks both go through one
 * dispatcher, which finds the record by the ID in the grid's last column. A derived list calls
 * ShowColumns first, since it makes the columns and the title row that the row writers and the
 * title marking rely on. Page links in the footer come back as LoadPage calls.
 */
#include "client/stock/catalog_list_window.h"

#include <QCoreApplication>
#include <QFrame>

#include "client/shell/grid_utilities.h"
#include "client/shell/list_toolbar.h"
#include "client/shell/paged_list.h"
#include "client/shell/paging_footer.h"
#include "client/stock/catalog_form.h"
#include "platform/ui/bars.h"
#include "platform/ui/grid.h"
#include "platform/ui/hypertext.h"

namespace vz {

CatalogListWindow::CatalogListWindow(const Frame& frame) {
  toolbar_ = Add<ui::ToolBar>(frame.toolbar_name, QRect(4, 4, 600, 30));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  AddListEditButtons(*toolbar_, frame.edit_caption);
  // Separators count as positions, so this one takes 7 and the close button lands on
  // kCatalogCloseButton, 8.
  if (!frame.close_caption.isEmpty()) {
    toolbar_->AddSeparator();
    toolbar_->AddButton(frame.close_caption);
  }
  grid_ = Add<ui::Grid>(frame.grid_name);
  if (frame.paged) {
    footer_ = Add<ui::HypertextBox>(QStringLiteral("简单超文本框1"));
    footer_->setFrameShape(QFrame::NoFrame);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ConnectPageLinks(*footer_, this, [this](int page) { LoadPage(page); });
  }
  connect(toolbar_, &ui::ToolBar::ButtonClicked, this, &CatalogListWindow::HandleToolbar);
  if (frame.edit_on_double_click) {
    // Row 0 is the title row, so a double click there edits nothing. The edit itself takes the
    // grid's current row, not the row passed here.
    connect(grid_, &ui::Grid::CellDoubleClicked, this, [this](int row, int) {
      if (row > 0) HandleToolbar(kCatalogEditButton);
    });
  }
}

// Row 0 holds titles and a stale current row may lie past the end; both give "", which the edit
// command treats as nothing to do.
std::string CatalogListWindow::SelectedId() const {
  const int row = grid_->CurrentRow();
  if (row < 1 || row >= grid_->RowCount()) return {};
  return grid_->Text(row, grid_->ColumnCount() - 1).toStdString();
}

void CatalogListWindow::HandleToolbar(int position) {
  switch (position) {
    case kCatalogNewButton:
      NewRecord();
      break;
    case kCatalogEditButton:
      if (const std::string id = SelectedId(); !id.empty()) EditRecord(id);
      break;
    case kCatalogDeleteButton:
      DeleteSelected();
      break;
    case kCatalogExportButton:
      ExportGridToExcel(*grid_, this, nullptr);
      break;
    case kCatalogPrintButton:
      grid_->PrintPreview(this);
      break;
    case kCatalogCloseButton:
      Close();
      break;
    default:
      break;
  }
}

void CatalogListWindow::ShowColumns(CatalogColumnSet columns, int row_height, bool striped) {
  std::vector<int> widths;
  QStringList titles;
  for (const CatalogColumn& column : columns) {
    widths.push_back(column.width);
    titles << CatalogText(column.caption);
  }
  SetUpGrid(*grid_, row_height, 1, widths, titles, {}, false, striped);
  // Rows change only through the editors; the title row's state goes to every row added.
  grid_->SetReadOnly(grid_->All(), true);
}

void CatalogListWindow::CutBackToTitles() {
  grid_->SetRowCount(1);
}

// The last column gets the record's ID whatever key its definition names, because SelectedId reads
// it from there. With four columns, 0 to 2 take cell texts and 3 takes the ID.
void CatalogListWindow::WriteRow(int grid_row, const Row& row, CatalogColumnSet columns) {
  const int last = int(columns.size()) - 1;
  for (int column = 0; column < last; ++column)
    grid_->SetText(grid_row, column, CatalogText(CatalogCellText(columns[std::size_t(column)], row)));
  grid_->SetText(grid_row, last, QString::number(row.GetID()));
}

void CatalogListWindow::ShowRows(const RowSet& rows, CatalogColumnSet columns) {
  CutBackToTitles();
  // RowSet items count from 1, and the title row is kept, so item 1 goes to grid row 1.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    InsertGridRowAt(*grid_);
    WriteRow(grid_->RowCount() - 1, rows.GetItem(i), columns);
  }
}

void CatalogListWindow::ShowPager(const Pager& pager) {
  if (!footer_) return;
  footer_->SetHypertext(CatalogText(BuildPagerHtml(pager)));
  // A deleted row leaves the footer's count with it.
  TrackListFooter(*grid_, *footer_);
}

void CatalogListWindow::RemoveCurrentRow() {
  const int row = grid_->CurrentRow();
  if (row > 0 && row < grid_->RowCount()) grid_->RemoveRow(row);
}

void CatalogListWindow::MarkSortedTitle(const QString& marker) {
  for (int column = 0; column < grid_->ColumnCount(); ++column) {
    const QString caption = grid_->Text(0, column);
    if (caption.isEmpty()) continue;
    for (std::string_view arrow : {kAscendingMark, kDescendingMark}) {
      // A title matches only while it has no arrow: "编号" plus "▽" equals the marker "编号▽", but a
      // title already reading "编号△" stays as it is.
      if (caption + CatalogText(arrow) == marker) grid_->SetText(0, column, marker);
    }
  }
}

std::string CatalogListWindow::SortPageByTitle(int column, int direction) {
  SortGridRows(*grid_, column, 1, 0, direction, 1);
  // Pending events run before the title is read back, so other slots of the window may execute
  // inside this call.
  QCoreApplication::processEvents();
  return grid_->Text(0, column).toStdString();
}

int CatalogListWindow::ToolbarHeight() const {
  return toolbar_->height();
}

}  // namespace vz
