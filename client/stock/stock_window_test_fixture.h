// The shape the stock window suites share (tests only): each test's session logged in as the
// administrator with the stock windows registered, and the windows a test kept closed at its end.
#pragma once

#include "client/shell/testing/desk_window_test.h"
#include "client/stock/stock_windows.h"

namespace vz::testing_support {

class StockWindowTest : public DeskWindowTest {
 protected:
  void SetUp() override {
    if (!SetUpAsAdministrator()) return;
    RegisterStockWindows();
  }
};

}  // namespace vz::testing_support
