// For the stock windows' tests: what one column of a list grid shows below its title row.
#pragma once

#include <set>
#include <string>

#include "platform/ui/grid.h"

namespace vz::testing_support {

// The texts of the column's data rows.
inline std::set<std::string> ColumnTexts(const ui::Grid& grid, int column) {
  std::set<std::string> texts;
  for (int row = 1; row < grid.RowCount(); ++row) texts.insert(grid.Text(row, column).toStdString());
  return texts;
}

// The first data row whose column shows the text; -1 when none does.
inline int RowShowing(const ui::Grid& grid, int column, const char* text) {
  for (int row = 1; row < grid.RowCount(); ++row)
    if (grid.Text(row, column) == QString::fromUtf8(text)) return row;
  return -1;
}

}  // namespace vz::testing_support
