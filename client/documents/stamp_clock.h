// The clock whose reading a record the desk stores carries as its time of entry ("YYYY-MM-DD HH:MM").
// The documents cannot ask the session which clock the company uses (the host's, with "启用服务器时间"),
// so the session installs it here; until it does, and after it removes it, the workstation's clock.
#pragma once

#include <functional>
#include <string>

namespace vz {

// One reading of the installed clock: date and time of day from the same reading. A save reads it once
// and gives that text to every stamp it writes.
std::string StampNow();
// Installs the clock StampNow reads; an empty function brings the workstation's clock back.
void SetStampClock(std::function<std::string()> clock);

}  // namespace vz
