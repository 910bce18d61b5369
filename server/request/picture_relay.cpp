#include "server/request/picture_relay.h"

namespace vz {

void PictureRelayGate::BeginFetch(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [this] { return !busy_; });
  busy_ = true;
}

void PictureRelayGate::EndFetch() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  changed_.notify_all();
}

bool PictureRelayGate::WaitForDelivery(std::chrono::milliseconds limit,
                                       const std::function<bool()>& arrived) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(mutex_);
  std::uint64_t seen = deliveries_;
  while (true) {
    lock.unlock();
    const bool done = arrived();
    lock.lock();
    if (done) return true;
    if (!changed_.wait_until(lock, deadline, [&] { return deliveries_ != seen; })) {
      lock.unlock();
      return arrived();
    }
    seen = deliveries_;
  }
}

void PictureRelayGate::NotifyDelivered() {
  {
    std::lock_guard lock(mutex_);
    ++deliveries_;
  }
  changed_.notify_all();
}

}  // namespace vz
