/*
 * Keeps one process-wide stop flag that goes from false to true once and wakes the sleepers.
 */
#include "server/request/host_stop.h"

#include <condition_variable>
#include <mutex>

namespace vz {
namespace {

struct Stop {
  std::mutex mutex;
  std::condition_variable asked;
  bool stopping = false;
};

Stop& TheStop() {
  static Stop stop;
  return stop;
}

}  // namespace

void AnnounceHostStop() {
  Stop& stop = TheStop();
  {
    // Under the lock, a sleeper cannot test the flag and then miss the notify.
    std::lock_guard lock(stop.mutex);
    stop.stopping = true;
  }
  stop.asked.notify_all();
}

bool HostStopping() {
  Stop& stop = TheStop();
  std::lock_guard lock(stop.mutex);
  return stop.stopping;
}

bool SleepUnlessStopping(std::chrono::milliseconds time) {
  Stop& stop = TheStop();
  std::unique_lock lock(stop.mutex);
  // Returns at once if already stopping; a spurious wake-up resumes the wait.
  return stop.asked.wait_for(lock, time, [&] { return stop.stopping; });
}

}  // namespace vz
