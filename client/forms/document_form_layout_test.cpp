// Document form helpers on the offscreen platform: the lines grid from the base document layout and
// head fields loaded from a layout section.
#include "client/forms/document_form_layout.h"

#include <string>

#include "client/documents/layout_defaults.h"
#include "client/forms/field_panel.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

class DocumentFormLayoutTest : public ui::WindowTest {};

// Joins one member of each row with single spaces. An empty value still leaves its space, so a
// missing entry shows up as a shifted or doubled gap in the comparison.
std::string Joined(const RowSet& rows, const char* field) {
  std::string text;
  for (int i = 1; i <= rows.GetCount(); ++i) text += (i > 1 ? " " : "") + rows.GetItem(i).Get(field);
  return text;
}

TEST_F(DocumentFormLayoutTest, TheBaseLayoutGivesTheLinesGridItsColumns) {
  ui::Grid grid;
  // Leftover columns and rows are put in on purpose: the set-up must end at 16 columns and 1 row
  // whatever the grid held before.
  grid.SetColumnCount(5);
  grid.SetRowCount(4);
  const RowSet columns = SetUpLinesGrid(grid, BuiltInLayoutText(BuiltInLayout::kBaseDocumentTypeLayout));
  EXPECT_EQ(Joined(columns, "LM"), "BH PJCB MC XH GG JLDW SL DJ JE ZT JJRK XHY XAZ SM");
  // LK carries the width text as the layout has it. Entries of width 0, such as PJCB, still take a
  // column, so later columns keep their numbers.
  EXPECT_EQ(Joined(columns, "LK"), "120 0 150 80 80 40 80 80 80 80 0 0 0 220");
  EXPECT_EQ(Joined(columns, "SZMC"),
            "编号 厂家编号 货品名称 型号 规格 单位 数量 单价 金额 结算类型 旧件 需货运 需安装 说明");
  // Column 0, the 14 line entries and the closing "id" column.
  ASSERT_EQ(grid.ColumnCount(), 16);
  EXPECT_EQ(grid.RowCount(), 1);
  // Row c of the returned set describes grid column c, since both are counted from 1 in the same
  // loop and column 0 has no row.
  for (int c = 1; c <= 14; ++c) {
    const Row line = columns.GetItem(c);
    SCOPED_TRACE(line.Get("LM"));
    EXPECT_EQ(grid.Text(0, c).toStdString(), line.Get("SZMC"));
    EXPECT_EQ(grid.ColumnWidth(c), std::stoi(line.Get("LK")));
  }
  EXPECT_EQ(grid.Text(0, 15), "id");
  EXPECT_EQ(grid.ColumnWidth(15), 0);

  struct Column {
    int column;
    ui::CellType type;
    bool read_only;
  };
  const Column expected[] = {
      {1, ui::CellType::Text, false},   {2, ui::CellType::Text, false},   {3, ui::CellType::Text, true},
      {4, ui::CellType::Text, true},    {5, ui::CellType::Text, true},    {6, ui::CellType::Text, true},
      {7, ui::CellType::Number, false}, {8, ui::CellType::Number, false}, {9, ui::CellType::Number, false},
      {10, ui::CellType::Text, true},   {11, ui::CellType::Check, false}, {12, ui::CellType::Check, false},
      {13, ui::CellType::Check, false}, {14, ui::CellType::Text, false},
  };
  for (const Column& c : expected) {
    // The set-up gives a type only to number formats and tick columns; a column left alone may
    // report Inherit, which counts as text here.
    const ui::CellType type =
        grid.ColumnType(c.column) == ui::CellType::Inherit ? ui::CellType::Text : grid.ColumnType(c.column);
    EXPECT_EQ(type, c.type) << "column " << c.column;
    // The read-only flag is set on the title cell, so row 0 is where it is asked for.
    EXPECT_EQ(grid.IsReadOnly(0, c.column), c.read_only) << "column " << c.column;
  }
  // Amounts right-aligned; "center" sets nothing.
  EXPECT_TRUE(grid.Cell(0, 7).alignment & Qt::AlignRight);
  EXPECT_FALSE(grid.Cell(0, 1).alignment & Qt::AlignHCenter);
  // Two decimals on a number cell of a line row.
  grid.InsertRow(1);
  // Row 1 is a line row added after the set-up, so its cells can only get their type from the
  // column.
  grid.SetText(1, 7, "3");
  grid.SetText(1, 11, "1");
  EXPECT_EQ(grid.TypeAt(1, 7), ui::CellType::Number);
  EXPECT_TRUE(grid.IsChecked(1, 11));
}

