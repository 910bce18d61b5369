/*
 * Drives a Grid in a shown window and checks what callers and the operator get from it: cell
 * texts, view data, signals, spans, sorting, keys and printed pages. Googletest builds a new
 * fixture for each test, so every test starts from the same four rows and leaves nothing behind
 * for the next. Tests change the grid through its own calls or through the fixture's click, key
 * and edit helpers, then compare the grid's answers with those of the Qt view beneath it. The two
 * count rows differently: grid rows include the title rows, while model rows start at the first
 * data row, so grid row 2 is view row 1 under one title row.
 */
#include "platform/ui/grid.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyleHints>
#include <QTemporaryDir>

#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz::ui {
namespace {

// The enumerators serve as column indexes. kColumns has to stay last, because it is the column
// count, and the title list in the fixture needs one entry for each value before it.
enum Column { kCode, kName, kAmount, kKind, kDate, kTick, kAction, kColumns };

// A shown window with the grid "高级表格1": one title row and three data rows.
class GridTest : public WindowTest {
 protected:
  GridTest() {
    window = new Window;
    window->resize(700, 400);
    grid = window->Add<Grid>(QStringLiteral("高级表格1"), QRect(0, 0, 700, 400));
    grid->SetColumnCount(kColumns);
    grid->SetRowCount(4);
    const QStringList titles = {"编号", "名称", "金额", "类别", "日期", "选中", "操作"};
    for (int column = 0; column < kColumns; ++column) grid->SetText(0, column, titles[column]);
    grid->SetColumnType(kAmount, CellType::Number);
    grid->SetColumnDecimals(kAmount, 2);
    grid->SetColumnType(kKind, CellType::DropDown);
    grid->SetColumnItems(kKind, {"维修", "安装"});
    grid->SetColumnType(kDate, CellType::Date);
    grid->SetColumnType(kTick, CellType::Check);
    grid->SetColumnType(kAction, CellType::Button);
    // Starts at 1 because row 0 holds the titles. The text of an action cell is the caption of its
    // button.
    for (int row = 1; row < 4; ++row) {
      grid->SetText(row, kCode, QStringLiteral("WX%1").arg(row));
      grid->SetText(row, kAction, QStringLiteral("操作"));
    }
    window->Show();
    // Connected after the cells are filled, so a test's edits begin empty. Points are stored as x
    // = column and y = row, the reverse of the signal's argument order.
    QObject::connect(grid, &Grid::CellEdited, [this](int row, int column) { edits << QPoint(column, row); });
  }
  ~GridTest() override { window->Destroy(); }

  // Takes a grid row and asks the view's model for it, so it suits data rows: with one title row,
  // grid row 3 becomes model row 2, and row 0 would become -1.
  QVariant ViewData(int row, int column, int role) const {
    return grid->model()->data(grid->model()->index(row - grid->TitleRows(), column), role);
  }

