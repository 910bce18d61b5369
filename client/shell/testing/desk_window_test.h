// The shape the area window suites share (tests only): the host fixture on the window fixture, the
// windows a test opened kept and closed at its end, and reads and writes through the session's link.
#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <string>
#include <vector>

#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/window.h"

namespace vz::testing_support {

class DeskWindowTest : public DeskHostTest<ui::WindowTest> {
 protected:
  void TearDown() override {
    for (const QPointer<ui::Window>& window : windows_)
      if (window && !window->IsFinished()) window->Destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeskHostTest::TearDown();
  }

  // The window kept for closing at the test's end, and shown (its opening done).
  template <typename W>
  W* ShowKept(W* window) {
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

  std::vector<QPointer<ui::Window>> windows_;
};

}  // namespace vz::testing_support
