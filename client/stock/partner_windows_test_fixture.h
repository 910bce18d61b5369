// For the partner windows' tests: the administrator logged in to the suite's host with the stock
// windows registered, windows opened and destroyed with the test, and the readers of a partner grid
// and tree that the tests share.
#pragma once

#include <set>
#include <vector>

#include "client/stock/partner_list_window.h"
#include "client/stock/stock_window_test_fixture.h"
#include "client/stock/stock_windows.h"
#include "common/text.h"
#include "platform/ui/grid.h"
#include "platform/ui/tree_view.h"

namespace vz::testing_support {

class PartnerWindowsTest : public StockWindowTest {
 protected:
  using Ids = std::set<long long>;

  // The window shown; destroyed at the end of the test.
  template <typename W>
  W* Open() {
    return ShowKept(new W());
  }

  // The partner IDs of the grid's data rows (hidden last column).
  static Ids Listed(const ui::Grid& grid) {
    Ids ids;
    for (int row = 1; row < grid.RowCount(); ++row) ids.insert(IdAt(grid, row));
    return ids;
  }
  static int RowOf(const ui::Grid& grid, long long id) {
    for (int row = 1; row < grid.RowCount(); ++row)
      if (IdAt(grid, row) == id) return row;
    return 0;
  }
  static long long IdAt(const ui::Grid& grid, int row) {
    return LeadingInteger(grid.Text(row, grid.ColumnCount() - 1).toStdString());
  }
  static int Position(const ui::TreeView& tree, long long value) {
    for (int i = 0; i < tree.ItemCount(); ++i)
      if (tree.Value(i).toLongLong() == value) return i;
    ADD_FAILURE() << "no tree item " << value;
    return -1;
  }
  // Selects the category in the list's tree, which lists it.
  static void Select(PartnerListWindow& window, long long value) {
    window.Tree().SetCurrent(Position(window.Tree(), value));
  }
};

}  // namespace vz::testing_support
