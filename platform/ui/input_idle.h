// How long the operator has left the program alone: the time since the last key, mouse button, mouse
// move or wheel event that reached any window of this program. The idle lock counts only the program's
// own input (other programs' input is not visible to it).
#pragma once

#include <cstdint>

namespace vz::ui {

// Starts watching the application's input (once; later calls do nothing). Needs the application.
void WatchInput();
// Milliseconds since the last input event, or since WatchInput when none came yet.
std::int64_t MillisecondsSinceInput();

}  // namespace vz::ui
