// The keys stepping through a window offscreen (tests only): where the keys are, a key sent to what
// holds them, and a round of stops walked forward by Enter and Tab and back by Shift+Tab.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/ui/grid.h"

namespace vz::testing_support {

// Where the keys are: the name of the control that holds them. A combo box's line edit stands for its
// combo box, "+list" while its list is down; a grid (or its cell's edit box) adds the current cell,
// "[row,column]".
inline std::string KeysAt() {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* combo : top->findChildren<QComboBox*>())
      if (combo->view()->isVisible()) return combo->objectName().toStdString() + "+list";
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return "(nothing)";
  if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget())) focus = combo;
  for (QWidget* holder = focus; holder; holder = holder->parentWidget()) {
    if (auto* grid = qobject_cast<ui::Grid*>(holder)) {
      return grid->objectName().toStdString() + "[" + std::to_string(grid->CurrentRow()) + "," +
             std::to_string(grid->CurrentColumn()) + "]";
    }
  }
  return focus->objectName().toStdString();
}

// The key pressed and released where the keys are (an open list first).
inline void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target =
      QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "nothing holds the keys";
  QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(target, &release);
}

// From the first stop, where the keys must start, Enter and Tab in turn take them through the stops
// round to the first again, and Shift+Tab takes them back the same way. A list dropped down is closed
// before each key, as an operator who keeps the choice would. `round` false: the stops lie in one grid,
// the window's only stop, which the keys do not leave: they go forward to the last stop and back.
inline void WalkStops(QWidget& window, const std::vector<std::string>& stops, bool round = true) {
  ASSERT_FALSE(stops.empty());
  const auto leave_list = [&window] {
    for (auto* combo : window.findChildren<QComboBox*>())
      if (combo->view()->isVisible()) combo->hidePopup();
  };
  const std::size_t count = stops.size();
  const std::size_t last = round ? count : count - 1;
  ASSERT_EQ(KeysAt(), stops[0]) << "the keys do not start at the first stop";
  for (std::size_t i = 1; i <= last; ++i) {
    leave_list();
    PressKey(i % 2 ? Qt::Key_Return : Qt::Key_Tab);
    EXPECT_EQ(KeysAt(), stops[i % count]) << "step " << i << " from " << stops[i - 1];
  }
  for (std::size_t i = last; i-- > 0;) {
    leave_list();
    PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(KeysAt(), stops[i]) << "back from " << stops[(i + 1) % count];
  }
  leave_list();
}

}  // namespace vz::testing_support
