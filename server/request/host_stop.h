// The host's stop (SIGTERM, SIGINT, the console's close) as its own long waits see it: a wait for what
// another host or session holds ends when the host stops, so that nothing it waits on holds the stop up.
#pragma once

#include <chrono>

namespace vz {

// Said once by the host's run when it is asked to stop, before it closes its listener and joins its threads.
void AnnounceHostStop();

// Whether the host has been asked to stop.
bool HostStopping();

// Sleeps for `time`, or less when the host is asked to stop meanwhile. True when it is stopping.
bool SleepUnlessStopping(std::chrono::milliseconds time);

}  // namespace vz