  Window* window;
  Grid* grid;
  QList<QPoint> edits;  // (column, row) of each CellEdited
};

TEST_F(GridTest, TitleRowsAreRowsOfTheGridAndTheirClicksAreReported) {
  QList<QPoint> clicks;
  QObject::connect(grid, &Grid::CellClicked, [&](int row, int column) { clicks << QPoint(column, row); });
  ASSERT_TRUE(ClickCell(*grid, 0, kAmount));
  ASSERT_TRUE(ClickCell(*grid, 2, kName));
  EXPECT_EQ(clicks, QList<QPoint>({QPoint(kAmount, 0), QPoint(kName, 2)}));
  EXPECT_EQ(grid->CurrentRow(), 2);
  EXPECT_EQ(grid->model()->rowCount(), 3) << "the title row is not a data row of the view";
  EXPECT_EQ(grid->TypeAt(0, kTick), CellType::Text) << "a title shows its caption over a tick column";
  EXPECT_EQ(grid->TypeAt(1, kTick), CellType::Check);

  // Row 1 turns from data into a title, so the model shrinks to two rows while the grid's own
  // numbering stays put.
  grid->SetTitleRows(2);
  EXPECT_EQ(grid->model()->rowCount(), 2);
  // The header stands in for all the title rows, so its height is the sum of theirs.
  EXPECT_EQ(grid->horizontalHeader()->sizeHint().height(), 2 * grid->DefaultRowHeight());
  EXPECT_EQ(grid->Text(1, kCode), QStringLiteral("WX1")) << "cells keep their numbers";

  grid->SetRowHeight(0, 0);
  grid->SetRowHeight(1, 0);
  EXPECT_TRUE(grid->horizontalHeader()->isHidden()) << "title rows of height 0 hide the titles";
}

// Each case separates three results: whether the entry is accepted, the raw text the cell keeps,
// and what the view displays. An amount entered as 12.5 keeps that text but displays as 12.50.
TEST_F(GridTest, TypedCellsTakeWhatTheOperatorEnters) {
  struct Case {
    int column;
    QString entered;
    bool accepted;
    QString text;
    QString shown;
  };
  const Case cases[] = {
      {kName, "空调 维修", true, "空调 维修", "空调 维修"},
      {kAmount, "12.5", true, "12.5", "12.50"},
      {kAmount, "1a2", true, "12", "12.00"},  // letters are refused key by key
      // What an input method in full-width mode types is taken as the number it reads as.
      {kAmount, "１２", true, "１２", "12.00"},
      {kAmount, "　80", true, "　80", "80.00"},
      {kAmount, "－１２．５", true, "－１２．５", "-12.50"},
      // A thousands comma stays as typed, to be refused as no number, never read as another number.
      {kAmount, "1,000.50", true, "1,000.50", "1,000.50"},
      {kAmount, "１２．３４５", true, "１２．３４", "12.34"},  // no more decimals than the column shows
      {kKind, "安装", true, "安装", "安装"},
      {kKind, "保养", false, "", ""},  // not one of the column's items
      {kDate, "2024-03-05", true, "2024-03-05", "2024-03-05"},
      {kTick, "1", false, "", ""},  // ticked by clicking, not typed
      {kAction, "x", false, "操作", "操作"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered.toStdString());
    // Without this the count checked below would include the edits of earlier cases.
    edits.clear();
    EXPECT_EQ(EditCell(*grid, 1, c.column, c.entered), c.accepted);
    EXPECT_EQ(grid->Text(1, c.column), c.text);
    // A tick cell has no display text in any case, hence the empty string for that column.
    EXPECT_EQ(ViewData(1, c.column, Qt::DisplayRole).toString(), c.column == kTick ? QString() : c.shown);
    // An accepted entry is reported exactly once, a refused one not at all.
    EXPECT_EQ(edits, c.accepted ? QList<QPoint>({QPoint(c.column, 1)}) : QList<QPoint>());
    // Puts the cell back to its starting text, so a refused case that follows in the same column
    // is not compared with leftovers. The button gets its caption again.
    grid->SetText(1, c.column, c.column == kAction ? QStringLiteral("操作") : QString());
  }
}

// A number set in a column of two decimals shows as the desk stores an amount, rounded half away from
// zero, not as the binary value's formatting rounds it.
TEST_F(GridTest, ANumberCellShowsItsValueRoundedHalfAwayFromZero) {
  // The first three values fall on a decimal tie, but 1.005 and 2.675 have no exact binary form
  // and lie slightly below it, so plain formatting would give 1.00 and 2.67. 0.125 is exact and
  // would become 0.12 under half-to-even rounding. 1.004 is no tie and guards against rounding
  // everything up.
  const struct {
    QString text, shown;
  } cases[] = {
      {"1.005", "1.01"}, {"-1.005", "-1.01"}, {"2.675", "2.68"}, {"0.125", "0.13"}, {"1.004", "1.00"}};
  for (const auto& c : cases) {
    grid->SetText(1, kAmount, c.text);
    EXPECT_EQ(ViewData(1, kAmount, Qt::DisplayRole).toString(), c.shown) << c.text.toStdString();
    EXPECT_EQ(grid->Text(1, kAmount), c.text) << "the cell keeps its text";
  }
  grid->SetText(1, kAmount, QString());
}

// Covers the time between the click and the delayed opening of the editor. A key in that time must
// open the editor at once and must not leave the delayed opening pending.
TEST_F(GridTest, ACharacterTypedRightAfterAClickOnTheCurrentCellGoesIntoThatCell) {
  grid->SetText(1, kName, QStringLiteral("旧"));
  grid->SetText(3, kName, QStringLiteral("7号"));  // where a keyboard search for "7" would land
  ASSERT_TRUE(ClickCell(*grid, 1, kName));
  // A click on the current cell: its editor waits out the double-click interval.
  ASSERT_TRUE(ClickCell(*grid, 1, kName));
  PressKey(grid, Qt::Key_7, QStringLiteral("7"));
  // The editor is looked up on model row 0, which is grid row 1. A null result would mean that the
  // key did not open a text editor on that cell.
  auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(0, kName)));
  ASSERT_NE(editor, nullptr) << "the key opens the clicked cell's editor at once";
  EXPECT_EQ(editor->text(), QStringLiteral("7")) << "and replaces the cell's text";
  // Ends the edit so that the typed text reaches the cell. Until then it is held by the editor.
  grid->CommitEdit();
  EXPECT_EQ(grid->Text(1, kName), QStringLiteral("7"));
  EXPECT_EQ(grid->CurrentRow(), 1);

  // Nothing opens late, on whatever cell.
  QElapsedTimer waited;
  waited.start();
  // Events are pumped for 100 ms beyond the double-click interval, so a timer left over from the
  // click would have fired before the rows are inspected.
  while (waited.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100)
    QCoreApplication::processEvents();
  for (int row = 0; row < grid->model()->rowCount(); ++row)
    EXPECT_EQ(grid->indexWidget(grid->model()->index(row, kName)), nullptr)
        << "an editor opened on row " << row + 1;
  EXPECT_EQ(grid->Text(3, kName), QStringLiteral("7号"));
  // A single entry shows that the click, the key and the wait produced one edit between them.
  EXPECT_EQ(edits, QList<QPoint>({QPoint(kName, 1)}));
}

