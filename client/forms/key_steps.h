// KeySteps: Enter and Tab take an operator through a document window by keys alone. They step through
// the window's editable controls in reading order (top to bottom, then left to right), through a field
// panel's fields one by one, into the lines grid and out of it to the footer. A combo box stepped into
// drops its list down (Up, Down and Enter pick), a date box is left by one key instead of being stepped
// through section by section, and a line's lookup cell finds the line's record from the typed code.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QString;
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
};

class KeySteps : public QObject {
 public:
  // Lives with the window. `areas` are the window's parts stepped through (head, grid, footer): their
  // editable line edits, combo boxes and date boxes are stops, and so are the canvases of `panels`
  // (wherever they lie) and the grid, whose fields and cells the keys then step through in turn. The window's
  // first stop takes the keyboard when the window is shown.
  KeySteps(QWidget& window, std::vector<QWidget*> areas, std::vector<FieldPanel*> panels,
           GridSteps grid = {});
  ~KeySteps() override;

  // The stops as they are now, in reading order: hidden, disabled and read-only controls are passed
  // over, and so is a panel without an editable field.
  std::vector<QWidget*> Stops() const;
  // Puts the keyboard on a stop, as a step arriving there does.
  void EnterStop(QWidget* stop);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsStop(QWidget* widget) const;
  // The stop that is the widget or holds it; -1 when none.
  int StopIndexOf(const std::vector<QWidget*>& stops, const QWidget* widget) const;
  // The keyboard on to the stop after the one that is or holds the widget.
  void EnterAfter(const QWidget* widget);
  void TakeKeyboardBack();
  void StepInGrid();
  void EnterGrid();
  void ArriveAtLine(int row);
  // The next editable cell after the column in the row, else the next line, else out of the grid.
  void StepToCellAfter(int row, int column);
  bool IsEmptyLine(int row) const;
  bool IsEditableCell(int row, int column) const;

  QPointer<QWidget> window_;
  std::vector<QPointer<QWidget>> areas_;
  std::vector<FieldPanel*> panels_;
  GridSteps grid_;
};

}  // namespace vz
