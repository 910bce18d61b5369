/*
 * Finds the shared test server from environment variables read once at construction, and logs in
 * to it as root. RootSettings builds the login from those values, and ConnectRoot tries it and
 * records the outcome in problem_, which threads share under problem_mutex_.
 */
#include "server/mysql/testing/test_database_server.h"

#include <cstdlib>

#include "common/testing/temp_folder.h"

namespace vz {
namespace {

std::string Environment(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty text counts as set: only an absent one takes the fallback.
  return value != nullptr ? std::string(value) : std::string(fallback);
}

}  // namespace

TestDatabaseServer::TestDatabaseServer()
    : port_(DefaultMysqlPort()),
      password_(Environment("VIDAZURO_MYSQL_PASSWORD", "907125kpQM")),
      files_folder_(Environment("VIDAZURO_MYSQL_FILES", "")),
      port_from_environment_(std::getenv("VIDAZURO_MYSQL_PORT") != nullptr) {}

MysqlSettings TestDatabaseServer::RootSettings(std::string_view database) const {
  MysqlSettings settings;
  settings.port = port_;
  settings.user = "root";
  settings.password = password_;
  settings.database = std::string(database);
  settings.connect_timeout_seconds = 5;
  return settings;
}

bool TestDatabaseServer::ConnectRoot(MysqlConnection& connection, std::string_view database) {
  if (connection.Connect(RootSettings(database))) {
    // Locked only once Connect has returned, so a thread waiting for the server doesn't hold up
    // others that connect or read problem().
    std::lock_guard lock(problem_mutex_);
    problem_.clear();
    return true;
  }
  std::lock_guard lock(problem_mutex_);
  // The hint about the unset port appears only when the default port was used, to tell a missing
  // export from a server that is down.
  problem_ = "no MariaDB test server answered as root at 127.0.0.1:" + std::to_string(port_) +
             (port_from_environment_ ? "" : " (VIDAZURO_MYSQL_PORT is not set)") + ": " + connection.error() +
             ". Start one with tools/mariadb-local.sh start and export the variables that "
             "tools/mariadb-local.sh env prints (VIDAZURO_MYSQL_PORT, VIDAZURO_MYSQL_PASSWORD, "
             "VIDAZURO_MYSQL_FILES), or run tools/test.sh.";
  return false;
}

std::string TestDatabaseServer::UniqueName(std::string_view what) {
  return testing_support::UniqueTestName(what);
}

}  // namespace vz
