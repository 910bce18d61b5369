#include "client/forms/key_steps.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <utility>

#include "client/forms/drop_down_hand_over.h"
#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/grid.h"
#include "platform/ui/window.h"

namespace vz {

namespace {

// The step a key takes: 1 on (Enter, Tab), -1 back (Shift+Tab), 0 none.
int StepOf(const QKeyEvent& key) {
  const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_Backtab && (others & ~Qt::ShiftModifier) == Qt::NoModifier) return -1;
  if (others != Qt::NoModifier) return 0;
  return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ? 1 : 0;
}

bool IsSaveKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_S && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The window's save as its operator sees it: the toolbar button of the save command, else the button or
// toolbar entry captioned 保存; shown and enabled. Clicked, it saves as the mouse does. False when the
// window offers no save now.
bool ClickSave(QWidget& window) {
  const QString caption = QStringLiteral("保存");
  const auto usable = [&window](const QWidget* w) { return w->isVisibleTo(&window) && w->isEnabled(); };
  const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
  for (bool by_tag : {true, false}) {
    for (QAbstractButton* button : buttons) {
      if (!usable(button)) continue;
      if (by_tag ? ui::Tag(button) == QStringLiteral("save") : button->text() == caption) {
        button->click();
        return true;
      }
    }
  }
  for (QToolBar* bar : window.findChildren<QToolBar*>()) {
    if (!usable(bar)) continue;
    for (QAction* action : bar->actions()) {
      if (action->text() == caption && action->isVisible() && action->isEnabled()) {
        action->trigger();
        return true;
      }
    }
  }
  return false;
}

bool IsMultiLine(const QWidget* widget) {
  return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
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
    : KeySteps(window, std::move(areas), std::move(panels),
               grid.grid ? std::vector<GridSteps>{std::move(grid)} : std::vector<GridSteps>{}) {}

KeySteps::KeySteps(QWidget& window, std::vector<QWidget*> areas, std::vector<FieldPanel*> panels,
                   std::vector<GridSteps> grids)
    : QObject(&window), window_(&window), panels_(std::move(panels)), grids_(std::move(grids)) {
  for (QWidget* area : areas) areas_.emplace_back(area);
  for (FieldPanel* panel : panels_) {
    const QPointer<QWidget> canvas(static_cast<QWidget*>(panel->Canvas()));
    panel->SetStepOut([this, canvas] {
      if (canvas) EnterNext(canvas, 1);
    });
    panel->SetStepBack([this, canvas] {
      if (canvas) EnterNext(canvas, -1);
    });
  }
  // Keys reach the application before any control handles them: a date box never sees the Tab that
  // would step it to its next section, an editable combo box never the Enter that would add an item.
  qApp->installEventFilter(this);
}

KeySteps::~KeySteps() {
  qApp->removeEventFilter(this);
}

void KeySteps::StepThroughPages(QTabWidget* tabs) {
  paged_.emplace_back(tabs);
}

void KeySteps::OnArrival(QWidget* stop, std::function<void()> arrived) {
  arrivals_.emplace_back(stop, std::move(arrived));
}

std::pair<QTabWidget*, int> KeySteps::PageOf(const QWidget* widget) const {
  for (const QPointer<QTabWidget>& tabs : paged_) {
    if (!tabs) continue;
    for (int page = 0; page < tabs->count(); ++page) {
      const QWidget* holder = tabs->widget(page);
      if (holder && (holder == widget || holder->isAncestorOf(widget))) return {tabs.data(), page};
    }
  }
  return {nullptr, -1};
}

bool KeySteps::IsShown(const QWidget* widget) const {
  if (widget->isVisibleTo(window_)) return true;
  const auto [tabs, page] = PageOf(widget);
  if (!tabs || !tabs->isVisibleTo(window_) || !tabs->isTabEnabled(page)) return false;
  const QWidget* holder = tabs->widget(page);
  return holder == widget || widget->isVisibleTo(holder);
}

bool KeySteps::IsStop(QWidget* widget) const {
  if (!IsShown(widget) || !widget->isEnabled()) return false;
  for (FieldPanel* panel : panels_) {
    QWidget* canvas = static_cast<QWidget*>(panel->Canvas());
    if (widget == canvas) return panel->NextEditableField(1) > 0;
    if (canvas && canvas->isAncestorOf(widget)) return false;
  }
  for (const GridSteps& lines : grids_) {
    if (widget == static_cast<QWidget*>(lines.grid)) return true;
    if (static_cast<QWidget*>(lines.grid)->isAncestorOf(widget)) return false;
  }
  if (qobject_cast<QComboBox*>(widget)) return true;
  if (auto* date = qobject_cast<QDateTimeEdit*>(widget)) return !date->isReadOnly();
  if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) return !text->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(widget)) return !text->isReadOnly();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    QWidget* parent = edit->parentWidget();
    const bool inner = qobject_cast<QComboBox*>(parent) || qobject_cast<QAbstractSpinBox*>(parent);
    return !inner && !edit->isReadOnly();
  }
  return false;
}

