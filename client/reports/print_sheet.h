// PrintSheet: the plain model of a printed form while it is rendered or edited: rows and columns from 1
// with their heights and widths (tenths of a millimetre), typed cells, merged areas and the page's
// print settings. No widgets: the print preview draws it through the toolkit grid.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vz {

// The sheet's font-size unit is half a point; 22 (11 points) is the format's default size.
inline constexpr int kDefaultSheetFontSize = 22;

inline constexpr int kSheetBold = 1;
inline constexpr int kSheetItalic = 2;
inline constexpr int kSheetUnderline = 4;

inline constexpr int kEdgeLeft = 1;
inline constexpr int kEdgeTop = 2;
inline constexpr int kEdgeRight = 4;
inline constexpr int kEdgeBottom = 8;

// kGeneral is the sheet's own placement (drawn at the left), which the template writes no token for.
enum class SheetAlignment { kGeneral, kLeft, kCentre, kRight };

struct SheetCell {
  bool picture = false;
  std::string text;
  std::string picture_bytes;
  int font_size = kDefaultSheetFontSize;
  int font_attributes = 0;  // kSheetBold | kSheetItalic | kSheetUnderline
  SheetAlignment alignment = SheetAlignment::kGeneral;
  int text_colour = 0;                   // 0x00BBGGRR, red in the lowest byte
  std::optional<int> background_colour;  // none: no background
  int borders = 0;                       // kEdge... bits
};

// A merged area: the top-left cell holds the content and the format of the whole rectangle.
struct SheetArea {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  bool Contains(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
};

struct SheetPrintSettings {
  int paper = 0;        // the printer's paper number; 0: the printer's default
  int orientation = 0;  // 0 portrait, 1 landscape
  int margin_top = 100;
  int margin_left = 100;
  int margin_bottom = 100;
  int margin_right = 100;
  // A paper of the program's own list (paper -1, or a number above 999 that names no printer paper):
  // its size in tenths of a millimetre, 0 when the template gives none.
  int custom_width = 0;
  int custom_height = 0;
};

class PrintSheet {
 public:
  static constexpr int kDefaultRowHeight = 60;
  static constexpr int kDefaultColumnWidth = 200;

  PrintSheet() { Reset(); }

  // One row, one column, an empty cell; the print settings stay.
  void Reset();
  int Rows() const { return int(heights_.size()); }
  int Columns() const { return int(widths_.size()); }
  // At least one of each; cells outside the new shape and areas reaching out of it go.
  void Resize(int rows, int columns);

  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);
  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  int TotalWidth() const;

  // Cells outside the sheet read as an empty default cell; writes to them go nowhere.
  const SheetCell& Cell(int row, int column) const;
  SheetCell& Cell(int row, int column);

  // Merges the rectangle, joined with every area it overlaps into their bounding rectangle.
  void Merge(const SheetArea& area);
  // The area that holds the cell, or the cell itself.
  SheetArea AreaOf(int row, int column) const;
  // Merged with the cell to its left or the cell above it: it has no content of its own.
  bool IsCovered(int row, int column) const;
  bool IsMergedRight(int row, int column) const;
  bool IsMergedDown(int row, int column) const;
  const std::vector<SheetArea>& Areas() const { return areas_; }
  // Adds the edges to the outline of the area: left on its left column, top on its top row, ...
  void AddBorders(const SheetArea& area, int edges);
  // The edges an area shows, read from its corner cells: a left edge only for an area in column 1
  // (further left edges are the right edges of the cells before them).
  int AreaEdges(const SheetArea& area) const;

  // An empty row at `row` (1 .. Rows() + 1); areas that span it grow, those below move down.
  void InsertRow(int row);
  // Areas of that row alone go, those spanning it shrink, those below move up. The last row stays.
  void DeleteRow(int row);
  // The same for columns: an empty column at `column` (1 .. Columns() + 1); the last column stays.
  void InsertColumn(int column);
  void DeleteColumn(int column);
  // The merged area that holds the cell becomes single cells again (their contents stay).
  void Split(int row, int column);

  SheetPrintSettings& settings() { return settings_; }
  const SheetPrintSettings& settings() const { return settings_; }

 private:
  bool Inside(int row, int column) const {
    return row >= 1 && row <= Rows() && column >= 1 && column <= Columns();
  }

  std::vector<int> heights_;
  std::vector<int> widths_;
  std::vector<std::vector<SheetCell>> cells_;
  std::vector<SheetArea> areas_;
  SheetPrintSettings settings_;
  SheetCell outside_;
};

}  // namespace vz
