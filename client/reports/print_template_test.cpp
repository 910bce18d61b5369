// The template text and its readers, without a display.
#include "client/reports/print_template.h"

#include <gtest/gtest.h>

#include <string>

namespace vz {
namespace {

// Counts the non-overlapping occurrences of a piece.
int Count(const std::string& text, std::string_view piece) {
  int count = 0;
  // The search resumes after the whole match, so "aaa" holds one "aa". The piece must not be
  // empty: an empty piece matches without moving `at`, and the loop would not end.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
    ++count;
  return count;
}

// Writes the sheet and loads the text into a fresh sheet, so what the result holds came through
// the text or is a new sheet's default. The text is handed out before loading, so a caller can
// still print it when the load fails.
PrintSheet RoundTrip(const PrintSheet& sheet, std::string* text = nullptr) {
  const std::string written = WritePrintTemplate(sheet, "{paper:'2'};");
  if (text) *text = written;
  PrintSheet loaded;
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failed load
  // the caller goes on with whatever the sheet then holds.
  EXPECT_TRUE(LoadPrintTemplate(loaded, written).loaded);
  return loaded;
}

TEST(PrintTemplate, AOneByOneSheetWritesAFirstRowAndOneRowAndLoadsBackEmpty) {
  PrintSheet sheet;
  std::string text;
  const PrintSheet loaded = RoundTrip(sheet, &text);
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"GBK\"?>")) << text;
  // A one-by-one sheet gives two rows of one cell: the first row carries the column widths, the
  // second is the sheet's own row 1.
  EXPECT_EQ(Count(text, "<tr"), 2);
  EXPECT_EQ(Count(text, "<td"), 2);
  EXPECT_NE(text.find("class=\"firstrow\""), std::string::npos);
  EXPECT_EQ(loaded.Rows(), 1);
  EXPECT_EQ(loaded.Columns(), 1);
  EXPECT_EQ(loaded.Cell(1, 1).text, "");
  EXPECT_EQ(loaded.Cell(1, 1).font_size, 22);
  EXPECT_EQ(loaded.ColumnWidth(1), PrintSheet::kDefaultColumnWidth);
  EXPECT_EQ(loaded.RowHeight(1), PrintSheet::kDefaultRowHeight);
}

TEST(PrintTemplate, AThreeByTwoMergeWritesItsSpansAndLeavesOutTheCoveredCells) {
  PrintSheet sheet;
  sheet.Resize(3, 4);
  // The area is given as top, left, bottom, right: rows 1 to 2, columns 1 to 3.
  sheet.Merge({1, 1, 2, 3});
  sheet.Cell(1, 1).text = "合并";
  sheet.Cell(3, 4).text = "末";
  std::string text;
  const PrintSheet loaded = RoundTrip(sheet, &text);
  // The written spans count the columns and rows beyond the first, unlike HTML's: three columns
  // give colSpan 2 and two rows give rowSpan 1.
  EXPECT_NE(text.find("colSpan=\"2\" rowSpan=\"1\""), std::string::npos) << text;
  // Row 1: 1 of 4 columns is written after the merge plus column 4; row 2 only column 4.
  EXPECT_EQ(Count(text, "<td"), 4 + 2 + 1 + 4);
  // A covered cell answers with the whole merge it lies in, so (2,3) leads back to the top left
  // cell (1,1).
  EXPECT_EQ(loaded.AreaOf(2, 3).top, 1);
  EXPECT_EQ(loaded.AreaOf(2, 3).left, 1);
  EXPECT_EQ(loaded.AreaOf(1, 1).right, 3);
  EXPECT_EQ(loaded.AreaOf(1, 1).bottom, 2);
  EXPECT_FALSE(loaded.IsCovered(2, 4));
  EXPECT_EQ(loaded.Cell(1, 1).text, "合并");
  EXPECT_EQ(loaded.Cell(3, 4).text, "末");
}