void KeySteps::SortStops(std::vector<QWidget*>& stops) const {
  // Each paged tab widget stands in the reading order for its stops, page after page.
  std::vector<QWidget*> outer;
  std::vector<std::pair<QTabWidget*, std::vector<std::vector<QWidget*>>>> paged;
  for (QWidget* stop : stops) {
    const std::pair<QTabWidget*, int> place = PageOf(stop);
    QTabWidget* tabs = place.first;
    const int page = place.second;
    if (!tabs) {
      outer.push_back(stop);
      continue;
    }
    auto group = std::find_if(paged.begin(), paged.end(), [&](const auto& g) { return g.first == tabs; });
    if (group == paged.end()) {
      paged.emplace_back(tabs, std::vector<std::vector<QWidget*>>(std::size_t(tabs->count())));
      group = paged.end() - 1;
      outer.push_back(tabs);
    }
    group->second[std::size_t(page)].push_back(stop);
  }
  SortInReadingOrder(*window_, outer);
  stops.clear();
  for (QWidget* stop : outer) {
    auto group = std::find_if(paged.begin(), paged.end(), [&](const auto& g) { return g.first == stop; });
    if (group == paged.end()) {
      stops.push_back(stop);
      continue;
    }
    for (int page = 0; page < int(group->second.size()); ++page) {
      std::vector<QWidget*>& on_page = group->second[std::size_t(page)];
      SortInReadingOrder(*group->first->widget(page), on_page);
      stops.insert(stops.end(), on_page.begin(), on_page.end());
    }
  }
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
    if (!area || !IsShown(area)) continue;
    consider(area);
    for (QWidget* child : area->findChildren<QWidget*>()) consider(child);
  }
  SortStops(stops);
  return stops;
}

int KeySteps::StopIndexOf(const std::vector<QWidget*>& stops, const QWidget* widget) const {
  for (std::size_t i = 0; i < stops.size(); ++i) {
    if (stops[i] == widget || stops[i]->isAncestorOf(widget)) return static_cast<int>(i);
  }
  return -1;
}

void KeySteps::EnterNext(const QWidget* widget, int direction) {
  const std::vector<QWidget*> stops = Stops();
  if (stops.empty()) return;
  const int count = static_cast<int>(stops.size());
  int index = StopIndexOf(stops, widget);
  // The only stop is not entered again from itself: a grid whose empty line offers a picker would
  // offer it again and again.
  if (count == 1 && index == 0) return;
  if (index < 0 && direction < 0) index = 0;
  EnterStop(stops[std::size_t(((index + direction) % count + count) % count)], direction);
}

void KeySteps::EnterStop(QWidget* stop, int direction) {
  if (!stop) return;
  // Where the keys go while the window is not active: the window hands them on there when it is.
  last_focus_ = stop;
  if (const auto [tabs, page] = PageOf(stop); tabs && tabs->currentIndex() != page)
    tabs->setCurrentIndex(page);
  for (FieldPanel* panel : panels_) {
    if (stop == static_cast<QWidget*>(panel->Canvas())) {
      if (direction < 0) {
        panel->StepIntoLastField();
      } else {
        panel->StepIntoFirstField();
      }
      return;
    }
  }
  for (const GridSteps& lines : grids_) {
    if (stop == static_cast<QWidget*>(lines.grid)) {
      EnterGrid(lines, direction);
      return;
    }
  }
  stop->setFocus(direction < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(stop)) edit->selectAll();
  auto* combo = qobject_cast<QComboBox*>(stop);
  // A list to choose from drops down; an editable combo box is typed into, its list a key away.
  if (combo && !combo->isEditable() && combo->count() > 0) combo->showPopup();
  for (const auto& [control, arrived] : arrivals_) {
    if (control != stop || !arrived) continue;
    // After the step has ended: what runs may open a window of its own.
    QTimer::singleShot(0, stop, arrived);
  }
}

