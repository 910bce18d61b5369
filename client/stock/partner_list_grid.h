// What the partner list and the manufacturer list share around their grid: the columns of the
// layout khsj, loading a page with its footer, the partner of a row, opening the partner editor,
// deleting the partner of the cursor row and writing a saved partner back into the grid.
#pragma once

#include <QObject>

#include <functional>
#include <set>
#include <string>

#include "client/stock/partner_list_controller.h"

class QWidget;

namespace vz {

namespace ui {
class Grid;
class HypertextBox;
class ToolBar;
}  // namespace ui

class PartnerListGrid {
 public:
  PartnerListGrid(QWidget* owner, ui::Grid* grid, ui::HypertextBox* footer);

  PartnerListController& controller() { return controller_; }
  const RowSet& columns() const { return columns_; }

  // The columns of the stored layout khsj (or the built-in one), a mark column first and the hidden
  // ID last.
  void BuildColumns();
  // A new query and its first page.
  void ShowFirstPage(std::string sql);
  // The page of the current query; the partners with sub-cards get "+" in column 0.
  void ShowPage(int page);
  // The partner ID in the hidden last column of the row; 0 for the title row or beyond the rows.
  long long PartnerAt(int row) const;
  // The grid row showing the partner; 0 when none does.
  int RowOfPartner(long long partner_id) const;
  // The data row of the cursor; 0 when the cursor is on no data row.
  int CursorRow() const;

  // The toolbar's items: 0 and 4 separators, 1 " 新增 ", 2 " 修改 ", 3 " 删除", 5 "导出", 6 "打印".
  static void AddToolbarItems(ui::ToolBar& toolbar);
  // A toolbar item: a new partner (with the default category), the cursor row's partner edited or
  // deleted, the grid exported or printed.
  void HandleToolbar(int item, bool manufacturer_mode, long long new_partner_category);
  // The modal editor for the partner (0 for a new one).
  void OpenEditor(long long partner_id, bool manufacturer_mode, long long default_category);
  // The partner of the cursor row after the in-use and protection checks and the question.
  void DeleteCursorPartner(bool manufacturer_mode);
  // A saved partner: an edited one rewrites the row that shows it (none when it is not shown), a
  // new one is inserted as row 1.
  void WriteBack(const std::string& partner_id, const Row& record);
  // Writes the cells of the partner into the row.
  void FillRow(int row, const Row& partner);

 private:
  QWidget* owner_;
  ui::Grid* grid_;
  ui::HypertextBox* footer_;
  PartnerListController controller_;
  RowSet columns_;
};

}  // namespace vz