TEST_F(DocumentFormLayoutTest, AFormatWithoutAPointStaysTextAndAnUnreadableTextChangesNothing) {
  ui::Grid grid;
  // The relaxed form with bare keys and single quotes must parse too. "0" has no point and gives
  // no decimal places; "0.000" gives 5 - 1 - 1 = 3 and makes a number column.
  const RowSet columns =
      SetUpLinesGrid(grid, "{R:{SL:{c:'数量',w:60,f:'0',e:1},JE:{c:'金额',w:60,f:'0.000'}}}");
  EXPECT_EQ(Joined(columns, "LM"), "SL JE");
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("数量")) << "a fresh grid gets its title row for the captions";
  EXPECT_EQ(grid.Text(0, 3), QStringLiteral("id"));
  // Not compared with Text, because a column that was given no type may report Inherit.
  EXPECT_NE(grid.ColumnType(1), ui::CellType::Number);
  EXPECT_EQ(grid.ColumnType(2), ui::CellType::Number);
  EXPECT_EQ(grid.ColumnCount(), 4);

  grid.SetColumnCount(7);
  grid.SetRowCount(3);
  // The unclosed brace fails the parse before the grid is touched, so the 7 columns and 3 rows set
  // above must survive.
  EXPECT_EQ(SetUpLinesGrid(grid, "{L:").GetCount(), 0);
  EXPECT_EQ(grid.ColumnCount(), 7);
  EXPECT_EQ(grid.RowCount(), 3);
}

TEST_F(DocumentFormLayoutTest, HeaderFieldsComeFromTheirSection) {
  const std::string layout =
      "{H:{DWID:{c:'客户',w:200,n:1,t:5,l:0},KFID:{c:'仓库',w:80,t:4,x:1,g:0,p:'1'},BZ:{c:'备注',w:0}},"
      "F:{JE:{c:'金额',w:120}}}";
  FieldPanel panel;
  // A load of 0 returns before the text is even parsed.
  LoadHeaderFields(layout, panel, 0);
  EXPECT_EQ(panel.GetFieldCount(), 0);
  // The empty section name falls back to "H", where BZ has width 0 and is left out, which leaves
  // two fields.
  LoadHeaderFields(layout, panel, 1, 0, "");
  ASSERT_EQ(panel.GetFieldCount(), 2);
  // Key DWID, caption 客户, then required 1 (n), input type 5 (t) and partner type 0 (l).
  EXPECT_EQ(panel.GetFieldKey(1) + panel.GetFieldCaption(1) + panel.GetFieldRequired(1) +
                panel.GetFieldInputType(1) + panel.GetFieldPartnerType(1),
            "DWID客户150");
  EXPECT_EQ(panel.GetFieldKey(2) + panel.GetFieldAttribute1(2) + panel.GetFieldAttribute2(2), "KFID10");
  EXPECT_EQ(panel.GetFieldReadOnly(2), 1);
  // Width 0 only with all keys; a second load appends again.
  LoadHeaderFields(layout, panel, 1, 1);
  // The 2 fields from before stay and all 3 entries of H are appended behind them, so BZ becomes
  // number 5.
  EXPECT_EQ(panel.GetFieldCount(), 5);
  EXPECT_EQ(panel.GetFieldKey(5), "BZ");
  LoadHeaderFields(layout, panel, 1, 0, "F");
  EXPECT_EQ(panel.GetFieldKey(6) + std::to_string(panel.GetFieldWidth(6)), "JE120");
  // The built-in base layout, function member and all, is read too.
  FieldPanel base;
  LoadHeaderFields(BuiltInLayoutText(BuiltInLayout::kBaseDocumentTypeLayout), base, 1);
  EXPECT_EQ(base.GetFieldCount(), 32);  // 35 head entries, YJYGID, YZBM and TOKFID of width 0
}

}  // namespace
}  // namespace vz
