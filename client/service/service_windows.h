// The service follow-through windows of the desk, registered in the module table.
#pragma once

namespace vz {

// The follow-up questions (5152), the follow-up list (2131), and the menu-only windows "信息回访" and
// "超期信息".
void RegisterServiceWindows();

}  // namespace vz
