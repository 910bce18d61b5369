/*
 * Keeps one replaceable clock function for the whole process and reads the time from it, falling
 * back to the system clock while that function is empty.
 */
#include "client/documents/stamp_clock.h"

#include <chrono>
#include <utility>

#include "common/text.h"

namespace vz {

namespace {

std::function<std::string()>& InstalledClock() {
  static std::function<std::string()> clock;
  return clock;
}

}  // namespace

std::string StampNow() {
  if (const auto& clock = InstalledClock()) return clock();
  return FormatDateText(std::chrono::system_clock::now(), 3);
}

void SetStampClock(std::function<std::string()> clock) {
  InstalledClock() = std::move(clock);
}

}  // namespace vz
