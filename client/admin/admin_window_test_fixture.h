// The shape the admin window suites share (tests only): the suite's host with the admin windows
// registered once, each test's session logged in as the administrator, a column read straight from
// the company database, and waiting on the event loop.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <string>
#include <vector>

#include "client/admin/admin_windows.h"
#include "client/shell/testing/desk_host.h"
#include "platform/ui/testing/window_test_fixture.h"

namespace vz::testing_support {

// Lets events run until the condition holds or ten seconds have passed.
inline bool RunUntil(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

class AdminWindowTest : public DeskHostTest<ui::WindowTest> {
 protected:
  static void SetUpTestSuite() {
    DeskHostTest::SetUpTestSuite();
    RegisterAdminWindows();
  }
  void SetUp() override { SetUpAsAdministrator(); }

  // The first column of every row a select answers, straight from the database.
  static std::vector<std::string> Column(const std::string& sql) {
    MysqlConnection db;
    std::vector<std::string> values;
    if (!host_->Connect(db)) return {"no connection"};
    const auto found = db.Query(sql);
    if (!found) return {"failed: " + db.error()};
    for (const auto& row : found->rows) values.push_back(row[0].value_or("NULL"));
    return values;
  }
};

}  // namespace vz::testing_support
