// The host's side of the picture relay peer: one fetch at a time, and the wait of a fetch for the
// relay's `uploadpic`, both with a time limit and without busy-polling a worker thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vz {

class PictureRelayGate {
 public:
  // Waits until no other fetch runs, at most `limit`, then marks this one as running; the fetch goes
  // ahead after the limit regardless.
  void BeginFetch(std::chrono::milliseconds limit);
  void EndFetch();
  // Waits until `arrived` answers true, checking it now, after each delivery of the relay and at the
  // end of `limit`. Answers its last answer.
  bool WaitForDelivery(std::chrono::milliseconds limit, const std::function<bool()>& arrived);
  // The relay has delivered pictures (an `uploadpic` was unpacked).
  void NotifyDelivered();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  std::uint64_t deliveries_ = 0;
};

}  // namespace vz
