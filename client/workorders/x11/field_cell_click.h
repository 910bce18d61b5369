// A click on a field panel's cell on a real display (tests only).
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <string_view>

#include "client/forms/field_panel.h"
#include "platform/ui/canvas.h"
#include "platform/ui/testing/x11/x_display.h"

namespace vz::testing_support {

// A real click in the middle of the field's cell, which must make it the panel's active field.
inline void ClickFieldCell(XDisplay& display, FieldPanel& panel, std::string_view key) {
  const int index = panel.FindField(key);
  ASSERT_GT(index, 0) << key;
  const QStringList cell = QString::fromStdString(panel.GetFieldRect(index)).split(',');
  ASSERT_EQ(cell.size(), 4) << key;
  const QPoint middle(cell[0].toInt() + cell[2].toInt() / 2, cell[1].toInt() + cell[3].toInt() / 2);
  display.Click(panel.Canvas(), middle);
  ASSERT_EQ(panel.GetActiveFieldKey(), key);
}

}  // namespace vz::testing_support
