// KeySteps: Enter and Tab take an operator through a document window by keys alone, Shift+Tab back the
// same way. They step through the window's editable controls in reading order (top to bottom, then left
// to right), through a field panel's fields one by one, into the lines grids and out of them to the
// footer. A combo box stepped into drops its list down (Up, Down and Enter pick), a date box is left by
// one key instead of being stepped through section by section, and a line's lookup cell finds the
// line's record from the typed code. A multi-line text takes Enter as a new line; Tab leaves it. Ctrl+S
// saves as the window's 保存 does.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QString;
class QTabWidget;
class QWidget;

namespace vz {

class FieldPanel;

namespace ui {
class Grid;
}

// The lines grid of a document as the keys step through it. Rows are grid rows (row 0 the titles).
struct GridSteps {
  ui::Grid* grid = nullptr;
  int lookup_column = -1;  // the column whose text finds the line's record (the part's code); -1: none
  int id_column = -1;      // the column that holds the line's record once found; empty on an empty line
  // Finds the record of a line for the text in its lookup cell ("" when none was typed), e.g. by
  // opening a picker; runs after the typed text is stored in the cell. A read-only lookup cell runs it
  // when the keys arrive on an empty line.
  std::function<void(int row, const QString& typed)> lookup;
  // Appends an empty line at the end, for the step on from the last cell of a filled last line.
  std::function<void()> add_line;
  // For a grid whose lines are chosen in a list that stays open beside it, not typed into an empty
  // line: where the keys would arrive at an empty line (a grid without lines, the step on from the last
  // filled one), this opens the list and hands it the keyboard, or answers false when it offers none
  // (the keys then go on). The list hands the keys back through `KeySteps::BackFromChooser`.
  std::function<bool()> choose;
  // The columns the keys stop at, such as a count typed line by line; empty: every editable cell.
  std::vector<int> columns;
};

class KeySteps : public QObject {
 public:
  // Lives with the window. `areas` are the window's parts stepped through (head, grid, footer): their
  // editable line edits, combo boxes and date boxes are stops, and so are the canvases of `panels`
  // (wherever they lie) and the grid, whose fields and cells the keys then step through in turn. The window's
  // first stop takes the keyboard when the window is shown.
  KeySteps(QWidget& window, std::vector<QWidget*> areas, std::vector<FieldPanel*> panels,
           GridSteps grid = {});
  // The same with several lines grids.
  KeySteps(QWidget& window, std::vector<QWidget*> areas, std::vector<FieldPanel*> panels,
           std::vector<GridSteps> grids);
  ~KeySteps() override;

  // The stops as they are now, in reading order: hidden, disabled and read-only controls are passed
  // over, and so is a panel without an editable field.
  std::vector<QWidget*> Stops() const;
  // Puts the keyboard on a stop, as a step arriving there does (`direction` -1: a step backwards, which
  // enters a panel at its last field and a grid at its last filled line's last cell).
  void EnterStop(QWidget* stop, int direction = 1);
  // The pages of the tab widget are stepped through one after another, each in reading order, as if
  // laid out one below the other: the stops of a page not in front count, and a step arriving at one
  // brings its page to the front.
  void StepThroughPages(QTabWidget* tabs);
  // Where the keys start when the window is shown: the routine puts them on a stop of its choice and
  // answers true, else (or when it answers false) the first stop takes them.
  void FirstStop(std::function<bool()> enter) { first_stop_ = std::move(enter); }
  // Runs once the keys have arrived at the control by a step (not when it takes the keyboard otherwise),
  // e.g. to offer a picker for a list with nothing to choose.
  void OnArrival(QWidget* stop, std::function<void()> arrived);
  // The keys come back from a grid's chooser (GridSteps::choose): to the first editable cell of the line
  // it added (`row`), else to the chooser again; with no line added (`row` -1), on past the grid
  // (`direction` 1) or back into its last line (-1).
  void BackFromChooser(ui::Grid& grid, int row, int direction);
  // Puts the keyboard on a control that is no stop (a chooser's search box or list), where the window
  // hands it back when it is given the keyboard again, and takes the window's activation back for it
  // (a busy indicator may have taken it, and a display without a window manager gives it back to none).
  void KeysTo(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsStop(QWidget* widget) const;
  // Shown in the window, or on a page of a tab widget stepped through page by page.
  bool IsShown(const QWidget* widget) const;
  // The stepped tab widget and its page that hold the widget; nulls when none.
  std::pair<QTabWidget*, int> PageOf(const QWidget* widget) const;
  void SortStops(std::vector<QWidget*>& stops) const;
  // The stop that is the widget or holds it; -1 when none.
  int StopIndexOf(const std::vector<QWidget*>& stops, const QWidget* widget) const;
  // The keyboard on to the stop after (direction 1) or before (-1) the one that is or holds the widget.
  void EnterNext(const QWidget* widget, int direction);
  void EnterAfter(const QWidget* widget) { EnterNext(widget, 1); }
  void TakeKeyboardBack();
  // The keyboard on the panel's active field: its edit box, or the panel itself when the edit box takes
  // no typing there.
  static void KeysToPanel(FieldPanel& panel);
  // The panel whose field had the keyboard last, while that field is still active; nullptr when none.
  FieldPanel* PanelHoldingKeys() const;
  // The grid that is or holds the widget; nullptr when none.
  const GridSteps* GridOf(const QWidget* widget) const;
  void StepInGrid(const GridSteps& lines, int direction);
  void EnterGrid(const GridSteps& lines, int direction);
  void ArriveAtLine(const GridSteps& lines, int row, int direction);
  // The next editable cell after the column in the row, else the next line, else out of the grid.
  void StepToCellAfter(const GridSteps& lines, int row, int column);
  // The editable cell before the column in the row, else the previous line's last, else out of the grid.
  void StepToCellBefore(const GridSteps& lines, int row, int column);
  bool IsEmptyLine(const GridSteps& lines, int row) const;
  bool IsEditableCell(const GridSteps& lines, int row, int column) const;

  QPointer<QWidget> window_;
  std::vector<QPointer<QWidget>> areas_;
  std::vector<FieldPanel*> panels_;
  std::vector<GridSteps> grids_;
  std::vector<QPointer<QTabWidget>> paged_;
  std::function<bool()> first_stop_;
  QPointer<QWidget> last_focus_;
  std::vector<std::pair<QPointer<QWidget>, std::function<void()>>>
      arrivals_;  // the control of the window that last took the keyboard
};

}  // namespace vz
