/*
 * Lays a text out as a row of equal cells and paints each lit bar as a filled polygon. Draw
 * settles the text first, then derives the geometry from the look, sizes and clears the canvas,
 * and walks the characters. A digit or "-" picks a bit mask, BuildSegments gives the corners of
 * all seven bars, and AppendSegmentPolygon passes the lit ones to the painter. A colon bypasses
 * the masks and is drawn directly as two dots.
 */
#include "client/staff/seven_segment_clock.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdio>

namespace vz {

namespace {

// Lit bars of 0..9 and "-", one bit per bar number.
constexpr unsigned kDigitBars[10] = {
    0b0111111,  // 0: 0 1 2 3 4 5
    0b0010100,  // 1: 2 4
    0b1101101,  // 2: 0 2 3 5 6
    0b1110101,  // 3: 0 2 4 5 6
    0b1010110,  // 4: 1 2 4 6
    0b1110011,  // 5: 0 1 4 5 6
    0b1111011,  // 6: 0 1 3 4 5 6
    0b0010101,  // 7: 0 2 4
    0b1111111,  // 8
    0b1110111,  // 9: 0 1 2 4 5 6
};
constexpr unsigned kMinusBars = 0b1000000;
constexpr int kMiddleBar = 6;

int RoundHalfAway(double value) {
  return int(std::lround(value));
}

// The format must take exactly three ints, whichever fields they are: FormatTime passes the hour
// as year. Output past 31 characters is cut by snprintf.
std::string Text(int year, int a, int b, const char* format) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, year, a, b);
  return buffer;
}

}  // namespace

std::string SevenSegmentClock::FormatDate(const DateTime& value) {
  return Text(value.year, value.month, value.day, "%d-%02d-%02d");
}

std::string SevenSegmentClock::FormatTime(const DateTime& value) {
  return Text(value.hour, value.minute, value.second, "%02d:%02d:%02d");
}

// With T 2, W 20, G 3 and K 3 the top bar spans y 2 to 5, the upper sides 5 to 25, the lower sides
// 25 to 45 and the bottom bar 45 to 48.
SevenSegmentClock::Segments SevenSegmentClock::BuildSegments(int x0, int T, int W, int G, int K) {
  const auto bar = [K](QPoint a, QPoint b, QPoint c, QPoint d) {
    return Segment{a, b, c, d, c + QPoint(0, K), b + QPoint(0, K)};
  };
  Segments bars;
  bars[0] = bar({x0, T}, {x0 + W, T}, {x0 + W - K, T + K}, {x0 + K, T + K});
  bars[1] = bar({x0, T + G}, {x0 + K, T + G + K}, {x0 + K, T + W + G - K}, {x0, T + W + G});
  bars[2] = bar({x0 + W - K, T + G + K}, {x0 + W, T + G}, {x0 + W, T + W + G}, {x0 + W - K, T + W + G - K});
  bars[3] = bar({x0, T + W + G}, {x0 + K, T + W + G + K}, {x0 + K, T + 2 * W + G - K}, {x0, T + 2 * W + G});
  bars[4] = bar({x0 + W - K, T + W + G + K}, {x0 + W, T + W + G}, {x0 + W, T + 2 * W + G},
                {x0 + W - K, T + 2 * W + G - K});
  bars[5] = bar({x0 + K, T + 2 * W + 2 * G - K}, {x0 + W - K, T + 2 * W + 2 * G - K}, {x0 + W, T + 2 * W + 2 * G},
                {x0, T + 2 * W + 2 * G});
  // The middle bar: a hexagon around y = m; the real half depth is cut toward zero once placed.
  const int m = T + W + G;
  const int h = K / 2;
  const double half = K / 2.0;
  // For x0 2, W 20, G 3 and K 3 this is 17.5, cut to 17, while h is 1, so the hexagon reaches from
  // y 24 to 27 around m = 25.
  const int right_inner = int(x0 + W - G - half);
  bars[kMiddleBar] = Segment{QPoint(x0 + G, m),           QPoint(x0 + G + h, m - h),
                             QPoint(right_inner, m - h),  QPoint(x0 + W - G, m),
                             QPoint(right_inner, m - h + K), QPoint(x0 + G + h, m - h + K)};
  return bars;
}

void SevenSegmentClock::AppendSegmentPolygon(const Segment& segment, bool middle, QPolygon& polygon) {
  const int count = middle ? 6 : 4;
  for (int i = 0; i < count; ++i) polygon << segment[std::size_t(i)];
}

void SevenSegmentClock::Draw(QImage& canvas, std::string& text, const DateTime& now, const SevenSegmentLook& look) {
  if (text.empty() || text == kClockTimeKeyword) {
    text = FormatTime(now);
  } else if (text == kClockDateKeyword) {
    text = FormatDate(now);
  } else if (text == kClockDateTimeKeyword) {
    text = FormatDate(now) + " " + FormatTime(now);
  }
  const int W = look.digit_width.value_or(20);
  // A cell covers W + 1 columns, x0 to x0 + W, so the extra 1 leaves exactly the asked spacing
  // dark: by default 2 to 22, then 24 to 44.
  const int S = look.digit_spacing.value_or(1) + 1;
  const QColor colour = look.colour.value_or(QColor(0, 255, 0));
  const int L = look.left_margin.value_or(2);
  const int T = look.top_margin.value_or(2);
  const int t = std::max(1, look.thickness.value_or(RoundHalfAway(W / 5.0)));
  int G = look.gap.value_or(RoundHalfAway(W / 7.0));
  if (G < 0) G = 1;
  // The 1-pixel pen paints both edges of a polygon, so a depth of t - 1 gives bars t pixels thick;
  // at t 1 they collapse to lines that the pen still draws.
  const int K = t - 1;

  if (!look.keep_size.value_or(false)) {
    const int n = int(text.size());
    canvas = QImage(std::max(1, 2 * L + n * (W + S)), std::max(1, 2 * (T + W + G)), QImage::Format_RGB32);
  }
  // Reached with keep_size and a null canvas, or when the new image could not be allocated; text
  // has already been replaced by then.
  if (canvas.isNull()) return;
  canvas.fill(Background());
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(colour, 1));
  painter.setBrush(colour);

  for (std::size_t i = 0; i < text.size(); ++i) {
    const int x0 = L + (W + S) * int(i);
    const char c = text[i];
    if (c == ':') {
      const int y1 = T + G;
      // The square's formula would put a single pixel at (20 - 1) / 2 = 9, so the points use W / 2
      // = 10, the middle of the cell.
      if (t <= 1) {
        painter.drawPoint(x0 + W / 2, y1 + W / 2);
        painter.drawPoint(x0 + W / 2, y1 + W + W / 2);
      } else {
        const int x = x0 + (W - t) / 2;
        const int y = y1 + (W - t) / 2;
        painter.fillRect(x, y, t, t, colour);
        painter.fillRect(x, y + W, t, t, colour);
      }
      continue;
    }
    unsigned lit = 0;
    if (c == '-') lit = kMinusBars;
    else if (c >= '0' && c <= '9') lit = kDigitBars[c - '0'];
    if (lit == 0) continue;  // any other character leaves its cell empty
    const Segments bars = BuildSegments(x0, T, W, G, K);
    for (int bar = 0; bar < 7; ++bar) {
      if (!(lit & (1u << bar))) continue;
      QPolygon polygon;
      AppendSegmentPolygon(bars[std::size_t(bar)], bar == kMiddleBar, polygon);
      painter.drawPolygon(polygon);
    }
  }
}

}  // namespace vz
