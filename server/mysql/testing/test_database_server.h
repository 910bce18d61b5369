// The private MariaDB instance that database tests run against (tools/mariadb-local.sh), found through
// VIDAZURO_MYSQL_PORT, VIDAZURO_MYSQL_PASSWORD and VIDAZURO_MYSQL_FILES. When no server answers, the
// problem text says so and how to start one, so that a test can fail with it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

class TestDatabaseServer {
 public:
  // Reads the environment; unset variables take the defaults of tools/mariadb-local.sh.
  TestDatabaseServer();

  // Root's settings for the server, with an optional default database.
  MysqlSettings RootSettings(std::string_view database = {}) const;
  // The only folder the server may export into or load from (its secure_file_priv).
  const std::string& files_folder() const { return files_folder_; }

  // Connects as root; on failure `problem()` explains what was tried and what the server said.
  [[nodiscard]] bool ConnectRoot(MysqlConnection& connection, std::string_view database = {});
  // Tests connect from several threads at once, so the text is guarded and handed out as a copy.
  std::string problem() const {
    std::lock_guard lock(problem_mutex_);
    return problem_;
  }

  // A name no other test process uses at the same time: "vzt_" + what + "_" + process id + "_" + count.
  static std::string UniqueName(std::string_view what);

 private:
  unsigned port_;
  std::string password_;
  std::string files_folder_;
  bool port_from_environment_;
  mutable std::mutex problem_mutex_;
  std::string problem_;
};

namespace testing_support {

// The private server of a test program, one for all its tests.
inline TestDatabaseServer& Server() {
  static TestDatabaseServer server;
  return server;
}

}  // namespace testing_support

}  // namespace vz
