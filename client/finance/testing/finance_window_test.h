// The fixture the finance window tests share (tests only): the built host on a fresh company database
// for the suite, the administrator logged in, the finance windows registered, and the windows a test
// opened closed at its end.
#pragma once

#include <string>
#include <vector>

#include "client/finance/finance_windows.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_window_test.h"
#include "platform/ui/tree_view.h"

namespace vz::testing_support {

class FinanceWindowTest : public DeskWindowTest {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterFinanceWindows();
  }

  // A window of the type, created (its opening done) and shown.
  template <typename W>
  W* Open() {
    return ShowKept(new W());
  }

  // The texts of a tree's items, top to bottom.
  static std::vector<std::string> Items(const ui::TreeView& tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree.ItemCount(); ++i) texts.push_back(tree.Text(i).toStdString());
    return texts;
  }
};

}  // namespace vz::testing_support
