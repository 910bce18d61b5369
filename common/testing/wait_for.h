// Waiting in tests for something that happens on another thread or in the event loop.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace vz::testing_support {

// Polls until `done` holds, running `meanwhile` between looks (the Qt event loop, for a test on the UI
// thread); false when the limit passed first. The limit only keeps a broken build from hanging.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(20),
                    const std::function<void()>& meanwhile = {}) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (meanwhile) meanwhile();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace vz::testing_support
