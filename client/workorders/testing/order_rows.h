// Where the work-order lists show an order (tests only).
#pragma once

#include <string_view>

namespace vz::ui {
class Grid;
}

namespace vz::testing_support {

// The grid row listing the order whose ID stands in the last column; -1, failing the running test, when
// no row does.
int OrderRow(const ui::Grid& grid, std::string_view id);

}  // namespace vz::testing_support
