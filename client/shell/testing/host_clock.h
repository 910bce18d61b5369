// A host whose clock is not the workstation's: the host's connection of a logged-in desk reads a fixed
// date-time as now() until the clock is let go again. No client may set its session's clock, so the test
// names it in the file the test host reads before each request (vidazuro-host --test-clock).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "client/data/data_client.h"
#include "client/shell/testing/desk_host.h"

namespace vz::testing_support {

// Success once the host's now() for the desk of `client` reads `at` ("YYYY-MM-DD HH:MM:SS"); else what
// went wrong.
inline testing::AssertionResult PinHostClock(DeskHost& host, DataClient& client, std::string_view at) {
  std::ofstream(host.folder() / "test-clock.txt", std::ios::trunc) << at << "\n";
  const std::string now = client.SelectFirst("select now() as s1 ").Get("s1");
  if (now == at) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the host's now() reads " << now << " (" << client.GetLastError() << ")";
}

// The host's now() follows its clock again.
inline void ReleaseHostClock(DeskHost& host) {
  std::error_code ignored;
  std::filesystem::remove(host.folder() / "test-clock.txt", ignored);
}

}  // namespace vz::testing_support
