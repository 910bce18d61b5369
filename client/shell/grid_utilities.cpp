/*
 * Builds, fills and rearranges grids whose row 0 holds the titles. Sorting is the longest path:
 * each row's key text becomes a SortKey, binary insertion orders indexes into the key list, and
 * only then are the cells of the block copied out and written back in that order. Sorting and row
 * moves share CopyOf and Put, so both carry just text and colours along with a row. The insert
 * routines copy settings from the title row, so that row must be set up before rows are inserted.
 */
#include "client/shell/grid_utilities.h"

#include <QApplication>
#include <QColor>

#include <algorithm>
#include <cctype>

#include "client/sheets/spreadsheet_transfer.h"
#include "client/documents/layout_text.h"
#include "common/json_object.h"
#include "common/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_strings.h"

namespace vz {

namespace {

// A sort key: its GBK bytes for texts (letters lowered unless case counts), its value for numbers.
struct SortKey {
  std::string bytes;
  std::string exact;  // the GBK bytes as written, for the equality test of texts
  double number = 0;
  // The grid row the key was read from; the sort fetches that row's cells by it once the order is
  // known.
  int row = 0;
};

// Holds the kind and the case rule for one whole sort. In number mode the byte strings of a key
// stay empty, and in text mode its number stays 0, so keys must be compared by an order of the
// same kind that made them.
class KeyOrder {
 public:
  KeyOrder(bool numbers, bool case_sensitive) : numbers_(numbers), case_sensitive_(case_sensitive) {}

  SortKey Make(const QString& text, int row) const {
    SortKey key;
    key.row = row;
    const std::string utf8 = text.toStdString();
    if (numbers_) {
      key.number = LeadingNumber(utf8);
      return key;
    }
    key.exact = Utf8ToGbk(utf8);
    std::string folded = utf8;
    // Lowering happens on the UTF-8 text, before the GBK conversion. Every byte of a multi-byte
    // UTF-8 character is 0x80 or above, whereas the second byte of a GBK character can fall in the
    // range of A to Z and would be damaged.
    if (!case_sensitive_) {
      std::transform(folded.begin(), folded.end(), folded.begin(),
                     [](unsigned char c) { return static_cast<char>(c < 0x80 ? std::tolower(c) : c); });
    }
    key.bytes = Utf8ToGbk(folded);
    return key;
  }
  // Texts count as equal only when written alike, even when case is ignored: "A" and "a" are not
  // Equal, yet neither is Below the other.
  bool Equal(const SortKey& a, const SortKey& b) const {
    return numbers_ ? NumbersEqual(a.number, b.number) : a.exact == b.exact;
  }
  bool Below(const SortKey& a, const SortKey& b) const {
    return numbers_ ? a.number < b.number - kNumberTolerance : a.bytes < b.bytes;
  }
  // "Below or equal" of the search step: texts by the case rule, numbers more than 1e-7 below.
  bool StepDown(const SortKey& a, const SortKey& b) const {
    return numbers_ ? a.number < b.number - kNumberTolerance : a.bytes <= b.bytes;
  }

