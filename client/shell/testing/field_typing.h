// Typing into a field panel's fields as the operator does (tests only, offscreen): a click on the
// field's cell, then the keys one by one into its edit box, or a paste over its text.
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

// Clicks into the field, types `text` over its text key by key and commits it: the field's value then.
inline std::string TypeIntoField(FieldPanel& panel, int index, const QString& text) {
  ClickIntoField(panel, index);
  if (::testing::Test::HasFatalFailure()) return {};
  panel.EditBox()->selectAll();
  for (const QChar c : text) ui::PressKey(panel.EditBox(), c.toUpper().unicode(), QString(c));
  panel.CommitEdit();
  return panel.GetFieldValue(index);
}

// Clicks into the field, pastes `text` over its text and commits it: the field's value then.
inline std::string PasteIntoField(FieldPanel& panel, int index, const QString& text) {
  ClickIntoField(panel, index);
  if (::testing::Test::HasFatalFailure()) return {};
  panel.EditBox()->selectAll();
  panel.EditBox()->insert(text);  // as a paste does
  panel.CommitEdit();
  return panel.GetFieldValue(index);
}

}  // namespace vz::testing_support
