// What the tests of the finance summaries share (tests only): a stand-in for the main window, whose
// module windows opened as tabs go to the desk's tab bar and whose open tab only comes forward when
// its module is opened again, and the fixture that installs it with the administrator in store 8801.
#pragma once

#include <QPointer>

#include <map>
#include <string>
#include <string_view>

#include "client/finance/testing/finance_window_test.h"
#include "client/shell/module_registry.h"
#include "client/shell/tab_bar.h"
#include "platform/ui/grid.h"

namespace vz::testing_support {

class SummaryTabHost : public ModuleHost {
 public:
  bool ActivateModuleTab(std::string_view code) override {
    const auto found = tabs.find(std::string(code));
    if (found == tabs.end() || !found->second || found->second->IsFinished()) return false;
    ++activated;
    GetTabBar().SetActiveTab(GetTabBar().IndexOf(found->second));
    return true;
  }
  void OpenModuleTab(std::string_view code, ui::Window* window) override {
    tabs[std::string(code)] = window;
    ++opened;
    GetTabBar().OpenWindow(window);
    window->Show();
  }
  QWidget* ModuleOwner() override { return nullptr; }

  // The open window of the code's tab, or nullptr.
  template <typename W>
  W* Tab(std::string_view code) {
    const auto found = tabs.find(std::string(code));
    if (found == tabs.end() || !found->second || found->second->IsFinished()) return nullptr;
    return qobject_cast<W*>(found->second.data());
  }
  void CloseAll() {
    for (auto& [code, window] : tabs)
      if (window && !window->IsFinished()) window->Destroy();
    tabs.clear();
  }

  std::map<std::string, QPointer<ui::Window>> tabs;
  int opened = 0;
  int activated = 0;
};

class SummaryReportWindowTest : public FinanceWindowTest {
 protected:
  void SetUp() override {
    FinanceWindowTest::SetUp();
    if (HasFatalFailure()) return;
    session_->store_id = "8801";
    SetModuleHost(&host_);
  }
  void TearDown() override {
    host_.CloseAll();
    SetModuleHost(nullptr);
    FinanceWindowTest::TearDown();
  }

  // Rights of an operator who is not the administrator.
  void GiveRights(const std::string& rights) {
    session_->current_staff.SetID(9);
    session_->current_staff.Set("QX", rights);
  }

  static ui::Grid& Grid(ui::Window& window) { return *window.Find<ui::Grid>(QStringLiteral("高级表格1")); }

  SummaryTabHost host_;
};

}  // namespace vz::testing_support
