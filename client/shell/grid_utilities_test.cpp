// The shared grid routines on the offscreen platform: set-up rules, columns from a layout text, row
// inserts with their parallel lists, sorting with its argument codes and title marks, row moves, and
// the .xlsx export read back with a real reader (python3's zipfile and XML parser).
#include "client/shell/grid_utilities.h"

#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <filesystem>
#include <map>

#include "client/sheets/spreadsheet_transfer.h"
#include "client/shell/testing/workbook_cells.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz {
namespace {

// A grid of titles and data rows, each row's texts given left to right.
std::unique_ptr<ui::Grid> MakeGrid(const QStringList& titles, const std::vector<QStringList>& rows) {
  // Grid row 0 takes the titles, so rows[r] lands in grid row r + 1. A row given fewer texts than
  // there are titles leaves its other cells unwritten.
  auto grid = std::make_unique<ui::Grid>();
  grid->SetColumnCount(static_cast<int>(titles.size()));
  grid->SetRowCount(1 + static_cast<int>(rows.size()));
  for (int c = 0; c < titles.size(); ++c) grid->SetText(0, c, titles[c]);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < rows[r].size(); ++c) grid->SetText(static_cast<int>(r) + 1, c, rows[r][c]);
  }
  return grid;
}

// Starts at row 1, so comparisons with expected lists leave out the title.
QStringList Column(const ui::Grid& grid, int column) {
  QStringList texts;
  for (int row = 1; row < grid.RowCount(); ++row) texts << grid.Text(row, column);
  return texts;
}

using GridUtilitiesTest = ui::WindowTest;

