// The fixture the finance window tests share (tests only): the built host on a fresh company database
// for the suite, the administrator logged in, the finance windows registered, and the windows a test
// opened closed at its end.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "client/finance/finance_windows.h"
#include "client/shell/module_registry.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"

namespace vz::testing_support {

class FinanceWindowTest : public DeskHostTest<ui::WindowTest> {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    LogInAsAdministrator();
    if (HasFatalFailure()) return;
    RegisterFinanceWindows();
  }

  void TearDown() override {
    for (const QPointer<ui::Window>& window : windows_)
      if (window && !window->IsFinished()) window->Destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeskHostTest::TearDown();
  }

  // A window of the type, created (its opening done) and shown.
  template <typename W>
  W* Open() {
    auto* window = new W();
    windows_.emplace_back(window);
    window->Show();
    return window;
  }

  // One value of the first row of a select, read through the session's link.
  std::string Value(const std::string& sql, const std::string& column = "v") {
    return session_->data_service().SelectRow(sql).Get(column);
  }

  // One statement through the session's link; false (with the error reported) when it failed.
  bool RunSql(const std::string& sql) {
    static_cast<void>(session_->data_client().ExecuteUpdate(sql));
    const std::string error = session_->data_client().GetLastError();
    if (!error.empty()) ADD_FAILURE() << sql << ": " << error;
    return error.empty();
  }

  // The texts of a tree's items, top to bottom.
  static std::vector<std::string> Items(const ui::TreeView& tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree.ItemCount(); ++i) texts.push_back(tree.Text(i).toStdString());
    return texts;
  }

  std::vector<QPointer<ui::Window>> windows_;
};

}  // namespace vz::testing_support
