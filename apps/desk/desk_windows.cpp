/*
 * Puts the window registration of all the business areas behind one call, so that start code needs
 * this single function; RegisterDeskWindows hands over to one area after another, and main calls
 * it before RunDesk.
 */
#include "apps/desk/desk_windows.h"

#include "client/admin/admin_windows.h"
#include "client/finance/finance_windows.h"
#include "client/service/service_windows.h"
#include "client/messaging/messaging_windows.h"
#include "client/reports/report_windows.h"
#include "client/staff/staff_windows.h"
#include "client/stock/stock_windows.h"
#include "client/workorders/work_order_window.h"

namespace vz {

void RegisterDeskWindows() {
  // One line per business area that has built windows: Register<Area>Windows().
  RegisterAdminWindows();
  RegisterWorkOrderWindows();
  RegisterStockWindows();
  RegisterFinanceWindows();
  RegisterStaffWindows();
  RegisterServiceWindows();
  RegisterMessagingWindows();
  RegisterReportWindows();
}

}  // namespace vz
