// The windows of the business areas built on the shell: each area gives the module table the factories
// of its own entries. The desk program and the screenshot tour call this once at start.
#pragma once

namespace vz {

void RegisterDeskWindows();

}  // namespace vz
