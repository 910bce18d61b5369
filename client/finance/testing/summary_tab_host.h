// Stands for the main window in the finance report tests (tests only): module windows opened as tabs
// go to the desk's tab bar, and opening a module whose tab is still open only brings that tab forward.
#pragma once

#include <QPointer>

#include <map>
#include <string>
#include <string_view>

#include "client/shell/module_registry.h"
#include "client/shell/tab_bar.h"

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

}  // namespace vz::testing_support
