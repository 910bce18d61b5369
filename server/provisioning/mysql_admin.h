// The console's look after the local MariaDB server: its own connection (opened by the MySQL check,
// used by the monitor thread and the administration window), the account list, the process list and
// dropping the company database.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The console's MariaDB connection. Every use holds one lock, so opening, replacing, querying and
// closing never overlap between the threads that share it.
class ConsoleConnection {
 public:
  // Closes an open connection and opens a new one; answers the server's version text, empty when the
  // server did not answer.
  std::string Reopen(const MysqlSettings& settings);
  bool connected() const;
  // The server's version text on the open connection; empty when there is none or it broke.
  std::string ServerVersion();
  // Runs a statement on the open connection; nothing (and the error) when closed or failed.
  std::optional<MysqlResult> Query(std::string_view sql, std::string* error = nullptr);
  void Close();

 private:
  mutable std::mutex mutex_;
  MysqlConnection connection_;
};

// The version text when a new connection with these settings answers, else empty with the error.
std::string TestMysqlConnection(const MysqlSettings& settings, std::string* error = nullptr);

// One account of the server. The password hash is not read: the list shows only whether one is set.
struct MysqlAccountRow {
  std::string host;
  std::string user;
  bool has_password = false;
};
// The accounts on a connection of their own; nothing when the query fails.
std::optional<std::vector<MysqlAccountRow>> ListMysqlAccounts(const MysqlSettings& settings);

struct MysqlProcessRow {
  std::string id;
  std::string host;
  std::string user;
  std::string database;
  std::string time;
};
// SHOW PROCESSLIST on the console's connection; nothing when it fails.
std::optional<std::vector<MysqlProcessRow>> ListMysqlProcesses(ConsoleConnection& connection);

// Drops the company database on the console's connection. The name must be a plain identifier.
[[nodiscard]] bool DropCompanyDatabase(ConsoleConnection& connection, std::string_view database,
                                       std::string& error);

}  // namespace vz
