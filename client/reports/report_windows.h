// The reports and printing windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The statistics reports and the print template designer ("打印模板设置").
void RegisterReportWindows();

}  // namespace vz
