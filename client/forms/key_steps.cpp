#include "client/forms/key_steps.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"

namespace vz {

namespace {

bool IsStepKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
  if (others != Qt::NoModifier) return false;
  return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// Reading order: controls whose middles lie within the height of a row's first control share its row
// and go left to right; rows go top to bottom.
void SortInReadingOrder(QWidget& window, std::vector<QWidget*>& stops) {
  const auto top_of = [&window](const QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).y(); };
  const auto left_of = [&window](const QWidget* w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
  std::stable_sort(stops.begin(), stops.end(),
                   [&](const QWidget* a, const QWidget* b) { return top_of(a) < top_of(b); });
  std::vector<QWidget*> ordered;
  for (std::size_t first = 0; first < stops.size();) {
    const int top = top_of(stops[first]);
    const int bottom = top + stops[first]->height();
    std::size_t end = first + 1;
    while (end < stops.size() && top_of(stops[end]) + stops[end]->height() / 2 < bottom) ++end;
    std::vector<QWidget*> row(stops.begin() + std::ptrdiff_t(first), stops.begin() + std::ptrdiff_t(end));
    std::stable_sort(row.begin(), row.end(),
                     [&](const QWidget* a, const QWidget* b) { return left_of(a) < left_of(b); });
    ordered.insert(ordered.end(), row.begin(), row.end());
    first = end;
  }
  stops = std::move(ordered);
}

}  // namespace

KeySteps::KeySteps(QWidget& window, std::vector<QWidget*> areas, std::vector<FieldPanel*> panels,
                   GridSteps grid)
    : QObject(&window), window_(&window), panels_(std::move(panels)), grid_(std::move(grid)) {
  for (QWidget* area : areas) areas_.emplace_back(area);
  for (FieldPanel* panel : panels_) {
    panel->SetStepOut([this, canvas = QPointer<QWidget>(static_cast<QWidget*>(panel->Canvas()))] {
      if (canvas) EnterAfter(canvas);
    });
  }
  // Keys reach the application before any control handles them: a date box never sees the Tab that
  // would step it to its next section, an editable combo box never the Enter that would add an item.
  qApp->installEventFilter(this);
}

KeySteps::~KeySteps() {
  qApp->removeEventFilter(this);
}

bool KeySteps::IsStop(QWidget* widget) const {
  if (!widget->isVisibleTo(window_) || !widget->isEnabled()) return false;
  for (FieldPanel* panel : panels_) {
    QWidget* canvas = static_cast<QWidget*>(panel->Canvas());
    if (widget == canvas) return panel->NextEditableField(1) > 0;
    if (canvas && canvas->isAncestorOf(widget)) return false;
  }
  if (grid_.grid && widget == static_cast<QWidget*>(grid_.grid)) return true;
  if (grid_.grid && static_cast<QWidget*>(grid_.grid)->isAncestorOf(widget)) return false;
  if (qobject_cast<QComboBox*>(widget)) return true;
  if (auto* date = qobject_cast<QDateTimeEdit*>(widget)) return !date->isReadOnly();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    QWidget* parent = edit->parentWidget();
    const bool inner = qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent);
    return !inner && !edit->isReadOnly();
  }
  return false;
}

std::vector<QWidget*> KeySteps::Stops() const {
  std::vector<QWidget*> stops;
  if (!window_) return stops;
  const auto consider = [&](QWidget* widget) {
    if (std::find(stops.begin(), stops.end(), widget) == stops.end() && IsStop(widget))
      stops.push_back(widget);
  };
  for (FieldPanel* panel : panels_) {
    if (QWidget* canvas = panel->Canvas()) consider(canvas);
  }
  for (const QPointer<QWidget>& area : areas_) {
    if (!area || !area->isVisibleTo(window_)) continue;
    consider(area);
    for (QWidget* child : area->findChildren<QWidget*>()) consider(child);
  }
  SortInReadingOrder(*window_, stops);
  return stops;
}

int KeySteps::StopIndexOf(const std::vector<QWidget*>& stops, const QWidget* widget) const {
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (stops[i] == widget || stops[i]->isAncestorOf(widget)) return static_cast<int>(i);
  }
  return -1;
}

void KeySteps::EnterAfter(const QWidget* widget) {
  const std::vector<QWidget*> stops = Stops();
  if (stops.empty()) return;
  const int index = StopIndexOf(stops, widget);
  EnterStop(stops[std::size_t(index + 1) % stops.size()]);
}

void KeySteps::EnterStop(QWidget* stop) {
  if (!stop) return;
  for (FieldPanel* panel : panels_) {
    if (stop == static_cast<QWidget*>(panel->Canvas())) {
      panel->StepIntoFirstField();
      return;
    }
  }
  if (grid_.grid && stop == static_cast<QWidget*>(grid_.grid)) {
    EnterGrid();
    return;
  }
  stop->setFocus(Qt::TabFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(stop)) edit->selectAll();
  auto* combo = qobject_cast<QComboBox*>(stop);
  // A list to choose from drops down; an editable combo box is typed into, its list a key away.
  if (combo && !combo->isEditable() && combo->count() > 0) combo->showPopup();
}

