/*
 * Checks the layout arithmetic against figures worked out by hand, without any window. The simple
 * functions are tried at their limits, on the last value that counts and the first that does not.
 * The flow tests call PlanField in turn, passing next_x and next_y of one placement as the start
 * of the next, as a panel must. Flow gives them shared settings, from which the expected positions
 * can be recomputed.
 */
#include "client/forms/field_layout.h"

#include <gtest/gtest.h>

namespace vz::forms {
namespace {

TEST(FieldLayout, LabelColumnHoldsTheWidestCaptionWhereverItStandsWithRoomBeforeTheCell) {
  EXPECT_EQ(LabelColumnWidth({50, 52}), 60);
  EXPECT_EQ(LabelColumnWidth({52, 50}), 60);
  // 40 + 8; the caption of width 0 changes nothing.
  EXPECT_EQ(LabelColumnWidth({40, 0, 12}), 48);
  EXPECT_EQ(LabelColumnWidth({}), 0);
}

TEST(FieldLayout, RowHeightOfTenOrLessMeansTheDefault) {
  // 10 is the last height replaced by the default and 11 the first one kept.
  EXPECT_EQ(EffectiveRowHeight(10), 22);
  EXPECT_EQ(EffectiveRowHeight(0), 22);
  EXPECT_EQ(EffectiveRowHeight(11), 11);
  EXPECT_EQ(EffectiveRowHeight(26), 26);
}

TEST(FieldLayout, EqualColumnsAndSpans) {
  // Five columns on 800 pixels, margin 10, label column 60.
  const int unit = ColumnUnitWidth(800, 10, 5, 60);
  // (800 - 2 * 10 - 5 * 60) / 5 - 10 = 96 - 10.
  EXPECT_EQ(unit, 86);
  EXPECT_EQ(SpannedFieldWidth(1, unit, 60), 86);
  // 2 * 86 for the cells, plus 60 + 4 for the label column and gap in between.
  EXPECT_EQ(SpannedFieldWidth(2, unit, 60), 236);
  EXPECT_EQ(ColumnUnitWidth(800, 10, 0, 60), 0);
  // Truncated toward zero, also below zero.
  EXPECT_EQ(ColumnUnitWidth(100, 10, 3, 40), -23);
}

TEST(FieldLayout, SpanTextGivesItsWholePartOrOne) {
  EXPECT_EQ(SpanFromText(""), 1);
  EXPECT_EQ(SpanFromText("0"), 1);
  EXPECT_EQ(SpanFromText("-2"), 1);
  // Above 0, yet with a whole part of 0, so it falls back to 1.
  EXPECT_EQ(SpanFromText("0.5"), 1);
  EXPECT_EQ(SpanFromText("2.7"), 2);
  EXPECT_EQ(SpanFromText("3"), 3);
}

TEST(FieldLayout, CellRectTextNeedsExactlyFourParts) {
  const std::optional<CellRect> cell = ParseCellRect("50,10,100,22");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->left, 50);
  EXPECT_EQ(cell->top, 10);
  EXPECT_EQ(cell->width, 100);
  EXPECT_EQ(cell->height, 22);
  EXPECT_EQ(FormatCellRect(*cell), "50,10,100,22");
  // The empty text, one part too few and one too many.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5"}) EXPECT_FALSE(ParseCellRect(bad)) << bad;
}

TEST(FieldLayout, InputTypesChooseButtonAndCellWidth) {
  struct Case {
    const char* type;
    ButtonPicture picture;
    int cell_width;  // of a field 120 wide
  };
  // Types "0" to "7" give up 20 of the 120 pixels. "-1" is outside that range and two characters
  // long, "8" lies just past it, and both keep the full width.
  const Case cases[] = {
      {"0", ButtonPicture::kDropDown, 100}, {"1", ButtonPicture::kDropDown, 100},
      {"2", ButtonPicture::kBrowse, 100},   {"3", ButtonPicture::kBrowse, 100},
      {"4", ButtonPicture::kDropDown, 100}, {"5", ButtonPicture::kBrowse, 100},
      {"6", ButtonPicture::kCalendar, 100}, {"7", ButtonPicture::kCalendar, 100},
      {"-1", ButtonPicture::kNone, 120},    {"", ButtonPicture::kNone, 120},
      {"8", ButtonPicture::kNone, 120},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureForInputType(c.type), c.picture) << c.type;
    EXPECT_EQ(CellWidthFor(c.type, 120), c.cell_width) << c.type;
  }
}

