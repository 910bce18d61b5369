// The messaging windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The SMS window (7002 and the work-order lists' "工单短信") and the SMS centre (smssearch).
void RegisterMessagingWindows();

}  // namespace vz