TEST(PrintTemplate, CellFormatsRoundTripAsTheFormatWritesThem) {
  PrintSheet sheet;
  sheet.Resize(2, 3);
  sheet.SetColumnWidth(2, 345);
  sheet.SetRowHeight(2, 77);
  SheetCell& styled = sheet.Cell(1, 1);
  styled.font_attributes = kSheetItalic | kSheetUnderline;
  // Red sits in the low byte, and the six digits are written in that same order. Readers of these
  // texts must not take them for web colours, where #0000ff is blue.
  styled.text_colour = 0x0000ff;  // red
  styled.alignment = SheetAlignment::kRight;
  styled.font_size = 30;
  styled.text = "  带 \"引号\"  ";
  sheet.Cell(1, 2).background_colour = 0x00ff00;
  // Setting 22 explicitly is the same as leaving it alone: a reader supplies 22 when no size is
  // given, so the count below finds just the 30 of cell (1,1).
  sheet.Cell(1, 3).font_size = 22;
  sheet.Cell(2, 1).text = "A&B <1>";
  std::string text;
  const PrintSheet loaded = RoundTrip(sheet, &text);
  EXPECT_NE(text.find("class=\"a1 fi fu \""), std::string::npos) << text;
  EXPECT_NE(text.find("COLOR: #0000ff;"), std::string::npos) << "red is written #0000ff";
  EXPECT_NE(text.find("FONT-SIZE: 30mm"), std::string::npos);
  EXPECT_EQ(Count(text, "FONT-SIZE: "), 1) << "22 writes no size";
  // Column 2 gives 345 and the two untouched columns 200 each: 345 + 400 = 745.
  EXPECT_NE(text.find("WIDTH : 745mm"), std::string::npos) << "the table's width is the sum";
  EXPECT_EQ(loaded.Cell(1, 1).font_attributes, 6);
  EXPECT_EQ(loaded.Cell(1, 1).text_colour, 0x0000ff);
  EXPECT_EQ(loaded.Cell(1, 1).alignment, SheetAlignment::kRight);
  EXPECT_EQ(loaded.Cell(1, 1).font_size, 30);
  EXPECT_EQ(loaded.Cell(1, 1).text, "带 '引号'") << "trimmed, and quotes come back as apostrophes";
  EXPECT_EQ(loaded.Cell(1, 2).background_colour, 0x00ff00);
  EXPECT_EQ(loaded.Cell(1, 2).text_colour, 0) << "a background alone loads black text";
  EXPECT_EQ(loaded.Cell(2, 1).text, "A&B <1>");
  EXPECT_EQ(loaded.ColumnWidth(2), 345);
  EXPECT_EQ(loaded.RowHeight(2), 77);
}

TEST(PrintTemplate, ReadingFollowsTheStoredAttributes) {
  struct Case {
    const char* what;
    const char* cells;  // the td of a one-cell template
    int font_size;
    int attributes;
    int borders;
  };
  const Case cases[] = {
      {"a size of 12.7 loads as 12", "<td style=\"FONT-SIZE: 12.7mm\"> x</td>", 12, 0, 0},
      {"fi and fu give 6", "<td class=\"fi fu \"> x</td>", 22, 6, 0},
      {"borders from the class", "<td class=\"s15 a3 \"> x</td>", 22, 0, 15},
      {"no td keeps an empty cell of size 22", "", 22, 0, 0},
  };
  // The text is built by hand so that a case varies just the content of row 1. The column comes
  // from the first row, which is why the case without a td still has a cell (1,1) to check.
  for (const Case& c : cases) {
    const std::string text = std::string("<?xml version=\"1.0\" encoding=\"GBK\"?><root><table><body>") +
                             "<tr class=\"firstrow\"><td style=\"WIDTH : 300mm\"> </td></tr>"
                             "<tr style=\"HEIGHT : 80mm\">" +
                             c.cells + "</tr></body></table></root>";
    PrintSheet sheet;
    ASSERT_TRUE(LoadPrintTemplate(sheet, text).loaded) << c.what;
    // A fraction is cut off, not rounded: 12.7 gives 12, where rounding would give 13.
    EXPECT_EQ(sheet.Cell(1, 1).font_size, c.font_size) << c.what;
    EXPECT_EQ(sheet.Cell(1, 1).font_attributes, c.attributes) << c.what;
    EXPECT_EQ(sheet.Cell(1, 1).borders, c.borders) << c.what;
  }
}

TEST(PrintTemplate, NRowElementsGiveNMinusOneRowsAndALeftEdgeOnlyInColumnOne) {
  PrintSheet sheet;
  sheet.Resize(4, 3);
  sheet.AddBorders({1, 1, 4, 3}, kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom);
  // Left edges are added to column 2 on top of what AddBorders set, to show that they do not
  // survive the round trip. In the loaded sheet a left edge is expected in column 1 alone.
  for (int row = 1; row <= 4; ++row) sheet.Cell(row, 2).borders |= kEdgeLeft;
  std::string text;
  const PrintSheet loaded = RoundTrip(sheet, &text);
  EXPECT_EQ(Count(text, "<tr"), 5);
  EXPECT_EQ(loaded.Rows(), 4);
  EXPECT_TRUE(loaded.Cell(4, 1).borders & kEdgeLeft);
  for (int row = 1; row <= 4; ++row) {
    EXPECT_FALSE(loaded.Cell(row, 2).borders & kEdgeLeft) << row;
    EXPECT_FALSE(loaded.Cell(row, 3).borders & kEdgeLeft) << row;
  }
  EXPECT_TRUE(loaded.Cell(4, 3).borders & kEdgeRight);
}