TEST(FieldLayout, HitZoneReachesTwentyPixelsPastCellsWithAnInputType) {
  // Covers x 100 to 200 and y 10 to 32, edges included, so 201 and 33 are the first misses without
  // a button zone.
  const CellRect cell{100, 10, 100, 22};
  EXPECT_TRUE(InHitZone(cell, "", 200, 20));
  EXPECT_FALSE(InHitZone(cell, "", 201, 20));
  EXPECT_TRUE(InHitZone(cell, "6", 220, 20));
  EXPECT_FALSE(InHitZone(cell, "6", 221, 20));
  EXPECT_TRUE(InHitZone(cell, "-1", 215, 32));  // masked: a zone with nothing drawn in it
  EXPECT_FALSE(InHitZone(cell, "6", 150, 33));
  EXPECT_FALSE(InHitZone(cell, "6", 99, 20));
  // Points on the canvas's first row or column hit nothing.
  EXPECT_FALSE(InHitZone(CellRect{0, 0, 100, 22}, "", 0, 5));
  EXPECT_FALSE(InHitZone(CellRect{0, 0, 100, 22}, "", 5, 0));

  // The button test is 22 pixels wide.
  EXPECT_FALSE(InButtonZone(cell, 199, 20));
  // The cell's right edge, x 200, belongs to the cell and to the button zone alike.
  EXPECT_TRUE(InButtonZone(cell, 200, 20));
  EXPECT_TRUE(InButtonZone(cell, 222, 20));
  EXPECT_FALSE(InButtonZone(cell, 223, 20));
}

// Gives a canvas of 600, left margin 10, label column 40, rows of 22 and text of 14. Captions
// therefore stand (22 - 14) / 2 = 4 pixels below the top of their row.
FieldFlow Flow(int x, int y, int width) {
  FieldFlow flow;
  flow.x = x;
  flow.y = y;
  flow.width = width;
  flow.label_width = 40;
  flow.canvas_width = 600;
  flow.left_margin = 10;
  flow.row_height = 22;
  flow.text_height = 14;
  return flow;
}

TEST(FieldLayout, FieldsShareARowUntilOneDoesNotFitThenWrapAtTheLeftMargin) {
  // 10 + 40 + 200 + 4 = 254; 254 + 40 + 200 = 494 fits; the third wraps.
  const FieldPlacement first = PlanField("A", "甲", "", Flow(10, 30, 200));
  EXPECT_EQ(FormatCellRect(first.cell), "50,30,200,22");
  EXPECT_EQ(first.text_x, 12);
  EXPECT_EQ(first.text_y, 34);
  EXPECT_EQ(first.next_x, 254);
  const FieldPlacement second = PlanField("B", "乙", "", Flow(first.next_x, first.next_y, 200));
  EXPECT_EQ(FormatCellRect(second.cell), "294,30,200,22");
  EXPECT_EQ(second.next_x, 498);
  const FieldPlacement third = PlanField("C", "丙", "", Flow(second.next_x, second.next_y, 200));
  // 498 + 40 + 200 = 738 is past 600, so the cell goes to x 10 + 40 and y 30 + 22 + 3.
  EXPECT_EQ(FormatCellRect(third.cell), "50,55,200,22");
  EXPECT_EQ(third.text_x, 12);
  EXPECT_EQ(third.next_x, 254);
  EXPECT_EQ(third.next_y, 55);
}

TEST(FieldLayout, BrowseFieldKeepsTwentyPixelsForItsButton) {
  const FieldPlacement placed = PlanField("DWID", "客户", "3", Flow(10, 30, 120));
  EXPECT_EQ(FormatCellRect(placed.cell), "50,30,100,22");
  // The flow advances by the full 120, not by the cell's 100, which leaves the button its place.
  EXPECT_EQ(placed.next_x, 10 + 40 + 120 + 4);
}

TEST(FieldLayout, SeparatorLineAndGroupTitleStartANewRow) {
  // Starts in mid-row at x 254 to show that a separator ends the row wherever the flow stands.
  const FieldPlacement line = PlanField("-", "-", "", Flow(254, 30, 0));
  EXPECT_EQ(line.kind, FieldPlacement::Kind::kLine);
  EXPECT_EQ(line.line_y, 30 + 12 + 22 - 6);
  EXPECT_EQ(line.next_x, 0);
  EXPECT_EQ(line.next_y, 30 + 12 + 22 + 1);

  const FieldPlacement title = PlanField("-", "收款信息", "", Flow(254, 30, 0));
  EXPECT_EQ(title.kind, FieldPlacement::Kind::kGroupTitle);
  EXPECT_EQ(title.text_x, 12);
  EXPECT_EQ(title.text_y, 30 + 22 + 4);  // one row lower, centred
  EXPECT_EQ(title.next_x, 0);
  EXPECT_EQ(title.next_y, 30 + 22 + 22 + 1);
}

}  // namespace
}  // namespace vz::forms
