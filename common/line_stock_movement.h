// What a stored goods line (wxmx) moved in its warehouse's stock, read in SQL by the reports that sum
// stock movements (the stock ledger, the goods flow), so that they sum what the stock rows moved.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// The line's recorded movement (KCSL, signed as the stock moved) over the line table named `table`; a
// line that records none, as the opening line that sets its stock row as a whole, its quantity (SL). A
// line's quantity is not always what it moved: a work order's lent line keeps its quantity while the loan
// document moves its pieces, and a line fitted through 退旧 stores its intake's quantity.
inline std::string LineStockMovementSql(std::string_view table) {
  const std::string t(table);
  return "ifnull(" + t + ".KCSL, " + t + ".SL)";
}

}  // namespace vz
