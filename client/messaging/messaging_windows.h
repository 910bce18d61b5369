// The messaging windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The SMS window (7002 and the work-order lists' "工单短信"), the SMS centre (smssearch), the incoming-call
// window (tel), the call log (telsearch), the staff messages (their menu items) and the caller-ID box.
void RegisterMessagingWindows();

}  // namespace vz
