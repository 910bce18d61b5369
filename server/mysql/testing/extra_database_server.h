// A MariaDB server of a test's own beside the private test server: tools/mariadb-local.sh in a folder of
// its own on a free loopback port, with server options of its own (a replication primary's log-bin and
// server-id, a replica's read_only, a one-node Galera cluster's wsrep settings). Stopped and its folder
// removed when the object goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

class ExtraDatabaseServer {
 public:
  // `name` names its folder; each option is one line of the server's section ("server-id=2").
  ExtraDatabaseServer(std::string_view name, std::vector<std::string> options);
  ~ExtraDatabaseServer();
  ExtraDatabaseServer(const ExtraDatabaseServer&) = delete;
  ExtraDatabaseServer& operator=(const ExtraDatabaseServer&) = delete;

  // Makes its data folder and starts it; false with problem() saying why (the script's output).
  [[nodiscard]] bool Start();
  // Shuts it down and waits for it; false with problem().
  [[nodiscard]] bool Stop();

  unsigned port() const { return port_; }
  // Root's login to it, with the password of the test server (the script sets the same).
  MysqlSettings RootSettings(std::string_view database = {}) const;
  const std::string& problem() const { return problem_; }

  // A loopback port nobody listens on now.
  static unsigned FreePort();

 private:
  bool Run(const std::string& command);

  std::string folder_;
  std::vector<std::string> options_;
  unsigned port_;
  std::string problem_;
  bool started_ = false;
};

}  // namespace vz::testing_support
