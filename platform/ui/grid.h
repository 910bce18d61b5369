// The advanced grid: the lists, document lines, report tables and print sheets of the windows.
//
// Cells are addressed (row, column) from (0, 0), title rows included: the first TitleRows() rows (1 by
// default) are the title rows, drawn as the column titles, which stay in view; a click on a title cell
// is reported like any other click (windows sort on it). Every cell has its own text, type, alignment,
// colours, read-only state, font, border lines and picture; a column gives its cells a type, decimal
// places and drop-down items. Ranges are QRect(left column, top row, columns, rows).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>

class QPrinter;

namespace vz::ui {

enum class CellType {
  Inherit = 0,  // a cell of this type takes its column's type (title cells: Text)
  Text = 1,
  Number = 2,    // shown with the column's decimal places; compared as numbers
  Check = 3,     // a tick box; its text is "1" when ticked and "0" when not
  DropDown = 4,  // picks one of the column's items
  Date = 5,      // "YYYY-MM-DD"
  Button = 6,    // a push button showing the text; a click raises CellButtonClicked
  Picture = 7,   // shows the picture bytes of the cell
};

inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;
inline constexpr int kFontUnderline = 4;

inline constexpr int kBorderLeft = 1;
inline constexpr int kBorderTop = 2;
inline constexpr int kBorderRight = 4;
inline constexpr int kBorderBottom = 8;
inline constexpr int kBorderAll = kBorderLeft | kBorderTop | kBorderRight | kBorderBottom;

struct GridCell {
  QString text;
  CellType type = CellType::Inherit;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QColor text_color;  // invalid: the grid's text colour
  QColor back_color;  // invalid: the grid's (or the alternate row) colour
  bool read_only = false;
  int font_flags = 0;  // kFont... bits
  int font_size = 0;   // points; 0: the grid's font size
  int borders = 0;     // kBorder... bits, drawn in black
  QByteArray picture;  // JPEG or PNG bytes of a picture cell
};

inline QRect CellRange(int top, int left, int bottom, int right) {
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

class Grid : public QTableView {
  Q_OBJECT

 public:
  explicit Grid(QWidget* parent = nullptr);
  ~Grid() override;

  // --- shape
  int RowCount() const;
  void SetRowCount(int rows);
  int ColumnCount() const;
  void SetColumnCount(int columns);
  int TitleRows() const;
  void SetTitleRows(int rows);
  // row == RowCount() appends. New cells are plain text cells.
  void InsertRow(int row);
  void RemoveRow(int row);
  void MoveRow(int from, int to);
  void InsertColumn(int column, const QString& title = QString());
  void RemoveColumn(int column);
  void MoveColumn(int from, int to);
  // The whole grid as a range.
  QRect All() const { return QRect(0, 0, ColumnCount(), RowCount()); }

  // --- cells (cells outside the grid read empty and ignore writes)
  QString Text(int row, int column) const;
  void SetText(int row, int column, const QString& text);
  bool IsChecked(int row, int column) const;
  void SetChecked(int row, int column, bool checked);
  GridCell Cell(int row, int column) const;
  void SetCell(int row, int column, const GridCell& cell);
  // The type in effect: the cell's own, else its column's.
  CellType TypeAt(int row, int column) const;
  void SetCellType(const QRect& range, CellType type);
  void SetAlignment(const QRect& range, Qt::Alignment alignment);
  void SetTextColor(const QRect& range, const QColor& color);
  void SetBackColor(const QRect& range, const QColor& color);
  void SetReadOnly(const QRect& range, bool read_only);
  bool IsReadOnly(int row, int column) const;
  void SetFontFlags(const QRect& range, int flags);
  void SetFontSize(const QRect& range, int points);
  void AddBorders(const QRect& range, int borders);
  void RemoveBorders(const QRect& range, int borders);
  void SetPicture(int row, int column, const QByteArray& picture);
  // Empties the texts of a range; everything else stays.
  void ClearRange(const QRect& range);
  // Pixel height of the font of a cell.
  int FontHeight(int row, int column) const;

  // --- columns and rows
  // A width of 0 hides the column.
  void SetColumnWidth(int column, int width);
  int ColumnWidth(int column) const;
  void SetColumnType(int column, CellType type);
  CellType ColumnType(int column) const;
  // Decimal places of number cells; -1 shows numbers as written.
  void SetColumnDecimals(int column, int decimals);
  void SetColumnItems(int column, const QStringList& items);
  QStringList ColumnItems(int column) const;
  // The most characters the editor of the column's text and number cells takes, typed or pasted
  // (0: no limit); a cell the program fills is not cut.
  void SetColumnMaxLength(int column, int length);
  int ColumnMaxLength(int column) const;
  void SetDefaultRowHeight(int height);
  int DefaultRowHeight() const;
  // A height of 0 hides the row.
  void SetRowHeight(int row, int height);
  int RowHeight(int row) const;
  // A value of the row's own that no cell shows (the stored record the row stands for): it moves with
  // its row when rows are inserted, removed, moved or sorted; a new row has none.
  void SetRowKey(int row, const QString& key);
  QString RowKey(int row) const;
  // Odd rows take odd, even rows even, where a cell has no colour of its own; invalid colours stop it.
  void SetAlternateColors(const QColor& odd, const QColor& even);

  // --- merged areas: the top-left cell of an area holds its content and shows over the whole area
  void Merge(const QRect& range);
  // Splits the area that holds the cell.
  void Split(int row, int column);
  // The area that holds the cell, or the cell itself.
  QRect MergedArea(int row, int column) const;

  // --- cursor and selection
  int CurrentRow() const;
  int CurrentColumn() const;
  void SetCurrentCell(int row, int column);
  // The bounding range of the selected cells; the cursor cell when nothing is selected.
  QRect SelectedRange() const;
  // The rows that hold a selected cell, top down.
  QList<int> SelectedRows() const;

  // --- sorting: moves whole rows of first..last (default: every data row); a stable sort
  using Less = std::function<bool(const QString&, const QString&)>;
  // Without less: numbers for number columns, else text ignoring letter case.
  void SortRows(int column, bool ascending, int first_row = -1, int last_row = -1, const Less& less = Less());

  // --- editing by the operator, as a double click or typing starts it
  // Opens the editor of a cell (nullptr for read-only, title, tick, button and picture cells).
  QWidget* StartEdit(int row, int column);
  // Takes the open editor's value into the cell and closes it.
  void CommitEdit();

  // --- printing: every page repeats the title rows; a grid wider than the page is scaled to fit
  QPageLayout PageLayout() const;
  void SetPageLayout(const QPageLayout& layout);
  // Whether paper shows the light lines between cells (a printed form shows only its own borders).
  void SetPrintGridLines(bool on);
  // Prints on printer with the grid's page layout; returns the number of pages.
  int Print(QPrinter& printer) const;
  // The print preview (through the dialog host); true when printed.
  bool PrintPreview(QWidget* owner = nullptr);
  // Page set-up for paper, orientation and margins (through the dialog host); true when changed.
  bool PageSetup(QWidget* owner = nullptr);

 signals:
  void CellClicked(int row, int column);
  void CellDoubleClicked(int row, int column);
  void CurrentCellChanged(int row, int column, int previous_row, int previous_column);
  // The operator changed a cell: typed, ticked or picked a value.
  void CellEdited(int row, int column);
  void CellButtonClicked(int row, int column);
  void SelectionChanged();
  void KeyPressed(int key);
  void KeyReleased(int key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  class Model;
  class Delegate;
  class TitleHeader;
  struct Data;

  // View row of a grid row and back; title rows have no view row.
  int ViewRow(int row) const;
  int EffectiveTitleRows() const;
  bool Contains(int row, int column) const;
  template <class F>
  void ForEachCell(const QRect& range, F change);
  void CellsChanged(const QRect& range);
  void AnnounceChangedCells();
  void Rebuild();
  void ApplyRowHeights();
  void ApplySpans();
  void UpdateTitles();
  void ApplyColumnWidths();
  void ShiftMerges(bool rows, int at, int delta);
  int TitleHeight() const;
  int PaintPages(QPrinter& printer) const;

  std::unique_ptr<Data> data_;
  Model* model_;
  TitleHeader* titles_;
};

}  // namespace vz::ui
