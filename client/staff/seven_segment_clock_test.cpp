// The seven-segment clock read pixel by pixel: canvas size, lit and dark bars, the colon, the degenerate
// thickness, the gap adjustments and the keyword texts.
#include "client/staff/seven_segment_clock.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

const QColor kGreen(0, 255, 0);
const DateTime kNoon{2024, 3, 5, 12, 34, 56};

bool Lit(const QImage& image, int x, int y, QColor colour = kGreen) {
  return image.pixelColor(x, y) == colour;
}
bool Dark(const QImage& image, int x, int y) {
  return image.pixelColor(x, y) == SevenSegmentClock::Background();
}

TEST(SevenSegmentClock, DefaultsSizeTheCanvasAndLightTheBarsOfEachDigit) {
  QImage image;
  std::string text = "12:34:56";
  SevenSegmentClock::Draw(image, text, kNoon);
  EXPECT_EQ(image.width(), 180);
  EXPECT_EQ(image.height(), 50);
  EXPECT_TRUE(Lit(image, 21, 15)) << "upper right bar of the 1";
  EXPECT_TRUE(Dark(image, 12, 3)) << "a 1 has no top bar";
  // "2" in the second cell (x0 = 24): top bar lit, upper left bar dark.
  EXPECT_TRUE(Lit(image, 34, 3));
  EXPECT_TRUE(Dark(image, 25, 15));
  // The colon's two 4x4 squares and nothing between them.
  for (const QPoint corner : {QPoint(54, 13), QPoint(54, 33)}) {
    EXPECT_TRUE(Lit(image, corner.x(), corner.y())) << corner.x() << "," << corner.y();
    EXPECT_TRUE(Lit(image, corner.x() + 3, corner.y() + 3)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(Dark(image, corner.x() - 1, corner.y())) << corner.x() << "," << corner.y();
    EXPECT_TRUE(Dark(image, corner.x() + 4, corner.y())) << corner.x() << "," << corner.y();
  }
  EXPECT_TRUE(Dark(image, 55, 25));
}

TEST(SevenSegmentClock, EveryDigitLightsItsOwnBars) {
  // One probe point inside each bar of a cell at x0 = 2 with the defaults (K = 3, G = 3, T = 2).
  const QPoint probes[7] = {{12, 3}, {3, 15}, {21, 15}, {3, 36}, {21, 36}, {12, 46}, {12, 26}};
  const char* const patterns[] = {"1111110", "0010100", "1011011", "1010111", "0110101",
                                  "1100111", "1101111", "1010100", "1111111", "1110111"};
  for (int digit = 0; digit <= 10; ++digit) {
    QImage image;
    std::string text(1, digit == 10 ? '-' : char('0' + digit));
    SevenSegmentClock::Draw(image, text, kNoon);
    // Pattern strings list bars 0 1 2 3 4 5 6 in the order top, upper left, upper right, lower
    // left, lower right, bottom, middle.
    const std::string pattern = digit == 10 ? "0000001" : patterns[digit];
    for (int bar = 0; bar < 7; ++bar) {
      const QPoint p = probes[bar];
      EXPECT_EQ(Lit(image, p.x(), p.y()), pattern[std::size_t(bar)] == '1')
          << "character " << text << " bar " << bar;
    }
  }
}

TEST(SevenSegmentClock, ThicknessOneDrawsLinesAndColonPoints) {
  QImage image;
  std::string text = "8:";
  SevenSegmentLook look;
  look.thickness = 1;
  look.colour = QColor(255, 0, 0);
  SevenSegmentClock::Draw(image, text, kNoon, look);
  const QColor red(255, 0, 0);
  // The top bar is the line y = T from x0 to x0 + W; the row below it stays dark.
  EXPECT_TRUE(Lit(image, 12, 2, red));
  EXPECT_TRUE(Dark(image, 12, 3));
  // The colon of cell 2 (x0 = 24, y1 = 5) is two single points at (34, 15) and (34, 35).
  EXPECT_TRUE(Lit(image, 34, 15, red));
  EXPECT_TRUE(Lit(image, 34, 35, red));
  EXPECT_TRUE(Dark(image, 35, 15));
  EXPECT_TRUE(Dark(image, 34, 16));
}

TEST(SevenSegmentClock, NegativeGapBecomesOneAndZeroStaysZero) {
  const struct {
    int gap;
    int height;  // 2 * (T + W + G) with T 2, W 20
  } cases[] = {{-2, 46}, {0, 44}, {3, 50}};
  for (const auto& c : cases) {
    QImage image;
    std::string text = "8";
    SevenSegmentLook look;
    look.gap = c.gap;
    SevenSegmentClock::Draw(image, text, kNoon, look);
    EXPECT_EQ(image.height(), c.height) << "gap " << c.gap;
  }
  // With gap 0 the upper left bar starts at y = T, touching the top bar's corner.
  QImage image;
  std::string text = "8";
  SevenSegmentLook look;
  look.gap = 0;
  SevenSegmentClock::Draw(image, text, kNoon, look);
  EXPECT_TRUE(Lit(image, 2, 2));
  EXPECT_TRUE(Lit(image, 2, 12));
}

TEST(SevenSegmentClock, KeywordsBecomeTheirTextsAndTheBlankCellStaysEmpty) {
  const DateTime now{2024, 3, 5, 7, 8, 9};
  const struct {
    std::string_view keyword;
    const char* text;
  } cases[] = {{kClockDateTimeKeyword, "2024-03-05 07:08:09"},
               {kClockDateKeyword, "2024-03-05"},
               {kClockTimeKeyword, "07:08:09"},
               {"", "07:08:09"},
               {"12-3", "12-3"}};
  for (const auto& c : cases) {
    QImage image;
    std::string text(c.keyword);
    SevenSegmentClock::Draw(image, text, now);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(image.width(), 4 + int(text.size()) * 22) << text;
  }
  QImage image;
  std::string text(kClockDateTimeKeyword);
  SevenSegmentClock::Draw(image, text, now);
  // The blank is the 11th cell: x0 = 2 + 22 * 10 = 222 .. 242, with nothing lit in it.
  for (int x = 222; x <= 242; ++x) {
    for (int y = 0; y < image.height(); ++y) ASSERT_TRUE(Dark(image, x, y)) << x << "," << y;
  }
  // Cells on either side are lit ("5" before it, "0" after).
  EXPECT_TRUE(Lit(image, 210, 3));
  EXPECT_TRUE(Lit(image, 254, 3));
}

TEST(SevenSegmentClock, KeepSizeDrawsIntoTheGivenCanvas) {
  QImage image(400, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  std::string text = "1";
  SevenSegmentLook look;
  look.keep_size = true;
  look.digit_width = 33;
  look.digit_spacing = 5;
  look.thickness = 6;
  look.gap = 3;
  look.left_margin = 3;
  look.top_margin = 3;
  SevenSegmentClock::Draw(image, text, kNoon, look);
  EXPECT_EQ(image.size(), QSize(400, 100));
  EXPECT_TRUE(Dark(image, 399, 99)) << "cleared to the background";
  // The "1"'s upper right bar: x from x0 + W - K = 31 to 36, y from T + G + K = 11.
  EXPECT_TRUE(Lit(image, 34, 20));
  EXPECT_TRUE(Dark(image, 20, 20));
}

}  // namespace
}  // namespace vz
