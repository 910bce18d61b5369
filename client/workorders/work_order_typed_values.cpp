// What the operator typed into the editor's money fields, line cells and send date, checked before a
// save stores anything: a number is read only as a whole, a date only as a date.
#include <QLineEdit>

#include "client/documents/typed_numbers.h"
#include "client/forms/field_panel.h"
#include "client/forms/field_text.h"
#include "client/workorders/work_order_amounts.h"
#include "client/workorders/work_order_window.h"
#include "common/text.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

void AddPanelAmounts(const FieldPanel& panel, std::vector<TypedAmount>& out) {
  for (int i = 1; i <= panel.GetFieldCount(); ++i) {
    const std::string key = panel.GetFieldKey(i);
    if (IsPanelAmountKey(key)) out.push_back({panel.GetFieldCaption(i), panel.GetFieldValue(i)});
  }
}

// The given columns of the grid's rows that hold an ID in the last column (every row when
// `taken_only` is false), named by row and the column's title.
void AddCells(const ui::Grid& grid, std::initializer_list<int> columns, bool taken_only,
              std::vector<TypedAmount>& out) {
  const int id_column = grid.ColumnCount() - 1;
  for (int row = 1; row < grid.RowCount(); ++row) {
    if (taken_only && LeadingInteger(grid.Text(row, id_column).toStdString()) <= 0) continue;
    for (int column : columns) {
      if (column < 1 || column >= grid.ColumnCount()) continue;
      out.push_back(
          {CellFieldText(row, grid.Text(0, column).toStdString()), grid.Text(row, column).toStdString()});
    }
  }
}

}  // namespace

std::string WorkOrderWindow::RefusedTypedValue() const {
  std::vector<TypedAmount> amounts;
  AddPanelAmounts(*finance_panel_, amounts);
  AddPanelAmounts(*foot_panel_, amounts);
  int quantity = 0;
  int price = 0;
  for (int j = 1; j <= part_grid_rows_.GetCount(); ++j) {
    const std::string key = part_grid_rows_.GetItem(j).Get("LM");
    if (key == "SL") quantity = j;
    if (key == "DJ") price = j;
  }
  AddCells(*part_grid_, {quantity, price}, true, amounts);
  AddCells(*service_grid_, {4}, true, amounts);
  AddCells(*staff_grid_, {2, 3}, true, amounts);
  AddCells(*fee_grid_, {2}, false, amounts);
  if (std::string refused = FirstAmountNotANumber(amounts); !refused.empty()) return refused;
  if (!forms::IsAcceptedDateText(Trim(send_date_->text().toStdString())))
    return "【发件日期】 信息日期格式错误！";
  return {};
}

}  // namespace vz
