// The shape the admin window suites share (tests only): the suite's host with the admin windows
// registered once, and each test's session logged in as the administrator.
#pragma once

#include "client/admin/admin_windows.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz::testing_support {

class AdminWindowTest : public DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    RegisterAdminWindows();
  }
  void SetUp() override {
    SetUpAsAdministrator();
  }
};

}  // namespace vz::testing_support
