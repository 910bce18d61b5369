/*
 * Keeps a printed form as parallel vectors: row heights, column widths, a grid of cells and a list
 * of merged rectangles. Callers count from 1 and the vectors from 0, so positions are checked
 * first and then lowered by 1. Rows() and Columns() are the sizes of the height and width vectors,
 * so a change of shape must update those, the cells and the areas together. The listed areas do
 * not overlap and each holds at least two cells; Merge sets this up, inserting and deleting keep
 * it, and AreaOf relies on it when it stops at the first hit.
 */
#include "client/reports/print_sheet.h"

#include <algorithm>

namespace vz {

namespace {

// Both ends belong to an area, so two areas sharing one cell overlap, while columns 1-2 and 3-4 of
// a row do not.
bool Overlaps(const SheetArea& a, const SheetArea& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void PrintSheet::Reset() {
  heights_.assign(1, kDefaultRowHeight);
  widths_.assign(1, kDefaultColumnWidth);
  cells_.assign(1, std::vector<SheetCell>(1));
  areas_.clear();
}

void PrintSheet::Resize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  heights_.resize(rows, kDefaultRowHeight);
  widths_.resize(columns, kDefaultColumnWidth);
  cells_.resize(rows);
  for (auto& row : cells_) row.resize(columns);
  // Such areas are dropped whole, not clipped: after a cut to 4 rows, an area over rows 3 to 5
  // leaves rows 3 and 4 unmerged.
  std::erase_if(areas_, [&](const SheetArea& area) { return area.bottom > rows || area.right > columns; });
}

int PrintSheet::RowHeight(int row) const {
  return row >= 1 && row <= Rows() ? heights_[row - 1] : 0;
}

void PrintSheet::SetRowHeight(int row, int height) {
  if (row >= 1 && row <= Rows()) heights_[row - 1] = height;
}

int PrintSheet::ColumnWidth(int column) const {
  return column >= 1 && column <= Columns() ? widths_[column - 1] : 0;
}

void PrintSheet::SetColumnWidth(int column, int width) {
  if (column >= 1 && column <= Columns()) widths_[column - 1] = width;
}

int PrintSheet::TotalWidth() const {
  int sum = 0;
  for (int width : widths_) sum += width;
  return sum;
}

const SheetCell& PrintSheet::Cell(int row, int column) const {
  return Inside(row, column) ? cells_[row - 1][column - 1] : outside_;
}

SheetCell& PrintSheet::Cell(int row, int column) {
  if (Inside(row, column)) return cells_[row - 1][column - 1];
  // Wipes what an earlier write out of range left in the spare cell before it is handed out again.
  outside_ = SheetCell();
  return outside_;
}

void PrintSheet::Merge(const SheetArea& wanted) {
  SheetArea area = wanted;
  area.bottom = std::min(area.bottom, Rows());
  area.right = std::min(area.right, Columns());
  if (area.top < 1 || area.left < 1 || area.bottom < area.top || area.right < area.left) return;
  // The clamping above can leave a single cell, as for columns 3 to 5 of a 3-column sheet.
  if (area.top == area.bottom && area.left == area.right) return;
  // A join can make the rectangle reach an area that was already passed, so the search starts
  // again after each one. Say row 1, columns 1-2, and column 3, rows 1-2, are listed: merging row
  // 2, columns 1-3, skips the first, takes in the second, becomes rows 1-2, columns 1-3, and then
  // takes in the first too. Each round removes an area from the list, so the loop ends.
  for (bool grown = true; grown;) {
    grown = false;
    for (auto it = areas_.begin(); it != areas_.end(); ++it) {
      if (!Overlaps(*it, area)) continue;
      area = {std::min(area.top, it->top), std::min(area.left, it->left), std::max(area.bottom, it->bottom),
              std::max(area.right, it->right)};
      areas_.erase(it);
      grown = true;
      break;
    }
  }
  areas_.push_back(area);
}

SheetArea PrintSheet::AreaOf(int row, int column) const {
  for (const SheetArea& area : areas_) {
    if (area.Contains(row, column)) return area;
  }
  return {row, column, row, column};
}

bool PrintSheet::IsCovered(int row, int column) const {
  const SheetArea area = AreaOf(row, column);
  return area.top != row || area.left != column;
}

bool PrintSheet::IsMergedRight(int row, int column) const {
  return column < Columns() && AreaOf(row, column).Contains(row, column + 1);
}

bool PrintSheet::IsMergedDown(int row, int column) const {
  return row < Rows() && AreaOf(row, column).Contains(row + 1, column);
}

// All four edges (15) over row 1, columns 1-2, give 11 to the first cell and 14 to the second.
// Borders already there stay.
void PrintSheet::AddBorders(const SheetArea& area, int edges) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      if (!Inside(row, column)) continue;
      int bits = 0;
      if (column == area.left) bits |= edges & kEdgeLeft;
      if (column == area.right) bits |= edges & kEdgeRight;
      if (row == area.top) bits |= edges & kEdgeTop;
      if (row == area.bottom) bits |= edges & kEdgeBottom;
      Cell(row, column).borders |= bits;
    }
  }
}

