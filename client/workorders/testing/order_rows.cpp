/*
 * Scans the grid from row 1, below the titles, comparing the last column with the wanted ID; the
 * first match is returned.
 */
#include "client/workorders/testing/order_rows.h"

#include <gtest/gtest.h>

#include "platform/ui/grid.h"

namespace vz::testing_support {

int OrderRow(const ui::Grid& grid, std::string_view id) {
  const QString wanted = QString::fromUtf8(id.data(), qsizetype(id.size()));
  for (int row = 1; row < grid.RowCount(); ++row) {
    if (grid.Text(row, grid.ColumnCount() - 1) == wanted) return row;
  }
  ADD_FAILURE() << "order " << id << " is not listed";
  return -1;
}

}  // namespace vz::testing_support