const GridSteps* KeySteps::GridOf(const QWidget* widget) const {
  for (const GridSteps& lines : grids_) {
    const auto* grid = static_cast<const QWidget*>(lines.grid);
    if (widget == grid || grid->isAncestorOf(widget)) return &lines;
  }
  return nullptr;
}

FieldPanel* KeySteps::PanelHoldingKeys() const {
  for (FieldPanel* panel : panels_) {
    QWidget* canvas = panel->Canvas();
    QLineEdit* edit = panel->EditBox();
    if (!canvas || !edit || panel->GetActiveFieldIndex() < 1 || !edit->isVisible()) continue;
    if (last_focus_ == canvas || last_focus_ == edit) return panel;
  }
  return nullptr;
}

void KeySteps::KeysToPanel(FieldPanel& panel) {
  QLineEdit* edit = panel.EditBox();
  if (edit && edit->isEnabled() && edit->isVisible()) {
    edit->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The edit box takes no typing on the field: the panel holds the keyboard itself.
  QWidget* canvas = panel.Canvas();
  if (!canvas) return;
  if (canvas->focusPolicy() == Qt::NoFocus) canvas->setFocusPolicy(Qt::ClickFocus);
  canvas->setFocus(Qt::OtherFocusReason);
}

bool KeySteps::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    // The first stop takes the keyboard once the window is up, unless a stop already holds it.
    QTimer::singleShot(0, this, [this] {
      if (!window_ || !window_->isVisible()) return;
      // A panel field already being typed into keeps the keys (and what was typed).
      for (FieldPanel* panel : panels_) {
        if (panel->GetActiveFieldIndex() > 0) return;
      }
      const std::vector<QWidget*> stops = Stops();
      if (stops.empty() || StopIndexOf(stops, window_->focusWidget()) >= 0) return;
      if (first_stop_ && first_stop_()) {
        // Where the window hands the keys back when it is activated.
        last_focus_ = window_->focusWidget();
        return;
      }
      // A grid first takes the keyboard without arriving at a line: no picker opens with the window.
      if (GridOf(stops.front())) {
        stops.front()->setFocus(Qt::OtherFocusReason);
        return;
      }
      EnterStop(stops.front());
    });
    return false;
  }
  if (event->type() == QEvent::FocusIn && window_) {
    if (watched == window_) {
      // The window as a whole was given the keyboard (a tab of the main window brought to the front):
      // it goes back to the control that had it, else to the first stop.
      QTimer::singleShot(0, this, [this] {
        if (!window_ || !window_->hasFocus() || IsDropDownPopupOpen()) return;
        if (FieldPanel* panel = PanelHoldingKeys()) {
          KeysToPanel(*panel);
          return;
        }
        if (last_focus_ && last_focus_->isVisible() && last_focus_->isEnabled() &&
            window_->isAncestorOf(last_focus_)) {
          last_focus_->setFocus(Qt::OtherFocusReason);
          return;
        }
        const std::vector<QWidget*> stops = Stops();
        if (!stops.empty()) EnterStop(stops.front());
      });
    } else if (auto* inner = qobject_cast<QWidget*>(watched); inner && window_->isAncestorOf(inner)) {
      const bool on_stop = StopIndexOf(Stops(), inner) >= 0;
      if (on_stop) last_focus_ = inner;
      // While a panel field holds the keys, the keyboard can fall out of the panel to a control that
      // is no stop: when a field that takes no typing (its list or picker only) disables the edit box,
      // or when the window, given back the keyboard after a list closed, hands it to the control that
      // followed. It goes back to the panel: the edit box, or the panel itself on such a field.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool handed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
      FieldPanel* panel = on_stop || reason == Qt::MouseFocusReason ? nullptr : PanelHoldingKeys();
      if (panel && (handed || !panel->EditBox()->isEnabled())) {
        QTimer::singleShot(0, panel->Canvas(), [panel] {
          if (!IsDropDownPopupOpen()) KeysToPanel(*panel);
        });
      }
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The window may stand as a tab of another: its controls are those it holds within the same window.
  if (!widget || !window_ || widget != QApplication::focusWidget() ||
      (widget != window_ && !window_->isAncestorOf(widget)))
    return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (IsSaveKey(key)) {
    if (!window_->isEnabled()) return true;
    // A cell still being typed goes into its grid first, as a click on the button takes the keyboard
    // from it: the save reads the grid, not the editor.
    for (QWidget* w = widget; w && w != window_; w = w->parentWidget()) {
      if (auto* grid = qobject_cast<ui::Grid*>(w)) {
        grid->CommitEdit();
        break;
      }
    }
    return window_ && ClickSave(*window_);
  }
  const int direction = StepOf(key);
  if (direction == 0) return false;

  for (FieldPanel* panel : panels_) {
    // On a field that takes no typing the panel itself holds the keyboard: the keys step its fields.
    if (widget == static_cast<QWidget*>(panel->Canvas()) && panel->GetActiveFieldIndex() > 0) {
      if (direction < 0) {
        panel->MoveToPreviousField();
      } else {
        panel->MoveToNextField();
      }
      return true;
    }
    if (widget != static_cast<QWidget*>(panel->EditBox())) continue;
    if (direction < 0) {
      panel->MoveToPreviousField();
      return true;
    }
    // The window's own Enter step runs the field's lookup and moves on; Tab takes that same way.
    if (key.key() != Qt::Key_Tab) return false;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &enter);
    return true;
  }
  if (const GridSteps* lines = GridOf(widget)) {
    StepInGrid(*lines, direction);
    return true;
  }
  const std::vector<QWidget*> stops = Stops();
  const int index = StopIndexOf(stops, widget);
  if (index < 0) return false;
  // A text of several lines takes Enter as a new line; Tab and Shift+Tab leave it.
  if (IsMultiLine(stops[std::size_t(index)]) && key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab)
    return false;
  EnterNext(widget, direction);
  return true;
}