TEST_F(GridTest, ReadOnlyCellsAndTitleCellsCannotBeChanged) {
  // CellRange takes top row, left column, bottom row, right column, both ends included. This
  // covers rows 2 and 3 from the code to the tick column and leaves row 1 and the action column
  // out.
  grid->SetReadOnly(CellRange(2, kCode, 3, kTick), true);
  EXPECT_EQ(grid->StartEdit(2, kName), nullptr);
  EXPECT_FALSE(EditCell(*grid, 3, kAmount, QStringLiteral("5")));
  EXPECT_EQ(grid->StartEdit(0, kName), nullptr) << "title cell";
  // The click itself succeeds, but it must not toggle a read-only tick or report an edit.
  ASSERT_TRUE(ClickCell(*grid, 2, kTick));
  EXPECT_FALSE(grid->IsChecked(2, kTick));
  EXPECT_TRUE(edits.isEmpty());
  EXPECT_NE(grid->StartEdit(1, kName), nullptr) << "row 1 stays editable";
  // Closes the editor opened by the line above before the fixture destroys the window.
  grid->CommitEdit();
}

TEST_F(GridTest, TickCellsToggleOnClickOrSpaceAndButtonCellsReportClicks) {
  QList<QPoint> buttons;
  QObject::connect(grid, &Grid::CellButtonClicked,
                   [&](int row, int column) { buttons << QPoint(column, row); });
  ASSERT_TRUE(ClickCell(*grid, 2, kTick));
  EXPECT_TRUE(grid->IsChecked(2, kTick));
  EXPECT_EQ(grid->Text(2, kTick), QStringLiteral("1"));
  // Space acts on the current cell, which the click before it has made the tick cell of row 2.
  PressKey(grid, Qt::Key_Space, QStringLiteral(" "));
  EXPECT_FALSE(grid->IsChecked(2, kTick));
  // Both toggles hit the same cell, so the same point is expected twice.
  EXPECT_EQ(edits, QList<QPoint>({QPoint(kTick, 2), QPoint(kTick, 2)}));

  ASSERT_TRUE(ClickCell(*grid, 3, kAction));
  EXPECT_EQ(buttons, QList<QPoint>({QPoint(kAction, 3)}));
  EXPECT_EQ(edits.size(), 2) << "a button click is no edit";
}

