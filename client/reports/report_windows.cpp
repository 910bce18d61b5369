#include "client/reports/report_windows.h"

#include "client/reports/stat_report_window.h"

namespace vz {

void RegisterReportWindows() {
  RegisterStatReportWindows();
}

}  // namespace vz