 private:
  bool numbers_;
  bool case_sensitive_;
};

// The 1-based position before which the key goes into the sorted list (binary insertion). The list
// holds positions in keys, so that an insertion moves small numbers rather than keys.
std::size_t InsertPosition(const std::vector<SortKey>& keys, const std::vector<std::size_t>& sorted,
                           const SortKey& key, const KeyOrder& order) {
  const std::size_t count = sorted.size();
  if (count == 0) return 1;
  // The two ends are settled first, so the search below starts with a key that is not below item 1
  // and is below the last item. A key equal to the last one goes after it, so rows already in
  // order are simply appended.
  if (order.Below(key, keys[sorted.front()])) return 1;
  if (!order.Below(key, keys[sorted.back()])) return count + 1;
  std::size_t low = 1;
  std::size_t high = count;
  // The key belongs somewhere after item low and before item high, and the loop ends when the two
  // are neighbours. Inserting 4 into 1, 3, 5, 7: mid 2 (3) sets low to 2, mid 3 (5) sets high to
  // 3, and the answer is position 3.
  while (low + 1 < high) {
    const std::size_t mid = (low + high) / 2;
    const SortKey& item = keys[sorted[mid - 1]];
    // The key goes right after the equal item that was hit, which need not be the last of several
    // equal ones.
    if (order.Equal(key, item)) {
      low = mid;
      break;
    }
    // A text that differs from the item only in ignored case lands here through <=, and so goes
    // before the item rather than after it.
    if (order.StepDown(key, item)) {
      high = mid;
    } else {
      low = mid;
    }
  }
  return low + 1;
}

struct CellCopy {
  QString text;
  QColor text_color;
  QColor back_color;
};

CellCopy CopyOf(const ui::Grid& grid, int row, int column) {
  const ui::GridCell cell = grid.Cell(row, column);
  return {cell.text, cell.text_color, cell.back_color};
}

// Text and colours in one write; the cell keeps everything else it has.
void Put(ui::Grid& grid, int row, int column, const CellCopy& copy) {
  ui::GridCell cell = grid.Cell(row, column);
  cell.text = copy.text;
  cell.text_color = copy.text_color;
  cell.back_color = copy.back_color;
  grid.SetCell(row, column, cell);
}

// Old marks are stripped from every title before the new one is added, so sorting the same column
// again turns "名称▽" into "名称△" instead of piling up marks.
void MarkSortedTitle(ui::Grid& grid, int key_column, int order) {
  static const QString up = QStringLiteral("△");
  static const QString down = QStringLiteral("▽");
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    QString title = grid.Text(0, column);
    if (title.contains(up)) {
      title.remove(up);
    } else if (title.contains(down)) {
      title.remove(down);
    } else {
      continue;
    }
    grid.SetText(0, column, title);
  }
  grid.SetText(0, key_column, grid.Text(0, key_column) + (order == 1 ? up : down));
}

}  // namespace

void SetUpGrid(ui::Grid& grid, int row_height, int row_count, const std::vector<int>& widths,
               const QStringList& titles, const std::vector<int>& cell_types, bool scroll_bar, bool striped) {
  grid.SetRowCount(row_count);
  grid.SetColumnCount(static_cast<int>(titles.size()));
  grid.SetAlignment(grid.All(), Qt::AlignLeft | Qt::AlignVCenter);
  const int font_height = grid.FontHeight(0, 0);
  // With a font height of 15, a requested 21 becomes 23, while 22 is kept.
  const int height = row_height <= font_height + 6 ? font_height + 8 : row_height;
  grid.SetDefaultRowHeight(height);
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int column = static_cast<int>(i);
    grid.SetColumnWidth(column, widths[i]);
    if (i < static_cast<std::size_t>(titles.size())) grid.SetText(0, column, titles[column]);
    // A type outside 1..7 is not cast to the enum; the column then keeps the type it has.
    if (i < cell_types.size() && cell_types[i] >= 1 && cell_types[i] <= 7) {
      grid.SetColumnType(column, static_cast<ui::CellType>(cell_types[i]));
    }
  }
  if (striped) grid.SetAlternateColors(QColor(255, 255, 255), QColor(231, 239, 231));
  // Two rows of 22 pixels need 22 + 22 + 4 = 48. The loop above has just set the widths given, so
  // repeating the same set-up does not narrow the last column a second time.
  if (scroll_bar && grid.ColumnCount() > 0 &&
      row_height + (grid.RowCount() - 1) * height + 4 - grid.height() > kNumberTolerance) {
    const int last = grid.ColumnCount() - 1;
    grid.SetColumnWidth(last, std::max(0, grid.ColumnWidth(last) - 17));
  }
}