bool KeySteps::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    // The first stop takes the keyboard once the window is up, unless a stop already holds it.
    QTimer::singleShot(0, this, [this] {
      if (!window_ || !window_->isVisible()) return;
      const std::vector<QWidget*> stops = Stops();
      if (!stops.empty() && StopIndexOf(stops, window_->focusWidget()) < 0) EnterStop(stops.front());
    });
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !window_ || widget != QApplication::focusWidget() || widget->window() != window_)
    return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (!IsStepKey(key)) return false;

  for (FieldPanel* panel : panels_) {
    if (widget != static_cast<QWidget*>(panel->EditBox())) continue;
    // The window's own Enter step runs the field's lookup and moves on; Tab takes that same way.
    if (key.key() != Qt::Key_Tab) return false;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &enter);
    return true;
  }
  if (grid_.grid && (widget == static_cast<QWidget*>(grid_.grid) ||
                     static_cast<QWidget*>(grid_.grid)->isAncestorOf(widget))) {
    StepInGrid();
    return true;
  }
  const std::vector<QWidget*> stops = Stops();
  if (StopIndexOf(stops, widget) < 0) return false;
  EnterAfter(widget);
  return true;
}

void KeySteps::TakeKeyboardBack() {
  // A picker the lookup opened has closed: the window takes the keyboard again before the step goes on
  // (a display without a window manager gives it back to no window).
  if (window_ && !window_->isActiveWindow()) window_->activateWindow();
}

// ---- the lines grid

bool KeySteps::IsEmptyLine(int row) const {
  const ui::Grid& grid = *grid_.grid;
  if (grid_.id_column >= 0) return grid.Text(row, grid_.id_column).trimmed().isEmpty();
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    if (!grid.Text(row, column).trimmed().isEmpty()) return false;
  }
  return true;
}

bool KeySteps::IsEditableCell(int row, int column) const {
  const ui::Grid& grid = *grid_.grid;
  return !grid.IsReadOnly(row, column) && grid.ColumnWidth(column) > 0;
}

void KeySteps::EnterGrid() {
  ui::Grid& grid = *grid_.grid;
  grid.setFocus(Qt::TabFocusReason);
  const int titles = grid.TitleRows();
  if (grid.RowCount() <= titles) {
    EnterAfter(&grid);
    return;
  }
  // New lines are typed into the first empty one; a grid without one starts at its first line.
  int row = titles;
  for (int r = titles; r < grid.RowCount(); ++r) {
    if (IsEmptyLine(r)) {
      row = r;
      break;
    }
  }
  ArriveAtLine(row);
}

void KeySteps::ArriveAtLine(int row) {
  ui::Grid& grid = *grid_.grid;
  int column = grid_.lookup_column;
  if (column < 0) {
    for (int c = 0; c < grid.ColumnCount() && column < 0; ++c)
      if (IsEditableCell(row, c)) column = c;
  }
  if (column < 0) {
    EnterAfter(&grid);
    return;
  }
  grid.SetCurrentCell(row, column);
  grid.setFocus(Qt::TabFocusReason);
  // A lookup cell that takes no typing offers its picker as soon as the keys arrive on an empty line;
  // closing the picker with nothing chosen ends the lines.
  if (column == grid_.lookup_column && grid.IsReadOnly(row, column) && IsEmptyLine(row) && grid_.lookup) {
    grid_.lookup(row, QString());
    TakeKeyboardBack();
    if (IsEmptyLine(row)) {
      EnterAfter(&grid);
    } else {
      StepToCellAfter(row, column);
    }
  }
}

void KeySteps::StepInGrid() {
  ui::Grid& grid = *grid_.grid;
  const int row = grid.CurrentRow();
  const int column = grid.CurrentColumn();
  if (row < grid.TitleRows() || column < 0) {
    EnterGrid();
    return;
  }
  // What is typed goes into the cell first: the window hears of the edit as after any other.
  if (grid.indexWidget(grid.currentIndex())) grid.CommitEdit();
  grid.setFocus();
  if (column == grid_.lookup_column && IsEmptyLine(row)) {
    const QString typed = grid.Text(row, column).trimmed();
    if (typed.isEmpty()) {
      // Enter on an empty line with nothing typed: the lines are done.
      EnterAfter(&grid);
      return;
    }
    if (grid_.lookup) {
      grid_.lookup(row, typed);
      TakeKeyboardBack();
    }
    if (IsEmptyLine(row)) {
      grid.SetCurrentCell(row, column);
      return;
    }
  }
  StepToCellAfter(row, column);
}

void KeySteps::StepToCellAfter(int row, int column) {
  ui::Grid& grid = *grid_.grid;
  for (int c = column + 1; c < grid.ColumnCount(); ++c) {
    if (IsEditableCell(row, c)) {
      grid.SetCurrentCell(row, c);
      grid.setFocus();
      return;
    }
  }
  if (row + 1 >= grid.RowCount() && !IsEmptyLine(row) && grid_.add_line) grid_.add_line();
  if (row + 1 < grid.RowCount()) {
    ArriveAtLine(row + 1);
  } else {
    EnterAfter(&grid);
  }
}

}  // namespace vz
