// What the tests of the work-order statistics windows share (tests only): a stand-in for the main
// window that shows a module window on its own, and the fixture that logs the administrator in to a
// store, registers the report windows and opens them by module code.
#pragma once

#include <QDate>
#include <QPointer>

#include <string>
#include <string_view>

#include "client/reports/report_windows.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz::testing_support {

class StatWindowHost : public ModuleHost {
 public:
  bool ActivateModuleTab(std::string_view) override { return false; }
  void OpenModuleTab(std::string_view, ui::Window* window) override {
    opened = window;
    window->Show();
  }
  QWidget* ModuleOwner() override { return nullptr; }
  QPointer<ui::Window> opened;
};

class StatWindowTest : public DeskHostTest<ui::WindowTest> {
 protected:
  explicit StatWindowTest(std::string store_id) : store_id_(std::move(store_id)) {}

  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    session_->store_id = store_id_;
    RegisterReportWindows();
    SetModuleHost(&host_);
  }
  void TearDown() override {
    if (host_.opened && !host_.opened->IsFinished()) host_.opened->Destroy();
    SetModuleHost(nullptr);
    DeskHostTest::TearDown();
  }
  // Rights of an operator who is not the administrator.
  void Rights(const char* rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }
  // The window that the module code opened, or nullptr.
  template <typename W>
  W* OpenStatWindow(std::string_view code) {
    EXPECT_TRUE(OpenModule(code)) << code;
    return qobject_cast<W*>(host_.opened.data());
  }

  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }
  static void SetRange(ui::Window& window, QDate first, QDate last) {
    window.Find<ui::DateBox>(QStringLiteral("日期框1"))->setDate(first);
    window.Find<ui::DateBox>(QStringLiteral("日期框2"))->setDate(last);
  }

  StatWindowHost host_;
  std::string store_id_;
};

}  // namespace vz::testing_support
