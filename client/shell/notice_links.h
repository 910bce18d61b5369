// What the links of a push notice open: the caller's new work order or complaint, today's calls, the
// work order, the SMS, the store order, the contact card or the WeChat order. Each goes through the
// module table, so a window that is not built yet opens as its placeholder.
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DataService;

// The intake parameter of a new work order for a caller: "来电wxsj_" followed by the ID of the
// customer whose fixed or mobile number it is, or by "-" and the number when no customer has it.
std::string CallerIntakeParam(DataService& data, std::string_view number);

// Opens what a notice link's command asks for (the value is the part after its last ":"); any
// other command opens nothing.
void FollowNoticeLink(std::string_view command);

}  // namespace vz
