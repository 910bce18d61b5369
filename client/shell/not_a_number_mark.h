// The mark of a typed number cell that is no number: the totals beside it count nothing for it, so the
// operator sees which cell keeps a figure from showing.
#pragma once

namespace vz {

namespace ui {
class Grid;
}

// Marks the cell as no number (a light red), or gives it back the grid's own colour.
void MarkNotANumber(ui::Grid& grid, int row, int column, bool marked);

}  // namespace vz
