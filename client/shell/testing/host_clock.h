// A host whose clock is not the workstation's: the host's connection of a logged-in desk reads a fixed
// date-time as now() until the clock is let go again. The desk only sends selects of its own, so the
// clock is set through a function the test makes in the company database.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "client/data/data_client.h"
#include "client/shell/testing/desk_host.h"
#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

// Success once the host's now() for the desk of `client` reads `at` ("YYYY-MM-DD HH:MM:SS"); else what
// went wrong.
inline testing::AssertionResult PinHostClock(DeskHost& host, DataClient& client, std::string_view at) {
  MysqlConnection db;
  if (!host.Connect(db) ||
      !db.Execute("create function if not exists test_pin_clock(at datetime) returns int not deterministic "
                  "begin if at is null then set timestamp = default; else set timestamp = unix_timestamp(at); "
                  "end if; return 1; end"))
    return testing::AssertionFailure() << "no clock function: " << db.error();
  (void)client.SelectFirst("select test_pin_clock('" + std::string(at) + "') as p");
  const std::string now = client.SelectFirst("select now() as s1 ").Get("s1");
  if (now == at) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the host's now() reads " << now << " (" << client.GetLastError() << ")";
}

// The host's now() for the desk follows its clock again.
inline void ReleaseHostClock(DataClient& client) {
  (void)client.SelectFirst("select test_pin_clock(null) as p");
}

}  // namespace vz::testing_support