TEST_F(GridUtilitiesTest, SetUpGridGivesTitlesWidthsTypesAndARowHeightAboveTheFont) {
  ui::Grid grid;
  // The font height is read from the grid rather than fixed, because it depends on the fonts of
  // the machine. font + 6 is the largest height that gets replaced, font + 7 the smallest that is
  // kept.
  const int font = grid.FontHeight(0, 0);
  SetUpGrid(grid, font + 6, 1, {40, 80, 120},
            {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("数量")}, {1, 1, 2}, false, true);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColumnCount(), 3);
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("名称"));
  EXPECT_EQ(grid.ColumnWidth(2), 120);
  EXPECT_EQ(grid.ColumnType(2), ui::CellType::Number);
  EXPECT_EQ(grid.DefaultRowHeight(), font + 8) << "a height not above font + 6 becomes font + 8";
  // Runs on the same grid again, with fewer columns and more rows than before.
  SetUpGrid(grid, font + 7, 3, {40, 80}, {QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(grid.DefaultRowHeight(), font + 7);
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(2, 1).alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST_F(GridUtilitiesTest, TheScrollBarFlagNarrowsTheLastColumnOnlyWhenTheRowsDoNotFit) {
  ui::Grid grid;
  // With rows of 22 pixels, two need 22 + 22 + 4 = 48 and fit into 100. Twenty need 22 + 19 * 22 +
  // 4 = 444, so the last column drops from 100 to 83.
  grid.resize(300, 100);
  SetUpGrid(grid, 22, 2, {50, 100}, {QStringLiteral("a"), QStringLiteral("b")}, {}, true);
  EXPECT_EQ(grid.ColumnWidth(1), 100);
  SetUpGrid(grid, 22, 20, {50, 100}, {QStringLiteral("a"), QStringLiteral("b")}, {}, true);
  EXPECT_EQ(grid.ColumnWidth(1), 83);
}

TEST_F(GridUtilitiesTest, LayoutColumnsSkipZeroWidthsUnlessAllAreAskedAndEndWithTheHiddenId) {
  const std::string layout =
      R"({"H":{"BH":{"c":"编号","w":60},"BZ":{"c":"备注","w":0},"MC":{"c":"名称","w":120}}})";
  ui::Grid grid;
  // Five columns beforehand, so that the count of 4 further down shows that the old ones were
  // dropped and not just added to.
  grid.SetColumnCount(5);
  const RowSet columns = SetUpGridFromLayout(layout, grid, 1);
  ASSERT_EQ(columns.GetCount(), 3);
  EXPECT_EQ(columns.GetItem(1).Get("LM"), "BH");
  EXPECT_EQ(columns.GetItem(2).Get("SZMC"), "名称");
  EXPECT_EQ(columns.GetItem(3).Get("LM"), "ID");
  EXPECT_EQ(columns.GetItem(3).Get("SZMC"), "ID");
  ASSERT_EQ(grid.ColumnCount(), 4) << "column 0 stays, then BH, MC and id";
  EXPECT_EQ(grid.Text(0, 1), QStringLiteral("编号"));
  EXPECT_EQ(grid.ColumnWidth(2), 120);
  EXPECT_EQ(grid.Text(0, 3), QStringLiteral("id"));
  EXPECT_EQ(grid.ColumnWidth(3), 0);

  // BH, BZ and MC plus the id make four; BZ with its width of 0 now stands between the other two.
  EXPECT_EQ(SetUpGridFromLayout(layout, grid, 1, {}, 1).GetCount(), 4) << "all columns";
  EXPECT_EQ(grid.Text(0, 2), QStringLiteral("备注"));
  // Seven columns is a count that no build of this layout gives, so finding it again proves that
  // nothing ran.
  grid.SetColumnCount(7);
  EXPECT_EQ(SetUpGridFromLayout(layout, grid, 0).GetCount(), 0);
  EXPECT_EQ(grid.ColumnCount(), 7) << "build 0 leaves the grid alone";
  // Section L has the single entry X, so the answer holds X and the id.
  EXPECT_EQ(SetUpGridFromLayout(R"({"L":{"X":{"c":"甲","w":9}}})", grid, 1, {}, 0, "L").GetCount(), 2);
}

TEST_F(GridUtilitiesTest, InsertedRowsTakeTheTitleSettingsAndKeepTheParallelListInStep) {
  auto grid = MakeGrid({QStringLiteral("a"), QStringLiteral("b")}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
  // The two title cells get different settings, so a new row must copy column by column to pass.
  // The rectangles are given as column, row, width, height.
  grid->SetReadOnly(QRect(1, 0, 1, 1), true);
  grid->SetAlignment(QRect(0, 0, 1, 1), Qt::AlignRight | Qt::AlignVCenter);

  std::vector<std::string> list = {"p", "q"};
  // The grid has rows 0 to 3, so 5 is brought back to 4. The list holds two items, fewer than 4,
  // and therefore grows at its end.
  InsertGridRowAt(*grid, 5, &list);
  EXPECT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(list, (std::vector<std::string>{"p", "q", "-"})) << "beyond the list: '-' appended";
  EXPECT_TRUE(grid->IsReadOnly(4, 1));
  EXPECT_EQ(grid->Cell(4, 0).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  // The list now has three items, enough for position 2, so "--" goes in at index 1 and "q"
  // becomes item 3, matching the old row 2 that became row 3.
  InsertGridRowAt(*grid, 2, &list);
  EXPECT_EQ(list, (std::vector<std::string>{"p", "--", "q", "-"}));
  EXPECT_EQ(grid->Text(3, 0), QStringLiteral("2")) << "the old row 2 moved down";

  grid = MakeGrid({QStringLiteral("a"), QStringLiteral("b")}, {{"1"}, {"2"}, {"3"}, {"4"}});
  grid->SetReadOnly(QRect(1, 0, 1, 1), true);
  EXPECT_EQ(InsertGridRowAfter(*grid), 5) << "no row given and no current row: appended";
  // The new row is number 4, which pushes the row with text "4" down to row 5.
  EXPECT_EQ(InsertGridRowAfter(*grid, nullptr, 3), 4);
  EXPECT_TRUE(grid->IsReadOnly(4, 1));
  EXPECT_EQ(grid->Text(5, 0), QStringLiteral("4"));
  // With no row argument the current row 1 decides, so the new row is 2 and its empty item goes to
  // index 1.
  grid->SetCurrentCell(1, 0);
  std::vector<std::string> items = {"a", "b"};
  EXPECT_EQ(InsertGridRowAfter(*grid, &items), 2);
  EXPECT_EQ(items, (std::vector<std::string>{"a", "", "b"}));

  // The list has three items by now, so 0 and 4 are the nearest indexes outside it.
  EXPECT_EQ(GetArrayTextItem(0, items), "");
  EXPECT_EQ(GetArrayTextItem(1, items), "a");
  EXPECT_EQ(GetArrayTextItem(4, items), "");
}

TEST_F(GridUtilitiesTest, SortingOrdersTextsAndNumbersByTheirKindAndMarksTheKeyTitle) {
  struct Case {
    QStringList keys;
    int kind;
    int order;
    QStringList sorted;
  };
  // As texts, "10" comes before "9" because '1' is below '9', and "9" before "9.5" because it is a
  // prefix of it. "A" and "a" tie when case is ignored and here keep the order in which they were
  // given.
  const Case cases[] = {
      {{"b", "A", "a"}, 1, 1, {"A", "a", "b"}},       {{"10", "9", "9.5"}, 2, 1, {"9", "9.5", "10"}},
      {{"10", "9", "9.5"}, 1, 1, {"10", "9", "9.5"}}, {{"10", "9", "9.5"}, 2, 0, {"10", "9.5", "9"}},
      {{"张", "b", "阿"}, 1, 1, {"b", "阿", "张"}},  // code-page order of the characters
  };
  for (const Case& c : cases) {
    std::vector<QStringList> rows;
    // The second column records each key's original index, so after the sort every row can be
    // checked against the key it started with.
    for (int i = 0; i < c.keys.size(); ++i) rows.push_back({c.keys[i], QString::number(i)});
    auto grid = MakeGrid({QStringLiteral("名称▽"), QStringLiteral("行")}, rows);
    grid->SetText(0, 1, QStringLiteral("行▽"));
    // first_row is 1, since the default of 0 would sort the title row along with the data.
    EXPECT_EQ(SortGridRows(*grid, 0, c.kind, 0, c.order, 1), 0);
    EXPECT_EQ(Column(*grid, 0), c.sorted) << c.keys.join(',').toStdString();
    for (int row = 1; row < grid->RowCount(); ++row) {
      EXPECT_EQ(grid->Text(row, 0), c.keys[grid->Text(row, 1).toInt()]) << "whole rows move";
    }
    EXPECT_EQ(grid->Text(0, 0), c.order == 1 ? QStringLiteral("名称△") : QStringLiteral("名称▽"));
    EXPECT_EQ(grid->Text(0, 1), QStringLiteral("行")) << "the mark of another column is gone";
  }
}

TEST_F(GridUtilitiesTest, SortingCarriesCellColoursAndRefusesBadArgumentsUntouched) {
  auto grid = MakeGrid({QStringLiteral("k")}, {{"b"}, {"a"}, {"c"}, {"d"}, {"e"}});
  // Only the row with "b" is red. After sorting, "b" is in row 2, so the colour must be there, and
  // row 1, which now holds "a", must have none.
  grid->SetBackColor(QRect(0, 1, 1, 1), Qt::red);
  ASSERT_EQ(SortGridRows(*grid, 0, 1, 0, 1, 1), 0);
  EXPECT_EQ(grid->Text(2, 0), QStringLiteral("b"));
  EXPECT_EQ(grid->Cell(2, 0).back_color, QColor(Qt::red));
  EXPECT_FALSE(grid->Cell(1, 0).back_color.isValid());

  const QStringList before = Column(*grid, 0);
  struct Bad {
    int kind, first_row, last_row, first_column, last_column, code;
  };
  // One title and five data rows make 6 the first row number outside the grid; with a single
  // column, column 1 is already outside.
  const Bad bad[] = {{8, 1, -1, 0, -1, 1},  {0, 1, -1, 0, -1, 1}, {1, 6, -1, 0, -1, 2}, {1, 1, 6, 0, -1, 3},
                     {1, 5, 3, 0, -1, 255}, {1, 1, -1, 1, -1, 4}, {1, 1, -1, 0, 1, 5}};
  for (const Bad& b : bad) {
    // Order 0 is passed on purpose: a sort that ran in spite of a bad argument would turn the
    // column round and change the mark to ▽, which the two checks below would catch.
    EXPECT_EQ(SortGridRows(*grid, 0, b.kind, 0, 0, b.first_row, b.last_row, b.first_column, b.last_column),
              b.code);
  }
  EXPECT_EQ(Column(*grid, 0), before);
  EXPECT_EQ(grid->Text(0, 0), QStringLiteral("k△"));
}

TEST_F(GridUtilitiesTest, MovingARowSwapsItWithItsNeighbourAndStopsAtBothEnds) {
  auto grid = MakeGrid({QStringLiteral("a"), QStringLiteral("b")}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
  // Colours both cells of row 2, the row that is moved up next.
  grid->SetTextColor(QRect(0, 2, 2, 1), Qt::blue);
  grid->SetCurrentCell(2, 1);
  MoveGridRow(*grid, 1);
  EXPECT_EQ(Column(*grid, 0), (QStringList{"2", "1", "3"}));
  EXPECT_EQ(grid->Cell(1, 1).text_color, QColor(Qt::blue));
  EXPECT_EQ(grid->CurrentRow(), 1);
  EXPECT_EQ(grid->CurrentColumn(), 1);

  // The answer to the message is queued before the move that raises it; the selection is on row 1
  // by now, so step 1 would reach the title row.
  dialogs.Message(ui::kAnswerOk, QStringLiteral("到顶了无法移动了！"));
  MoveGridRow(*grid, 1);
  grid->SetCurrentCell(3, 0);
  MoveGridRow(*grid, 1);
  EXPECT_EQ(Column(*grid, 0), (QStringList{"2", "3", "1"}));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("到底了无法移动了！"));
  // The last move took the selection up to row 2, so it is put back on the last row; step -1 then
  // gives 4, the row count.
  grid->SetCurrentCell(3, 0);
  MoveGridRow(*grid, -1);
  EXPECT_EQ(Column(*grid, 0), (QStringList{"2", "3", "1"}));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(GridUtilitiesTest, TheExportWritesEveryCellAsTextWithoutTheTrailingIdColumn) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("维修单.xlsx"));
  const QString long_ascii(201, QLatin1Char('x'));
  const QString long_chinese(150, QChar(0x4E2D));  // 150 two-byte characters, 300 bytes
  // In both UTF-8 and GBK a cut at 200 bytes would fall inside the first Chinese character, so
  // this text would reveal a cut by bytes.
  const QString cut_at_chinese = QString(199, QLatin1Char('y')) + QStringLiteral("中文");
  auto grid = MakeGrid(
      {QStringLiteral("客户'名称"), QStringLiteral("备注"), QStringLiteral("金额"), QStringLiteral("Id")},
      {{QStringLiteral("张三"), QStringLiteral("换\r\n压缩机\r单"), QStringLiteral("12.50"), "7"},
       {long_ascii, long_chinese, cut_at_chinese, "8"}});
  QProgressBar progress;
  // The file choice and the closing message are queued in the order in which the export asks for
  // them.
  dialogs.SaveFile(path).Message(ui::kAnswerOk, QStringLiteral("导出已完成！\r\n\r\n") + path);
  ASSERT_TRUE(ExportGridToExcel(*grid, nullptr, &progress, 0));
  EXPECT_FALSE(progress.isVisible());

  const std::map<std::string, std::string> cells = testing_support::ReadWorkbook(path);
  // No D cells are expected, since the last column is titled "Id". The reader shows line breaks as
  // written-out \r and \n, hence the doubled backslashes.
  const std::map<std::string, std::string> expected = {
      {"A1", "客户'名称"},
      {"B1", "备注"},
      {"C1", "金额"},
      {"A2", "张三"},
      {"B2", "换\\r\\n压缩机\\r单"},  // line breaks stay as they are
      {"C2", "12.50"},
      {"A3", std::string(201, 'x')},  // texts past 200 bytes stay whole
      {"B3", long_chinese.toStdString()},
      {"C3", std::string(199, 'y') + "中文"},
  };
  EXPECT_EQ(cells, expected);
  // The finished workbook must be the only file in the folder, so a leftover working file would
  // fail here.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("维修单.xlsx")});
}

TEST_F(GridUtilitiesTest, ATitleOnlyGridQuietlyExportsTheTitleRowAndAnIdNotLastIsKept) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("list"));  // the extension is added
  // "ID" is the first column here and not the last, so it has to appear in the workbook.
  auto grid = MakeGrid({QStringLiteral("ID"), QStringLiteral("名称")}, {});
  dialogs.SaveFile(path);
  ASSERT_TRUE(ExportGridToExcel(*grid, nullptr, nullptr, 1));
  EXPECT_EQ(testing_support::ReadWorkbook(path + QStringLiteral(".xlsx")),
            (std::map<std::string, std::string>{{"A1", "ID"}, {"B1", "名称"}}));
  // The single box counted is the file choice.
  EXPECT_EQ(dialogs.ShownBoxes().size(), 1u) << "no completion message when quiet";
}

TEST_F(GridUtilitiesTest, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFileAndACancelDoesNothing) {
  QTemporaryDir folder;
  auto grid = MakeGrid({QStringLiteral("名称")}, {{QStringLiteral("张三")}});
  // The folder "missing" is never created, so nothing can be written at this path.
  dialogs.SaveFile(folder.filePath(QStringLiteral("missing/out.xlsx")))
      .Message(ui::kAnswerOk, QStringLiteral("复制文件错误"));
  EXPECT_FALSE(ExportGridToExcel(*grid, nullptr, nullptr, 0));
  // Hidden entries are listed too, so that a leftover with a hidden name would show up.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());

  // A target that is a folder: the workbook is written but cannot take its place.
  const QString folder_target = folder.filePath(QStringLiteral("taken.xlsx"));
  ASSERT_TRUE(QDir().mkdir(folder_target));
  dialogs.SaveFile(folder_target).Message(ui::kAnswerOk, QStringLiteral("复制文件错误"));
  EXPECT_FALSE(ExportGridToExcel(*grid, nullptr, nullptr, 0));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no partial file";

  // An empty choice stands for a cancelled dialog, and no message is queued because none may
  // appear.
  dialogs.SaveFile(std::nullopt);
  EXPECT_FALSE(ExportGridToExcel(*grid, nullptr, nullptr, 0));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(ExportCellTextTest, KeepsLineBreaksAndLongTextsAndCutsOnlyPastTheCellsLimitAtWholeCharacters) {
  EXPECT_EQ(ExportCellText("a\r\nb\nc\rd"), "a\r\nb\nc\rd");
  std::string chinese;
  // 201 characters of three bytes each, 603 bytes in all, must pass unchanged.
  for (int i = 0; i < 201; ++i) chinese += "中";
  EXPECT_EQ(ExportCellText(chinese), chinese);
  std::string longest;
  // 32767 characters is the most an Excel cell holds. They take 98301 bytes here, so the limit has
  // to count characters, and only the one added after them is cut.
  for (int i = 0; i < 32767; ++i) longest += "字";
  EXPECT_EQ(ExportCellText(longest + "尾"), longest);
}

}  // namespace
}  // namespace vz