TEST(PrintTemplate, PicturesComeFromTheTemplatesOwnListInReadingOrder) {
  PrintSheet sheet;
  sheet.Resize(1, 3);
  sheet.Cell(1, 1).picture = true;
  sheet.Cell(1, 3).picture = true;
  const std::string text = WritePrintTemplate(sheet, "");
  EXPECT_NE(text.find("images=\"2.jpg\""), std::string::npos);
  PrintSheet loaded;
  // The list has one entry per picture cell, not per cell: the entries go to columns 1 and 3, and
  // the plain cell between them uses none up. The bytes are taken as given, with no check for a
  // picture signature.
  ASSERT_TRUE(LoadPrintTemplate(loaded, text, {"first", "second"}).loaded);
  EXPECT_EQ(loaded.Cell(1, 1).picture_bytes, "first");
  EXPECT_EQ(loaded.Cell(1, 3).picture_bytes, "second");
  EXPECT_FALSE(loaded.Cell(1, 2).picture);
  PrintSheet without;
  ASSERT_TRUE(LoadPrintTemplate(without, text).loaded);
  EXPECT_TRUE(without.Cell(1, 3).picture);
  EXPECT_EQ(without.Cell(1, 3).picture_bytes, "") << "no stored picture: an empty one";
}

TEST(PrintTemplate, ATextWithoutRootLeavesTheSheetAsItWas) {
  PrintSheet sheet;
  sheet.Resize(3, 3);
  sheet.Cell(2, 2).text = "前";
  // One sheet serves the three texts, so a failed load that cleared or resized it would show at
  // once. The last text has an XML declaration but no root element.
  for (const char* text : {"", "not xml", "<?xml version=\"1.0\"?>"}) {
    EXPECT_FALSE(LoadPrintTemplate(sheet, text).loaded) << text;
    EXPECT_EQ(sheet.Cell(2, 2).text, "前") << text;
  }
}

