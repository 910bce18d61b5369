// SevenSegmentClock: draws digits, "-" and ":" as seven-segment LED figures into an image, or the
// date and/or time when given a keyword. It keeps nothing between calls: each one computes the
// geometry afresh and repaints the whole image, so tests can read its pixels without a display.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/shell/date_texts.h"

namespace vz {

// Texts that stand for generated texts: date and time (19 characters), the date alone, the time alone.
inline constexpr std::string_view kClockDateTimeKeyword = "[日期时间]";
inline constexpr std::string_view kClockDateKeyword = "[日期]";
inline constexpr std::string_view kClockTimeKeyword = "[时间]";

// The look of one drawing; an empty optional takes the default, so an explicit 0 differs from none.
struct SevenSegmentLook {
  std::optional<int> digit_width;    // W, default 20
  std::optional<int> digit_spacing;  // default 1; the cells stand W + spacing + 1 apart
  std::optional<QColor> colour;      // default green
  std::optional<bool> keep_size;     // default false: the image is resized to the text
  std::optional<int> left_margin;    // default 2
  std::optional<int> top_margin;     // default 2
  std::optional<int> thickness;      // default W / 5 rounded; below 1 becomes 1
  std::optional<int> gap;            // default W / 7 rounded; negative becomes 1
};

class SevenSegmentClock {
 public:
  // One bar: four corners in drawing order, then the third and second moved down by the bar depth.
  using Segment = std::array<QPoint, 6>;
  using Segments = std::array<Segment, 7>;

  // The colour the image is cleared to before the figures are drawn.
  static QColor Background() { return QColor(0, 0, 0); }

  // Paints the text (a keyword is replaced by its generated text, handed back in `text`; an empty
  // text draws the time of `now`).
  static void Draw(QImage& canvas, std::string& text, const DateTime& now, const SevenSegmentLook& look = {});

  // YYYY-MM-DD and HH:MM:SS.
  static std::string FormatDate(const DateTime& value);
  static std::string FormatTime(const DateTime& value);

  // The seven bars of the cell that starts at x0 (0 top, 1 upper left, 2 upper right, 3 lower left,
  // 4 lower right, 5 bottom, 6 middle).
  static Segments BuildSegments(int x0, int top, int width, int gap, int depth);
  // The bar as a polygon: the middle bar uses all six points, the others their first four.
  static void AppendSegmentPolygon(const Segment& segment, bool middle, QPolygon& polygon);
};

}  // namespace vz
