// The report area's windows in the module table.
#pragma once

namespace vz {

void RegisterReportWindows();

}  // namespace vz