RowSet SetUpGridFromLayout(std::string_view layout_text, ui::Grid& grid, int build,
                           std::string_view layout_key, int all_columns, std::string_view section,
                           const LayoutTexts* layouts) {
  const std::string name = section.empty() ? std::string("H") : std::string(section);
  JsonObject layout;
  // The stored layout is looked up only after the given text has failed to parse. If that yields
  // no columns either, the grid still gets its id column.
  if (!ParseLayoutText(layout_text, layout) && !layout_key.empty() && layouts) {
    ParseLayoutText(layouts->GetLayoutText(layout_key), layout);
  }
  RowSet columns;
  if (build == 0) return columns;
  if (grid.RowCount() < 1) grid.SetRowCount(1);  // the captions need the title row
  // Drops the columns of an earlier build. Column 0 survives, so descriptor n in the answer
  // describes grid column n.
  grid.SetColumnCount(1);
  for (const std::string& key : layout.GetMemberNames(LayoutPath({name}))) {
    const double width = LeadingNumber(layout.GetValue(LayoutPath({name, key, "w"})));
    // Negative widths are skipped like zero; with all_columns 1 such entries become columns too.
    if (!(width > kNumberTolerance) && all_columns != 1) continue;
    const std::string caption = layout.GetValue(LayoutPath({name, key, "c"}));
    const int column = grid.ColumnCount();
    grid.InsertColumn(column);
    grid.SetText(0, column, Q(caption));
    grid.SetColumnWidth(column, static_cast<int>(width));
    grid.SetAlignment(QRect(column, 0, 1, 1), Qt::AlignLeft | Qt::AlignVCenter);
    Row descriptor;
    descriptor.Set("SZMC", caption);
    descriptor.Set("LM", key);
    columns.Append(descriptor);
  }
  const int id_column = grid.ColumnCount();
  grid.InsertColumn(id_column);
  grid.SetText(0, id_column, QStringLiteral("id"));
  grid.SetColumnWidth(id_column, 0);
  Row id;
  id.Set("SZMC", "ID");
  id.Set("LM", "ID");
  columns.Append(id);
  return columns;
}

void InsertGridRowAt(ui::Grid& grid, int position, std::vector<std::string>* list) {
  // Position equal to the last row still inserts before that row; only larger values append.
  if (position <= 0 || position > grid.RowCount() - 1) position = grid.RowCount();
  grid.InsertRow(position);
  if (list) {
    // The row number decides: with three data rows and three items, an appended row is number 4,
    // so the list grows at its end; position 2 would instead put the new item at index 1.
    if (static_cast<int>(list->size()) < position) {
      list->push_back("-");
    } else {
      list->insert(list->begin() + (position - 1), "--");
    }
  }
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    const QRect cell(column, position, 1, 1);
    grid.SetAlignment(cell, grid.Cell(0, column).alignment);
    grid.SetReadOnly(cell, grid.IsReadOnly(0, column));
  }
}

int InsertGridRowAfter(ui::Grid& grid, std::vector<std::string>* list, int row) {
  int position = grid.RowCount();
  if (row > 0) {
    position = row + 1;
  } else if (grid.CurrentRow() > 0) {
    position = grid.CurrentRow() + 1;
  }
  // A row number past the end turns into an append.
  position = std::min(position, grid.RowCount());
  grid.InsertRow(position);
  // A list of exactly position - 1 items gets the new one at its end. A shorter list is left as it
  // is, since the item could not land at its row's number.
  if (list && position > 0 && static_cast<int>(list->size()) >= position - 1) {
    list->insert(list->begin() + (position - 1), "");
  }
  for (int column = 1; column < grid.ColumnCount(); ++column) {
    grid.SetReadOnly(QRect(column, position, 1, 1), grid.IsReadOnly(0, column));
  }
  return position;
}