int PrintSheet::AreaEdges(const SheetArea& area) const {
  int bits = 0;
  if (Cell(area.top, area.right).borders & kEdgeTop) bits += kEdgeTop;
  if (Cell(area.bottom, area.right).borders & kEdgeBottom) bits += kEdgeBottom;
  if (area.left == 1 && (Cell(area.bottom, area.left).borders & kEdgeLeft)) bits += kEdgeLeft;
  if (Cell(area.bottom, area.right).borders & kEdgeRight) bits += kEdgeRight;
  return bits;
}

void PrintSheet::InsertRow(int row) {
  row = std::clamp(row, 1, Rows() + 1);
  heights_.insert(heights_.begin() + (row - 1), kDefaultRowHeight);
  cells_.insert(cells_.begin() + (row - 1), std::vector<SheetCell>(Columns()));
  // For an area over rows 2 to 4, a row inserted at 2 moves it to 3-5, one at 3 stretches it to
  // 2-5, and one at 5 leaves it alone.
  for (SheetArea& area : areas_) {
    if (area.top >= row) {
      ++area.top;
      ++area.bottom;
    } else if (area.bottom >= row) {
      ++area.bottom;
    }
  }
}

void PrintSheet::DeleteRow(int row) {
  if (row < 1 || row > Rows() || Rows() == 1) return;
  heights_.erase(heights_.begin() + (row - 1));
  cells_.erase(cells_.begin() + (row - 1));
  // Has to come before the renumbering, which would leave an area of this row alone with its
  // bottom above its top.
  std::erase_if(areas_, [row](const SheetArea& area) { return area.top == row && area.bottom == row; });
  for (SheetArea& area : areas_) {
    if (area.top > row) --area.top;
    if (area.bottom >= row) --area.bottom;
  }
  // An area that shrank to one cell is no merge any more.
  std::erase_if(areas_,
                [](const SheetArea& area) { return area.top == area.bottom && area.left == area.right; });
}

void PrintSheet::InsertColumn(int column) {
  column = std::clamp(column, 1, Columns() + 1);
  widths_.insert(widths_.begin() + (column - 1), kDefaultColumnWidth);
  for (auto& row : cells_) row.insert(row.begin() + (column - 1), SheetCell());
  for (SheetArea& area : areas_) {
    if (area.left >= column) {
      ++area.left;
      ++area.right;
    } else if (area.right >= column) {
      ++area.right;
    }
  }
}

void PrintSheet::DeleteColumn(int column) {
  if (column < 1 || column > Columns() || Columns() == 1) return;
  widths_.erase(widths_.begin() + (column - 1));
  for (auto& row : cells_) row.erase(row.begin() + (column - 1));
  std::erase_if(areas_,
                [column](const SheetArea& area) { return area.left == column && area.right == column; });
  // Deleting column 2 under an area over columns 2-4 keeps left at 2 and takes right to 3, because
  // the old column 3 now stands at 2.
  for (SheetArea& area : areas_) {
    if (area.left > column) --area.left;
    if (area.right >= column) --area.right;
  }
  std::erase_if(areas_,
                [](const SheetArea& area) { return area.top == area.bottom && area.left == area.right; });
}

void PrintSheet::Split(int row, int column) {
  // Merge leaves the contents of covered cells in place, so they show again once the area is gone.
  std::erase_if(areas_, [&](const SheetArea& area) { return area.Contains(row, column); });
}

}  // namespace vz
