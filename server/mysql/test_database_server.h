// The benchmark's way to the test server until it includes the test library's header itself; tests
// include server/mysql/testing/test_database_server.h.
#pragma once

#include "server/mysql/testing/test_database_server.h"
