// A list window with the controls the work-order lists hand to OrderListController, under their names,
// forwarding its events as the real list windows do; for the controller's window tests and the tour.
#pragma once

#include <string>
#include <string_view>

#include "client/workorders/order_list_controller.h"
#include "platform/ui/window.h"

namespace vz::testing_support {

class OrderListHarnessWindow : public ui::Window {
 public:
  // The window drives `controller`; kind "" repair, "1" installation, "3" commission entry (no parts grid).
  OrderListHarnessWindow(OrderListController& controller, std::string_view kind);

  OrderListController& controller() { return controller_; }
  const OrderListControls& controls() const { return controls_; }

 protected:
  void OnCreate() override;
  void OnResize() override;

 private:
  OrderListController& controller_;
  std::string kind_;
  OrderListControls controls_;
};

}  // namespace vz::testing_support
