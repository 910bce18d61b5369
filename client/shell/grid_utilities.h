// The grid routines every list shares: setting a grid up (by hand or from a layout text's columns),
// inserting rows that take the title row's cell settings, sorting a block of rows by one column with
// the sort mark in its title, moving the current row, and the spreadsheet export. Row 0 is the title
// row. Parallel text lists are kept 1-based: item n (vector index n - 1) belongs to grid row n.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QStringList>

#include "common/row.h"

class QProgressBar;
class QWidget;

namespace vz {

namespace ui {
class Grid;
}
class LayoutTexts;

inline constexpr std::string_view kMoveAtTopText = "到顶了无法移动了！";
inline constexpr std::string_view kMoveAtBottomText = "到底了无法移动了！";

// Rows (the title row counted), one column per title with its width and optional cell type (1..7),
// every cell left-aligned, a row height of at least the title font's height + 8, optional striping;
// with scroll_bar the last column gives up 17 pixels when the rows will not fit.
void SetUpGrid(ui::Grid& grid, int row_height, int row_count, const std::vector<int>& widths,
               const QStringList& titles, const std::vector<int>& cell_types = {}, bool scroll_bar = false,
               bool striped = false);

// Columns from a layout section (entries of width 0 only with all_columns 1) after column 0, then the
// hidden "id" column. A text that does not parse is replaced by the layout of layout_key when both
// that key and `layouts` are given. Answers one descriptor (LM key, SZMC caption) per added column;
// nothing and no change when build is 0.
RowSet SetUpGridFromLayout(std::string_view layout_text, ui::Grid& grid, int build,
                           std::string_view layout_key = {}, int all_columns = 0,
                           std::string_view section = "H", const LayoutTexts* layouts = nullptr);

// A row at position (appended when 0 or less or beyond the last row) with the title row's alignment
// and read-only state; the list gets "-" appended or "--" inserted at the position.
void InsertGridRowAt(ui::Grid& grid, int position = 0, std::vector<std::string>* list = nullptr);
// A row after the given row, else after the current row, else appended, with the title row's
// read-only state (column 0 left alone); answers its number.
int InsertGridRowAfter(ui::Grid& grid, std::vector<std::string>* list = nullptr, int row = 0);

// Sorts rows first_row..last_row (-1: the last) by key_column, kind 2 as numbers and other kinds as
// texts, ascending when order is not 0. Answers 0, or the code of the first bad argument (1 kind,
// 2/3 rows, 4/5 columns, 255 a reversed range) without touching the grid.
int SortGridRows(ui::Grid& grid, int key_column, int kind = 1, int case_sensitive = 0, int order = 1,
                 int first_row = 0, int last_row = -1, int first_column = 0, int last_column = -1);

// Swaps the current row with the one above (step 1) or below (step -1), texts and colours.
void MoveGridRow(ui::Grid& grid, int step, QWidget* owner = nullptr);

// Writes the grid to an .xlsx file the operator chooses; true when written. `note`, when given, follows
// "导出已完成！" in the closing message.
bool ExportGridToExcel(const ui::Grid& grid, QWidget* owner, QProgressBar* progress, int quiet = 0,
                       std::string_view note = {});

// Item index (1-based) of the list, "" outside it.
std::string GetArrayTextItem(int index, const std::vector<std::string>& list);

}  // namespace vz
