/*
 * Computes the geometry of a panel from plain numbers and texts and keeps no state. The widest
 * caption gives the label column, that gives the unit width, and unit and span give a field's
 * width. PlanField then places one field at the flow position it gets and returns where the flow
 * goes on, so fields are planned in order, each from the result of the one before. It uses the
 * given x as it is: the caller has to turn a next_x of 0 into the left margin.
 */
#include "client/forms/field_layout.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"

namespace vz::forms {

namespace {

// The gap below a wrapped row and between two fields of a row.
constexpr int kWrapGap = 3;
// Also counted in SpannedFieldWidth, so that a field over two columns ends level with two single
// ones: 60 + 236 equals 60 + 86 + 4 + 60 + 86.
constexpr int kFieldGap = 4;
// A separator line sits this far below the row it ends; a group title's row starts after it.
constexpr int kSeparatorDrop = 12;

}  // namespace

std::optional<CellRect> ParseCellRect(std::string_view rect) {
  int numbers[4] = {};
  int count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = rect.find(',', start);
    const std::string_view part =
        rect.substr(start, comma == std::string_view::npos ? rect.size() - start : comma - start);
    // A fifth part is refused before it could be written past the array.
    if (count == 4) return std::nullopt;
    numbers[count++] = int(LeadingInteger(part));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count != 4 || rect.empty()) return std::nullopt;
  return CellRect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string FormatCellRect(const CellRect& cell) {
  return std::to_string(cell.left) + "," + std::to_string(cell.top) + "," + std::to_string(cell.width) + "," +
         std::to_string(cell.height);
}

ButtonPicture PictureForInputType(std::string_view input_type) {
  if (input_type == "0" || input_type == "1" || input_type == "4") return ButtonPicture::kDropDown;
  if (input_type == "2" || input_type == "3" || input_type == "5") return ButtonPicture::kBrowse;
  if (input_type == "6" || input_type == "7") return ButtonPicture::kCalendar;
  return ButtonPicture::kNone;
}

bool HasButtonSpace(std::string_view input_type) {
  // The length test keeps "-1" and longer texts out, so a masked field uses its full width.
  return input_type.size() == 1 && input_type[0] >= '0' && input_type[0] <= '7';
}

int CellWidthFor(std::string_view input_type, int width) {
  return HasButtonSpace(input_type) ? width - kButtonZoneWidth : width;
}

int EffectiveRowHeight(int requested) {
  return requested <= 10 ? kDefaultRowHeight : requested;
}

int LabelColumnWidth(const std::vector<int>& caption_widths) {
  // A caption is drawn 2 pixels into its column; the rest keeps the widest one clear of its cell.
  constexpr int kCaptionRoom = 8;
  int widest = 0;
  for (const int width : caption_widths) widest = std::max(widest, width);
  return widest > 0 ? widest + kCaptionRoom : 0;
}

int ColumnUnitWidth(int canvas_width, int left_margin, int columns_per_row, int label_width) {
  if (columns_per_row == 0) return 0;
  // For 800 pixels, margin 10, five columns and label 60: (800 - 20 - 300) / 5 - 10 = 86. The 10
  // covers the 4-pixel gap and leaves 6 to spare, so the last column does not wrap.
  const double unit =
      double(canvas_width - 2 * left_margin - columns_per_row * label_width) / columns_per_row - 10;
  return int(std::trunc(unit));
}

int SpannedFieldWidth(int span, int unit, int label_width) {
  return span * unit + (span - 1) * (label_width + kFieldGap);
}

int SpanFromText(std::string_view span) {
  const double number = LeadingNumber(span);
  // "0.5" is above 0 but truncates to 0, which is why the whole part is tested as well.
  return number > 0 && int(std::trunc(number)) > 0 ? int(std::trunc(number)) : 1;
}

bool InHitZone(const CellRect& cell, std::string_view input_type, int x, int y) {
  if (x < 1 || y < 1) return false;
  // Any input type widens the zone, even "-1", which has no button. Both edges count: a cell at
  // 100 of width 100 is hit from 100 to 200, or to 220.
  const int zone = input_type.empty() ? cell.width : cell.width + kButtonZoneWidth;
  return cell.left <= x && x <= cell.left + zone && cell.top <= y && y <= cell.top + cell.height;
}

bool InButtonZone(const CellRect& cell, int x, int y) {
  const int right = cell.left + cell.width;
  return right <= x && x <= right + kButtonClickWidth && cell.top <= y && y <= cell.top + cell.height;
}

FieldPlacement PlanField(std::string_view key, std::string_view caption, std::string_view input_type,
                         const FieldFlow& flow) {
  FieldPlacement placement;
  int x = flow.x;
  int y0 = flow.y;
  const int text_offset = (flow.row_height - flow.text_height) / 2;
  if (key != "-") {
    // Tests the full width including the button's share. At x 498, 40 + 200 + 498 = 738 exceeds
    // 600, so the field moves to the left margin, 22 + 3 pixels lower.
    if (flow.label_width + flow.width + x - flow.canvas_width > kNumberTolerance) {
      y0 = flow.y + flow.row_height + kWrapGap;
      x = flow.left_margin;
    }
    placement.kind = FieldPlacement::Kind::kField;
    placement.text_x = x + 2;
    placement.text_y = y0 + text_offset;
    placement.cell = {x + flow.label_width, y0, CellWidthFor(input_type, flow.width), flow.row_height};
    // Counts flow.width, not the narrower cell, so the button fits before the next field.
    placement.next_x = x + flow.label_width + flow.width + kFieldGap;
    placement.next_y = y0;
    return placement;
  }
  if (caption == "-") {
    placement.kind = FieldPlacement::Kind::kLine;
    // From y 30 with rows of 22 the line lies at 30 + 12 + 22 - 6 = 58 and the next row starts at
    // 65.
    placement.line_y = y0 + kSeparatorDrop + flow.row_height - 6;
    y0 += kSeparatorDrop;
  } else {
    placement.kind = FieldPlacement::Kind::kGroupTitle;
    // The title takes the row below the current one, since fields may already stand in this one.
    y0 += flow.row_height;
    placement.text_x = 12;
    placement.text_y = y0 + text_offset;
  }
  placement.next_x = 0;
  placement.next_y = y0 + flow.row_height + 1;
  return placement;
}

}  // namespace vz::forms
