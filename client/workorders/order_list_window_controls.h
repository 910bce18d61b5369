// The controls every work-order list window hands to OrderListController, made on the window under
// their names and in their places: the strip and status templates, the two search heads, the keyword
// box with its hint, the search button, the grid, the footer, the balloon and the pop-up menu "右键".
// A window adds what only it has (the parts grid, timers) itself.
#pragma once

#include "client/workorders/order_list_controller.h"

namespace vz {

OrderListControls AddOrderListControls(ui::Window& window);

}  // namespace vz
