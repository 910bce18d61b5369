// The fixture of the work-order editor's tests on a real X server (tests only): the editor's windows
// registered, no editor state or intake left from a previous test, typed order dates allowed, and the
// editor closed after each test.
#pragma once

#include "client/data/system_settings.h"
#include "client/shell/document_router.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_display.h"
#include "client/workorders/work_order_controller.h"
#include "client/workorders/work_order_window.h"

namespace vz::testing_support {

class WorkOrderDisplayTest : public DeskDisplayTest {
 protected:
  void SetUp() override {
    DeskDisplayTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterWorkOrderWindows();
    WorkOrderGlobals() = WorkOrderState();
    SetWindowParam("g_workOrderIntakeParam", "");
    session_->settings().SetOrderDateLocked("假");
  }

  void TearDown() override {
    if (ui::Window* editor = OpenWorkOrderEditor()) editor->Destroy();
    DeskDisplayTest::TearDown();
  }
};

}  // namespace vz::testing_support
