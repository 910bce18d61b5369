/*
 * Tints one grid cell or clears it, passing the column as x and the row as y.
 */
#include "client/shell/not_a_number_mark.h"

#include <QColor>
#include <QRect>

#include "platform/ui/grid.h"

namespace vz {

void MarkNotANumber(ui::Grid& grid, int row, int column, bool marked) {
  grid.SetBackColor(QRect(column, row, 1, 1), marked ? QColor(0xFF, 0xC8, 0xC8) : QColor());
}

}  // namespace vz
