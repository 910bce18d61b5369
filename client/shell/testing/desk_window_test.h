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

  // One statement of another desk, behind this desk's back (the desk's sender would refuse a write it
  // does not hold); false (with the error reported) when it failed.
  bool RunSql(const std::string& sql) {
    MysqlConnection db;
    const bool done = host_->Connect(db) && db.Execute(sql);
    if (!done) ADD_FAILURE() << sql << ": " << db.error();
    return done;
  }

  std::vector<QPointer<ui::Window>> windows_;
};

}  // namespace vz::testing_support
