// The fixture of the desk's window tests on a real X server (tests only): the built host on a fresh
// company database for the suite, then Xvfb (the host must not inherit the display, and the
// application connects to the display it finds at its start), the administrator logged in and the
// drop-down of the field panels installed.
#pragma once

#include <QGuiApplication>

#include "client/shell/drop_down_popup_window.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/testing/x11/x_display.h"

namespace vz::testing_support {

class DeskDisplayTest : public DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    display_ = new XDisplay();
  }

  void SetUp() override {
    ASSERT_EQ(display_->problem(), "");
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SetUpAsAdministrator(true);
    // The field panels drop their lists and calendars down as in the desk.
    InstallDropDownPopup();
  }

  static inline XDisplay* display_ = nullptr;
};

}  // namespace vz::testing_support
