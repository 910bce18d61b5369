// Typing into a field panel's date field as the operator does (tests only, offscreen): a click on the
// field's cell, the caret at the start of the box, then the digits key by key.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStringList>

#include <string>

#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/ui_testing.h"

namespace vz::testing_support {

// Clicks into the cell of field index (committing the field edited before).
inline void ClickIntoField(FieldPanel& panel, int index) {
  const QStringList cell = QString::fromStdString(panel.GetFieldRect(index)).split(',');
  ASSERT_EQ(cell.size(), 4) << panel.GetFieldKey(index);
  ui::ClickAt(panel.Canvas(), QPoint(cell[0].toInt() + 5, cell[1].toInt() + 5));
  ASSERT_EQ(panel.GetActiveFieldIndex(), index) << panel.GetFieldKey(index);
}

// Clicks into the field and types the digits over its date from the start.
inline void TypeIntoDateField(FieldPanel& panel, int index, const char* digits) {
  ClickIntoField(panel, index);
  if (::testing::Test::HasFatalFailure()) return;
  QLineEdit& box = *panel.EditBox();
  box.setCursorPosition(0);
  for (const QChar digit : QString::fromLatin1(digits)) ui::PressKey(&box, digit.unicode(), digit);
}

}  // namespace vz::testing_support
