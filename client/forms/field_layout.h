// The arithmetic of a field panel, apart from any drawing surface: cell rectangles, the label column,
// equal field columns, the hit and button zones and the placing of one field in the flow of a row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::forms {

// Right of the cell of a field with a button picture; also how far past its cell a field catches a click.
inline constexpr int kButtonZoneWidth = 20;
// The width that BeginEditAt counts as the button when it decides to open the value list.
inline constexpr int kButtonClickWidth = 22;
inline constexpr int kDefaultRowHeight = 22;

struct CellRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A field's rect text "left,top,width,height"; nothing unless it has exactly four comma-separated parts.
std::optional<CellRect> ParseCellRect(std::string_view rect);
std::string FormatCellRect(const CellRect& cell);

enum class ButtonPicture { kNone, kDropDown, kBrowse, kCalendar };
ButtonPicture PictureForInputType(std::string_view input_type);
// Input types "0" to "7" keep the 20 pixels right of the cell for their button.
bool HasButtonSpace(std::string_view input_type);
int CellWidthFor(std::string_view input_type, int width);

// A row height of 10 or less means the default.
int EffectiveRowHeight(int requested);
// The label column: the widest caption + 8, so that every caption stands clear of its cell; 0 without
// captions.
int LabelColumnWidth(const std::vector<int>& caption_widths);
// The width of one field column when a panel has columns_per_row equal columns.
int ColumnUnitWidth(int canvas_width, int left_margin, int columns_per_row, int label_width);
// A field spanning span columns also covers the label columns and gaps between them.
int SpannedFieldWidth(int span, int unit, int label_width);
// The whole part of a span text when above 0, else 1.
int SpanFromText(std::string_view span);

// Whether a click at (x, y) lands on the field: its cell, and the 20 pixels right of it when the field
// has an input type.
bool InHitZone(const CellRect& cell, std::string_view input_type, int x, int y);
// Whether (x, y) lies in the button zone right of the cell.
bool InButtonZone(const CellRect& cell, int x, int y);

// What placing one field in the flow gives: where its caption goes, its cell (a field), its line (a
// separator "-") or its title (a group title), and where the flow continues.
struct FieldPlacement {
  enum class Kind { kField, kLine, kGroupTitle };
  Kind kind = Kind::kField;
  int text_x = 0;  // caption, or group title
  int text_y = 0;
  CellRect cell;   // kField only
  int line_y = 0;  // kLine only
  int next_x = 0;  // 0: the next field starts a new row at the left margin
  int next_y = 0;
};

struct FieldFlow {
  int x = 0;
  int y = 0;
  int width = 0;        // label gap plus cell
  int label_width = 0;  // the label column
  int canvas_width = 0;
  int left_margin = 0;
  int row_height = kDefaultRowHeight;
  int text_height = 0;  // the canvas font's text height
};

FieldPlacement PlanField(std::string_view key, std::string_view caption, std::string_view input_type,
                         const FieldFlow& flow);

}  // namespace vz::forms
