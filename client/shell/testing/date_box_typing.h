// Typing into a masked date box on a real display (tests only).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>

#include <string>

#include "platform/ui/testing/x11/x_display.h"

namespace vz::testing_support {

// Clicks at the start of the box and types its digits, which must show as `shown` (each overwriting in
// place); then Backspace and "-" must change nothing, and Tab must take the keyboard out of the box (a
// field panel's edit box moves on to the next field).
inline void TypeDateAndLeave(XDisplay& display, QLineEdit& box, const char* digits, const char* shown) {
  const std::string name = box.objectName().toStdString();
  display.Click(&box, QPoint(2, box.height() / 2));
  ASSERT_TRUE(box.hasFocus()) << name;
  ASSERT_EQ(box.cursorPosition(), 0) << name;
  display.Type(digits);
  EXPECT_EQ(box.text().toStdString(), shown) << name << ": each digit overwrites in place";
  display.Type("\b-");
  EXPECT_EQ(box.text().toStdString(), shown) << name << ": Backspace and \"-\" are refused";
  const QRect field = box.geometry();
  display.Type("\t");
  EXPECT_TRUE(!box.hasFocus() || box.geometry() != field) << name << ": Tab leaves the box";
}

}  // namespace vz::testing_support
