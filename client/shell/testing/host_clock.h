// A host whose clock is not the workstation's: the host's connection of a logged-in desk reads a fixed
// date-time as now() until the clock is let go again. The session's timestamp is the desk's own
// setting (the company account makes no function that could set it), so the desk's connection sets it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "client/data/data_client.h"
#include "client/shell/testing/desk_host.h"

namespace vz::testing_support {

// Success once the host's now() for the desk of `client` reads `at` ("YYYY-MM-DD HH:MM:SS"); else what
// went wrong.
inline testing::AssertionResult PinHostClock(DeskHost&, DataClient& client, std::string_view at) {
  (void)client.SelectFirst("set timestamp = unix_timestamp('" + std::string(at) + "')");
  const std::string now = client.SelectFirst("select now() as s1 ").Get("s1");
  if (now == at) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the host's now() reads " << now << " (" << client.GetLastError() << ")";
}

// The host's now() for the desk follows its clock again.
inline void ReleaseHostClock(DataClient& client) {
  (void)client.SelectFirst("set timestamp = default");
}

}  // namespace vz::testing_support