int SortGridRows(ui::Grid& grid, int key_column, int kind, int case_sensitive, int order, int first_row,
                 int last_row, int first_column, int last_column) {
  const int rows = grid.RowCount();
  const int columns = grid.ColumnCount();
  // The -1 defaults are resolved before the checks, so the checks see real row and column numbers.
  if (last_row == -1) last_row = rows - 1;
  if (last_column == -1) last_column = columns - 1;
  if (kind < 1 || kind > 7) return 1;
  if (first_row < 0 || first_row >= rows) return 2;
  if (last_row < 0 || last_row >= rows) return 3;
  if (last_row < first_row) return 255;
  if (first_column < 0 || first_column >= columns) return 4;
  if (last_column < 0 || last_column >= columns) return 5;
  if (last_column < first_column) return 255;
  if (key_column < 0 || key_column >= columns) return 4;

  // Set after the last early return, because each override must be paired with the restore at the
  // end.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const KeyOrder key_order(kind == 2, case_sensitive == 1);
  std::vector<SortKey> keys;
  std::vector<std::size_t> sorted;
  keys.reserve(static_cast<std::size_t>(last_row - first_row + 1));
  sorted.reserve(keys.capacity());
  for (int row = first_row; row <= last_row; ++row) {
    keys.push_back(key_order.Make(grid.Text(row, key_column), row));
    // The new key is already in keys but not yet in sorted, so it is compared only with the rows
    // before it.
    const std::size_t at = InsertPosition(keys, sorted, keys.back(), key_order);
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at - 1), keys.size() - 1);
  }
  // Reversing the finished list also reverses the rows whose keys are equal.
  if (order == 0) std::reverse(sorted.begin(), sorted.end());

  // All cells are copied before the first write, since writing a row in place would destroy one
  // still to be moved. Columns outside first_column..last_column keep their cells where they are.
  std::vector<std::vector<CellCopy>> block;
  block.reserve(sorted.size());
  for (const std::size_t key : sorted) {
    std::vector<CellCopy> cells;
    cells.reserve(static_cast<std::size_t>(last_column - first_column + 1));
    for (int column = first_column; column <= last_column; ++column)
      cells.push_back(CopyOf(grid, keys[key].row, column));
    block.push_back(std::move(cells));
  }
  grid.ClearRange(ui::CellRange(first_row, first_column, last_row, last_column));
  for (std::size_t i = 0; i < block.size(); ++i) {
    for (int column = first_column; column <= last_column; ++column) {
      Put(grid, first_row + static_cast<int>(i), column,
          block[i][static_cast<std::size_t>(column - first_column)]);
    }
  }
  MarkSortedTitle(grid, key_column, order);
  QApplication::restoreOverrideCursor();
  return 0;
}

void MoveGridRow(ui::Grid& grid, int step, QWidget* owner) {
  const int current = grid.CurrentRow();
  // Step counts upwards: from row 3, step 1 gives row 2 and step -1 gives row 4.
  const int target = current - step;
  if (target == 0) {
    ui::MessageBox(Q(kMoveAtTopText), ui::kButtonsOk, QString(), owner);
    return;
  }
  if (target == grid.RowCount()) {
    ui::MessageBox(Q(kMoveAtBottomText), ui::kButtonsOk, QString(), owner);
    return;
  }
  // No current data row, or a step that leaves the grid: nothing to swap.
  if (current < 1 || target < 1 || target > grid.RowCount()) return;
  // Both cells are read before either is written, so neither text is lost.
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    const CellCopy mine = CopyOf(grid, current, column);
    const CellCopy theirs = CopyOf(grid, target, column);
    Put(grid, current, column, theirs);
    Put(grid, target, column, mine);
  }
  // The selection follows the moved row, so repeated calls carry the same row further.
  grid.SetCurrentCell(target, grid.CurrentColumn());
}

bool ExportGridToExcel(const ui::Grid& grid, QWidget* owner, QProgressBar* progress, int quiet,
                       std::string_view note) {
  SpreadsheetTransfer transfer;
  return transfer.ExportGrid(grid, owner, progress, quiet, note);
}

std::string GetArrayTextItem(int index, const std::vector<std::string>& list) {
  // The range check comes before the cast, so 0 and negative indexes never reach the vector.
  if (index < 1 || index > static_cast<int>(list.size())) return "";
  return list[static_cast<std::size_t>(index - 1)];
}

}  // namespace vz