void KeySteps::TakeKeyboardBack() {
  // A picker the lookup opened has closed: the window takes the keyboard again before the step goes on
  // (a display without a window manager gives it back to no window).
  if (window_ && !window_->isActiveWindow()) window_->activateWindow();
}

// ---- the lines grids

bool KeySteps::IsEmptyLine(const GridSteps& lines, int row) const {
  const ui::Grid& grid = *lines.grid;
  if (lines.id_column >= 0) return grid.Text(row, lines.id_column).trimmed().isEmpty();
  for (int column = 0; column < grid.ColumnCount(); ++column) {
    if (!grid.Text(row, column).trimmed().isEmpty()) return false;
  }
  return true;
}

bool KeySteps::IsEditableCell(const GridSteps& lines, int row, int column) const {
  const ui::Grid& grid = *lines.grid;
  if (!lines.columns.empty() &&
      std::find(lines.columns.begin(), lines.columns.end(), column) == lines.columns.end())
    return false;
  return !grid.IsReadOnly(row, column) && grid.ColumnWidth(column) > 0;
}

void KeySteps::EnterGrid(const GridSteps& lines, int direction) {
  ui::Grid& grid = *lines.grid;
  grid.setFocus(direction < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  const int titles = grid.TitleRows();
  if (grid.RowCount() <= titles) {
    // No line: a grid whose lines are chosen offers its chooser, as an empty line offers its picker.
    if (!lines.choose || !lines.choose()) EnterNext(&grid, direction);
    return;
  }
  if (direction < 0) {
    // From behind: the last cell of the last filled line, where the lines typed last end.
    for (int r = grid.RowCount() - 1; r >= titles; --r) {
      if (IsEmptyLine(lines, r)) continue;
      StepToCellBefore(lines, r, grid.ColumnCount());
      return;
    }
  }
  // New lines are typed into the first empty one; a grid without one starts at its first line.
  int row = titles;
  for (int r = titles; r < grid.RowCount(); ++r) {
    if (IsEmptyLine(lines, r)) {
      row = r;
      break;
    }
  }
  ArriveAtLine(lines, row, direction);
}

void KeySteps::ArriveAtLine(const GridSteps& lines, int row, int direction) {
  ui::Grid& grid = *lines.grid;
  int column = lines.lookup_column;
  if (column < 0) {
    for (int c = 0; c < grid.ColumnCount() && column < 0; ++c)
      if (IsEditableCell(lines, row, c)) column = c;
  }
  if (column < 0) {
    EnterNext(&grid, direction);
    return;
  }
  grid.SetCurrentCell(row, column);
  grid.setFocus(Qt::TabFocusReason);
  // A lookup cell that takes no typing offers its picker as soon as the keys arrive on an empty line;
  // closing the picker with nothing chosen ends the lines.
  if (column == lines.lookup_column && grid.IsReadOnly(row, column) && IsEmptyLine(lines, row) &&
      lines.lookup) {
    lines.lookup(row, QString());
    TakeKeyboardBack();
    if (IsEmptyLine(lines, row)) {
      EnterNext(&grid, direction);
    } else {
      StepToCellAfter(lines, row, column);
    }
  }
}

void KeySteps::StepInGrid(const GridSteps& lines, int direction) {
  ui::Grid& grid = *lines.grid;
  const int row = grid.CurrentRow();
  const int column = grid.CurrentColumn();
  if (row < grid.TitleRows() || column < 0) {
    EnterGrid(lines, direction);
    return;
  }
  // What is typed goes into the cell first: the window hears of the edit as after any other.
  if (grid.indexWidget(grid.currentIndex())) grid.CommitEdit();
  grid.setFocus();
  if (direction < 0) {
    StepToCellBefore(lines, row, column);
    return;
  }
  if (column == lines.lookup_column && IsEmptyLine(lines, row)) {
    const QString typed = grid.Text(row, column).trimmed();
    if (typed.isEmpty()) {
      // Enter on an empty line with nothing typed: the lines are done.
      EnterNext(&grid, 1);
      return;
    }
    if (lines.lookup) {
      lines.lookup(row, typed);
      TakeKeyboardBack();
    }
    if (IsEmptyLine(lines, row)) {
      grid.SetCurrentCell(row, column);
      return;
    }
  }
  StepToCellAfter(lines, row, column);
}

void KeySteps::StepToCellAfter(const GridSteps& lines, int row, int column) {
  ui::Grid& grid = *lines.grid;
  for (int c = column + 1; c < grid.ColumnCount(); ++c) {
    if (IsEditableCell(lines, row, c)) {
      grid.SetCurrentCell(row, c);
      grid.setFocus();
      return;
    }
  }
  const bool after_last = row + 1 >= grid.RowCount() && !IsEmptyLine(lines, row);
  // Past the last line the next one is chosen (the chooser has the keys now) or typed into a new line.
  if (after_last && lines.choose && lines.choose()) return;
  if (after_last && lines.add_line) lines.add_line();
  if (row + 1 < grid.RowCount()) {
    ArriveAtLine(lines, row + 1, 1);
  } else {
    EnterNext(&grid, 1);
  }
}

void KeySteps::BackFromChooser(ui::Grid& grid, int row, int direction) {
  const GridSteps* lines = GridOf(&grid);
  if (!lines) return;
  if (row >= grid.TitleRows() && row < grid.RowCount()) {
    StepToCellAfter(*lines, row, -1);
  } else if (direction < 0) {
    StepToCellBefore(*lines, grid.RowCount() - 1, grid.ColumnCount());
  } else {
    EnterNext(&grid, 1);
  }
}

void KeySteps::KeysTo(QWidget* control) {
  if (!control) return;
  last_focus_ = control;
  TakeKeyboardBack();
  control->setFocus(Qt::OtherFocusReason);
}

void KeySteps::StepToCellBefore(const GridSteps& lines, int row, int column) {
  ui::Grid& grid = *lines.grid;
  for (int r = row; r >= grid.TitleRows(); --r) {
    // A line's lookup cell that takes no typing is stopped at only as the line's first cell.
    for (int c = (r == row ? column : grid.ColumnCount()) - 1; c >= 0; --c) {
      if (IsEditableCell(lines, r, c) || (c == lines.lookup_column && grid.ColumnWidth(c) > 0)) {
        grid.SetCurrentCell(r, c);
        grid.setFocus();
        return;
      }
    }
  }
  EnterNext(&grid, -1);
}

}  // namespace vz