TEST(PrintTemplate, PageSetupKeysSetPaperOrientationAndMargins) {
  struct Case {
    const char* what;
    const char* text;
    SheetPrintSettings expected;
  };
  // The sheet starts from paper 5, landscape, margins 1, 2, 3, 4 tenths.
  const Case cases[] = {
      {"every key",
       "{paper:'9',orientation:'1',marginTop:'20mm',marginLeft:'12.5mm',marginBottom:'0mm',marginRight:'7mm'}"
       ";",
       {9, 1, 200, 125, 0, 70}},
      {"no marginLeft sets 0; orientation 2 is portrait; paper 0 stays",
       "{paper:'0',orientation:'2',marginTop:'10mm',marginBottom:'10mm',marginRight:'10mm'};",
       {5, 0, 100, 0, 100, 100}},
      {"a negative margin stays; -1 is the custom paper", "{paper:\"-1\",marginTop:'-5mm'}", {-1, 0, 1, 0, 0, 0}},
      {"paper -2 stays", "{paper:'-2'}", {5, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PrintSheet sheet;
    // The starting values differ from 0, which tells a kept value from a reset one. A missing
    // margin or orientation becomes 0, while a refused value leaves the old one: marginTop '-5mm'
    // keeps 1, paper '-2' keeps 5.
    sheet.settings() = {5, 1, 1, 2, 3, 4};
    ApplyPrintPageSetup(c.text, sheet);
    const SheetPrintSettings& got = sheet.settings();
    EXPECT_EQ(got.paper, c.expected.paper) << c.what;
    EXPECT_EQ(got.orientation, c.expected.orientation) << c.what;
    EXPECT_EQ(got.margin_top, c.expected.margin_top) << c.what;
    EXPECT_EQ(got.margin_left, c.expected.margin_left) << c.what;
    EXPECT_EQ(got.margin_bottom, c.expected.margin_bottom) << c.what;
    EXPECT_EQ(got.margin_right, c.expected.margin_right) << c.what;
  }
}

TEST(PrintTemplate, ACustomPaperTakesItsWidthAndHeightInCentimetres) {
  PrintSheet sheet;
  ApplyPrintPageSetup("{paper:'-1',papername:'票据',width:'21',height:'9.3',marginTop:'5mm'};", sheet);
  EXPECT_EQ(sheet.settings().paper, -1);
  // 21 cm is 210 mm, so 2100 tenths; 9.3 cm likewise gives 930.
  EXPECT_EQ(sheet.settings().custom_width, 2100) << "tenths of a millimetre";
  EXPECT_EQ(sheet.settings().custom_height, 930);
  // Applied to the same sheet, so the 0 shows that the earlier 2100 is cleared, not carried over.
  ApplyPrintPageSetup("{paper:'2',width:'21',height:''};", sheet);
  EXPECT_EQ(sheet.settings().custom_width, 0) << "a size needs both";
}

TEST(PrintTemplate, ValueReadersFollowTheirDelimiters) {
  EXPECT_EQ(ReadStyleValue("{paper:\"9\",papername:\"a:b\"}", "paper"), "9");
  EXPECT_EQ(ReadStyleValue("{paper:9,x:1}", "paper"), "9");
  EXPECT_EQ(ReadStyleValue("{papername:\"a:b\"}", "papername"), "a") << "cut at a delimiter";
  EXPECT_EQ(ReadStyleValue("{paper:\"9", "paper"), "") << "no end, no value";
  EXPECT_EQ(ReadStyleValue("{x:1}", "paper"), "");
  // COLOR is also the tail of BACKGROUND-COLOR, so the name must match whole. Otherwise a cell
  // with just a background would take it as its text colour too.
  EXPECT_EQ(ReadCellStyleValue("BACKGROUND-COLOR: #00ff00;", "COLOR"), "");
  EXPECT_EQ(ReadCellStyleValue("BACKGROUND-COLOR: #00ff00;COLOR: #0000ff;", "COLOR"), "#0000ff");
  EXPECT_EQ(ReadCellStyleValue("COLOR: #0000ff;BACKGROUND-COLOR: #00ff00;", "BACKGROUND-COLOR"), "#00ff00");
  EXPECT_DOUBLE_EQ(ParseLengthValue("12.7mm"), 12.7);
  EXPECT_DOUBLE_EQ(ParseLengthValue("px"), 0);
  EXPECT_EQ(ParseColourText("#0000ff"), 0x0000ff);
  // The digits are read as one number without swapping bytes, which keeps reading and writing
  // colours symmetrical.
  EXPECT_EQ(ParseColourText("#123456"), 0x123456);
  EXPECT_EQ(FormatColourText(0xabcdef), "#abcdef");
  EXPECT_EQ(StandardPaperName(2), "A4");
  EXPECT_EQ(StandardPaperName(17), "");
}

TEST(PrintSheet, RowsInsertAndDeleteMoveTheirAreas) {
  PrintSheet sheet;
  sheet.Resize(4, 3);
  sheet.Merge({2, 1, 2, 3});
  sheet.Merge({3, 1, 4, 1});
  // The new row goes in before row 2, so the merges move to row 3 and to rows 4 to 5.
  sheet.InsertRow(2);
  EXPECT_EQ(sheet.Rows(), 5);
  EXPECT_EQ(sheet.AreaOf(3, 1).right, 3) << "the merge of row 2 moved down";
  EXPECT_FALSE(sheet.IsCovered(2, 2));
  sheet.DeleteRow(3);
  EXPECT_FALSE(sheet.IsCovered(3, 2)) << "the row's own merge went with it";
  // The other merge moved up from rows 4 to 5 into rows 3 to 4.
  EXPECT_EQ(sheet.AreaOf(3, 1).bottom, 4);
}

TEST(PrintSheet, ColumnsInsertAndDeleteMoveTheirAreasAndSplitUndoesAMerge) {
  PrintSheet sheet;
  sheet.Resize(2, 4);
  sheet.Cell(1, 3).text = "C";
  sheet.Merge({1, 2, 2, 3});
  // The merge moves from columns 2 to 3 into 3 to 4, and "C" with it from column 3 to 4.
  sheet.InsertColumn(1);
  EXPECT_EQ(sheet.Columns(), 5);
  EXPECT_EQ(sheet.Cell(1, 4).text, "C");
  EXPECT_EQ(sheet.AreaOf(2, 4).left, 3) << "the area moved right";
  // Column 4 lies inside the merge, which grows to columns 3 to 5; "C" is now in column 5.
  sheet.InsertColumn(4);
  EXPECT_EQ(sheet.AreaOf(1, 3).right, 5) << "a column inside an area widens it";
  // Deleting the merge's first column shrinks it to columns 3 to 4 and brings "C" back to column
  // 4.
  sheet.DeleteColumn(3);
  EXPECT_EQ(sheet.AreaOf(1, 3).left, 3);
  EXPECT_EQ(sheet.AreaOf(1, 3).right, 4);
  // Any cell of the merge will do, here its bottom right one. "C" sat in a covered cell all along,
  // so merging must not clear the cells it covers.
  sheet.Split(2, 4);
  EXPECT_TRUE(sheet.Areas().empty());
  EXPECT_EQ(sheet.Cell(1, 4).text, "C") << "splitting keeps the contents";
  // Five columns are left, so four calls bring the sheet down to one and the last two must change
  // nothing.
  for (int i = 0; i < 6; ++i) sheet.DeleteColumn(1);
  EXPECT_EQ(sheet.Columns(), 1) << "the last column stays";
}

}  // namespace
}  // namespace vz
