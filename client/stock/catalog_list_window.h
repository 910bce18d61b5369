// The list window every catalog shares: a toolbar of new, edit, delete, export, print and (in most)
// close, a grid whose hidden last column holds each row's record ID, and a paging footer for the
// paged lists. The catalogs give their columns, rows and the three record commands; the toolbar,
// double click, export, print, close and the footer's page links work the same everywhere.
#pragma once

#include <QString>

#include <string>

#include "client/stock/catalog_pattern.h"
#include "common/pager.h"
#include "common/row.h"
#include "platform/ui/window.h"

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class CatalogListWindow : public ui::Window {
  Q_OBJECT

 public:
  // What differs between the lists' frames.
  struct Frame {
    QString toolbar_name = QStringLiteral("工具条1");
    QString grid_name = QStringLiteral("高级表格2");
    QString edit_caption = QStringLiteral(" 修改 ");
    QString close_caption;  // empty: no close button
    bool paged = true;      // a footer under the grid
    bool edit_on_double_click = true;
  };

  explicit CatalogListWindow(const Frame& frame);

  // The record ID in the hidden column of the current row; "" when no data row is current.
  std::string SelectedId() const;
  // Runs the command of a toolbar position, as a click does.
  void HandleToolbar(int position);

 protected:
  virtual void NewRecord() = 0;
  virtual void EditRecord(const std::string& id) = 0;
  virtual void DeleteSelected() = 0;
  virtual void LoadPage(int) {}

  // The grid set up with the columns' titles and widths and the title row alone.
  void ShowColumns(CatalogColumnSet columns, int row_height, bool striped);
  // The grid cut back to its title row, then one row per Row; the footer shows the pager.
  void ShowRows(const RowSet& rows, CatalogColumnSet columns);
  void ShowPager(const Pager& pager);
  // Writes the row's cells into a grid row.
  void WriteRow(int grid_row, const Row& row, CatalogColumnSet columns);
  void CutBackToTitles();
  // The title that the marker ("编号▽") names takes its arrow.
  void MarkSortedTitle(const QString& marker);
  // Sorts the page's rows by the column (ascending for direction 1), the arrow on its title; answers
  // the title as it now reads.
  std::string SortPageByTitle(int column, int direction);
  void RemoveCurrentRow();
  // The toolbar's strip height, for layouts.
  int ToolbarHeight() const;

  ui::ToolBar* toolbar_ = nullptr;
  ui::Grid* grid_ = nullptr;
  ui::HypertextBox* footer_ = nullptr;  // nullptr for the lists without paging
};

}  // namespace vz