TEST_F(GridTest, CellSettingsReachWhatTheGridShows) {
  grid->SetAlternateColors(Qt::white, QColor(231, 239, 231));
  grid->SetAlignment(CellRange(1, kAmount, 3, kAmount), Qt::AlignRight);
  // A plain QRect is column first: x = column, y = row, then width in columns and height in rows.
  // CellRange on the line above is row first, and mixing the two up would address another cell.
  grid->SetTextColor(QRect(kName, 2, 1, 1), Qt::red);
  grid->SetBackColor(QRect(kName, 3, 1, 1), Qt::yellow);
  grid->SetFontFlags(QRect(kCode, 1, 1, 1), kFontBold | kFontUnderline);

  // Only the horizontal part was set; the grid adds vertical centring.
  EXPECT_EQ(ViewData(2, kAmount, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(ViewData(2, kName, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(ViewData(1, kName, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white)) << "odd row";
  EXPECT_EQ(ViewData(2, kName, Qt::BackgroundRole).value<QColor>(), QColor(231, 239, 231)) << "even row";
  EXPECT_EQ(ViewData(3, kName, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow)) << "own colour wins";
  QFont font = ViewData(1, kCode, Qt::FontRole).value<QFont>();
  EXPECT_TRUE(font.bold() && font.underline() && !font.italic());
  EXPECT_EQ(grid->Cell(2, kName).text_color, QColor(Qt::red));
}

// The steps build on each other, so inserting or dropping one changes the row and column numbers
// expected by all that follow.
TEST_F(GridTest, RowsAndColumnsMoveWithTheirCellsAndMergedAreas) {
  grid->Merge(CellRange(2, kCode, 3, kName));
  EXPECT_EQ(grid->MergedArea(3, kName), CellRange(2, kCode, 3, kName));
  // rowSpan is the view's own function and counts data rows from 0, so the area starting at grid
  // row 2 is found at view row 1.
  EXPECT_EQ(grid->rowSpan(1, kCode), 2);

  // The new row goes in above the area, which therefore shifts from rows 2-3 to rows 3-4 with its
  // size unchanged.
  grid->InsertRow(2);
  EXPECT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->Text(3, kCode), QStringLiteral("WX2"));
  EXPECT_EQ(grid->MergedArea(3, kCode), CellRange(3, kCode, 4, kName));
  EXPECT_EQ(grid->rowSpan(2, kCode), 2) << "the view follows the area";

  // Deletes WX1. The blank row becomes row 1 and the area returns to rows 2-3.
  grid->RemoveRow(1);
  EXPECT_EQ(grid->Text(1, kCode), QString()) << "the inserted row moved up";
  EXPECT_EQ(grid->MergedArea(2, kCode), CellRange(2, kCode, 3, kName));

  // A column put in front shifts the area from columns 0-1 to 1-2, which the literal numbers below
  // reflect because the enumerators are off by one until the column is removed.
  grid->InsertColumn(kCode, QStringLiteral("序号"));
  EXPECT_EQ(grid->Text(0, 0), QStringLiteral("序号"));
  EXPECT_EQ(grid->Text(0, 1), QStringLiteral("编号"));
  EXPECT_EQ(grid->MergedArea(2, 1), CellRange(2, 1, 3, 2));
  grid->RemoveColumn(0);

  // The data rows now read blank, WX2, WX3, so moving the last to the front puts WX3 in row 1.
  grid->MoveRow(3, 1);
  EXPECT_EQ(grid->Text(1, kCode), QStringLiteral("WX3"));
  grid->MoveColumn(kName, kCode);
  EXPECT_EQ(grid->Text(0, kCode), QStringLiteral("名称"));
  EXPECT_EQ(grid->ColumnType(kAmount), CellType::Number) << "column settings move with the column";

  grid->Split(2, kCode);
  // A cell outside any merged area reports itself as an area of one by one.
  EXPECT_EQ(grid->MergedArea(3, kName), QRect(kName, 3, 1, 1));
  EXPECT_EQ(grid->rowSpan(1, kCode), 1);
}

TEST_F(GridTest, SortingMovesWholeRowsAndKeepsEqualKeysInOrder) {
  // Compared as text, "10" would come before "9", so these values tell a numeric sort from a
  // textual one.
  const QStringList amounts = {"10", "9", "9.5"};
  for (int row = 1; row <= 3; ++row) grid->SetText(row, kAmount, amounts[row - 1]);
  auto column = [this](int c) {
    QStringList texts;
    for (int row = 1; row < grid->RowCount(); ++row) texts << grid->Text(row, c);
    return texts;
  };

  grid->SortRows(kAmount, true);
  EXPECT_EQ(column(kAmount), QStringList({"9", "9.5", "10"})) << "number columns compare as numbers";
  // The codes follow their amounts: 9 belonged to WX2, 9.5 to WX3 and 10 to WX1, so whole rows
  // were moved.
  EXPECT_EQ(column(kCode), QStringList({"WX2", "WX3", "WX1"}));
  grid->SortRows(kAmount, false);
  EXPECT_EQ(column(kAmount), QStringList({"10", "9.5", "9"}));

  // "A" is placed above "a". The two are equal once case is ignored, so a stable sort has to leave
  // them in that order.
  const QStringList names = {"b", "A", "a"};
  for (int row = 1; row <= 3; ++row) grid->SetText(row, kName, names[row - 1]);
  grid->SortRows(kName, true);
  EXPECT_EQ(column(kName), QStringList({"A", "a", "b"})) << "case is ignored and equal keys keep their order";
  // A caller's less-than replaces the built-in comparison. QString's < compares character codes,
  // which gives A, a, b as well.
  grid->SortRows(kName, true, -1, -1, [](const QString& a, const QString& b) { return a < b; });
  EXPECT_EQ(column(kName), QStringList({"A", "a", "b"}));
  grid->SortRows(kCode, false, 2, 3);
  EXPECT_EQ(column(kCode).first(), grid->Text(1, kCode)) << "rows outside the block stay";
  EXPECT_EQ(grid->Text(0, kCode), QStringLiteral("编号"));
}

TEST_F(GridTest, RowKeysTravelWithTheirRowsAndNewRowsHaveNone) {
  for (int row = 1; row <= 3; ++row) grid->SetRowKey(row, QStringLiteral("id%1").arg(row));
  const auto keys = [this] {
    // Starts at row 0, so the first entry of every expected list is the empty key of the title
    // row.
    QStringList list;
    for (int row = 0; row < grid->RowCount(); ++row) list << grid->RowKey(row);
    return list;
  };
  grid->InsertRow(2);
  EXPECT_EQ(keys(), QStringList({"", "id1", "", "id2", "id3"}));
  grid->RemoveRow(1);
  EXPECT_EQ(keys(), QStringList({"", "", "id2", "id3"}));
  grid->MoveRow(3, 1);
  EXPECT_EQ(keys(), QStringList({"", "id3", "", "id2"}));
  // Before the sort the rows hold 3 with id3, 1 with no key and 2 with id2. Ascending order gives
  // no key, id2, id3.
  grid->SetText(1, kAmount, QStringLiteral("3"));
  grid->SetText(2, kAmount, QStringLiteral("1"));
  grid->SetText(3, kAmount, QStringLiteral("2"));
  grid->SortRows(kAmount, true);
  EXPECT_EQ(keys(), QStringList({"", "", "id2", "id3"})) << "sorting carries the keys with the rows";
  EXPECT_EQ(grid->Text(3, kAmount), QStringLiteral("3"));
  // Shrinking to the title and one data row drops id2 and id3. Growing again must bring back blank
  // rows, not the old ones.
  grid->SetRowCount(2);
  grid->SetRowCount(4);
  EXPECT_EQ(keys(), QStringList({"", "", "", ""})) << "rows cut off take their keys with them";
  // Row 9 does not exist: setting its key has no effect and reading it gives an empty string.
  grid->SetRowKey(9, QStringLiteral("x"));
  EXPECT_EQ(grid->RowKey(9), QString());
}

TEST_F(GridTest, CursorSelectionAndKeysAreReported) {
  QList<QList<int>> moves;
  QObject::connect(grid, &Grid::CurrentCellChanged, [&](int row, int column, int old_row, int old_column) {
    moves << QList<int>{row, column, old_row, old_column};
  });
  int selections = 0;
  QObject::connect(grid, &Grid::SelectionChanged, [&] { ++selections; });
  QList<int> keys;
  QObject::connect(grid, &Grid::KeyReleased, [&](int key) { keys << key; });

  grid->SetCurrentCell(2, kName);
  grid->SetCurrentCell(0, kCode);
  EXPECT_EQ(grid->CurrentRow(), 0) << "the cursor may stand on the title row";
  // The first move reports 0, 0 as the old cell, so the cursor starts on the title row's first
  // cell.
  EXPECT_EQ(moves, QList<QList<int>>({{2, kName, 0, 0}, {0, kCode, 2, kName}}));

  // Model rows 0 to 2 are selected directly in the view. The grid must report them as its own rows
  // 1 to 3.
  grid->selectionModel()->select(
      QItemSelection(grid->model()->index(0, kName), grid->model()->index(2, kAmount)),
      QItemSelectionModel::Select);
  EXPECT_EQ(grid->SelectedRange(), CellRange(1, kName, 3, kAmount));
  EXPECT_EQ(grid->SelectedRows(), QList<int>({1, 2, 3}));
  // The number of signals for one selection is left open; what counts is that at least one
  // arrives.
  EXPECT_GT(selections, 0);

  PressKey(grid, Qt::Key_Delete);
  EXPECT_EQ(keys, QList<int>({Qt::Key_Delete}));
}

TEST_F(GridTest, WidthAndHeightZeroHideColumnsAndRows) {
  grid->SetColumnWidth(kDate, 0);
  grid->SetRowHeight(2, 0);
  // The new default reaches the rows without a height of their own, the title row included, but
  // must not bring the hidden row back.
  grid->SetDefaultRowHeight(30);
  EXPECT_TRUE(grid->isColumnHidden(kDate));
  EXPECT_TRUE(grid->isRowHidden(1));
  EXPECT_EQ(grid->rowHeight(0), 30);
  EXPECT_EQ(grid->horizontalHeader()->sizeHint().height(), 30);
  // A width above 0 shows the hidden column again at that width.
  grid->SetColumnWidth(kDate, 90);
  EXPECT_EQ(grid->columnWidth(kDate), 90);
  EXPECT_EQ(grid->ColumnWidth(kDate), 90);
}

// Counts the page objects in the raw file, or returns -1 if it cannot be opened or lacks the PDF
// header. The [^s] keeps the /Pages tree node from being counted as a page. Reading as Latin-1
// maps each byte to one character, so binary streams do no harm to the search.
int PdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  QByteArray pdf = file.readAll();
  if (!pdf.startsWith("%PDF")) return -1;
  return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

TEST_F(GridTest, PrintsEveryRowOnPagesThatRepeatTheTitles) {
  // 201 rows are one title row and 200 data rows.
  grid->SetRowCount(201);
  for (int row = 1; row <= 200; ++row) grid->SetText(row, kName, QStringLiteral("第%1行").arg(row));
  QTemporaryDir folder;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);

  printer.setOutputFileName(folder.filePath(QStringLiteral("portrait.pdf")));
  int portrait = grid->Print(printer);
  // A4 less 10 mm margins holds about 1040 px of 96 per inch: a 22 px title row and 46 rows a page.
  EXPECT_EQ(portrait, 5);
  EXPECT_EQ(PdfPages(printer.outputFileName()), portrait);

  // The layout is read, changed and set again so that paper and margins stay as they were.
  // Landscape pages are lower, hold fewer rows and so need more pages.
  QPageLayout layout = grid->PageLayout();
  layout.setOrientation(QPageLayout::Landscape);
  grid->SetPageLayout(layout);
  printer.setOutputFileName(folder.filePath(QStringLiteral("landscape.pdf")));
  int landscape = grid->Print(printer);
  EXPECT_GT(landscape, portrait);
  EXPECT_EQ(PdfPages(printer.outputFileName()), landscape);
}

TEST_F(GridTest, PreviewAndPageSetupGoThroughTheDialogHost) {
  QTemporaryDir folder;
  QString pdf = folder.filePath(QStringLiteral("preview.pdf"));
  // The answers are laid down before the calls: the preview returns false and writes its pages to
  // the file, the page setup returns true. Four rows fit on one page.
  dialogs.Preview(false, pdf).PageSetup(true);
  EXPECT_FALSE(grid->PrintPreview());
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_TRUE(grid->PageSetup());
}

}  // namespace
}  // namespace vz::ui
