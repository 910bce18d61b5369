// The MariaDB server that the host installs and runs itself below its program folder: a data folder
// made by mariadb-install-db, a configuration written by the host, and mariadbd started and stopped
// by the host. Whether it runs is read from its pid file and a connection check.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The folder of the managed server inside the program folder.
inline constexpr std::string_view kManagedServerFolder = "mysql";
// The folder the server may export into and load from (its secure_file_priv): the host's "temp".
inline constexpr std::string_view kExportFolder = "temp";

// The full path of a MariaDB program (mariadbd, mariadb-install-db, mariadb) from PATH or the
// system's sbin folders; empty when it is not installed.
std::filesystem::path FindMariadbProgram(std::string_view name);

class ManagedMariadb {
 public:
  ManagedMariadb(std::filesystem::path program_folder, unsigned port);

  std::filesystem::path ServerFolder() const { return program_folder_ / std::string(kManagedServerFolder); }
  std::filesystem::path ConfigFile() const { return ServerFolder() / "my.cnf"; }
  std::filesystem::path DataFolder() const { return ServerFolder() / "data"; }
  std::filesystem::path PidFile() const { return ServerFolder() / "run" / "mariadbd.pid"; }
  std::filesystem::path SocketFile() const { return ServerFolder() / "run" / "mariadbd.sock"; }
  std::filesystem::path ErrorLog() const { return ServerFolder() / "mariadbd.err"; }
  // The server's own temporary folder: a server starting up deletes every "#sql" file of its
  // temporary folder, so one shared with another server would destroy that server's files.
  std::filesystem::path TemporaryFolder() const { return ServerFolder() / "tmp"; }
  std::filesystem::path ExportFolder() const { return program_folder_ / std::string(kExportFolder); }
  unsigned port() const { return port_; }

  // The configuration text: port, socket, data folder, loopback only, gbk, lower-case table names,
  // a large packet limit and the export folder as the only folder for server-side files.
  std::string ConfigurationText() const;
  // Writes the configuration and makes the folders the server needs.
  [[nodiscard]] bool WriteConfiguration(std::string& error) const;

  // A data folder made by mariadb-install-db is there.
  bool IsInstalled() const;
  // Makes the data folder, then starts the server once with root's password set to the given one
  // (for 'root'@'localhost' and 'root'@'127.0.0.1'). The server runs afterwards. Refuses a folder
  // that holds an installation already.
  [[nodiscard]] bool Install(std::string_view root_password, std::string& error);

  // The process id of the running server from its pid file; nothing when the file is missing or its
  // process is gone or is no MariaDB server.
  std::optional<pid_t> RunningPid() const;
  // The server accepts connections on its port.
  bool Answers() const;
  // Starts mariadbd in a session of its own (it outlives a host that is killed) and waits until it
  // accepts connections. True at once when it runs already.
  [[nodiscard]] bool Start(std::string& error, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Asks the server to shut down and waits until its process has ended; a server still there after
  // the wait is killed, and the host's output log says so. True when none runs.
  [[nodiscard]] bool Stop(std::string& error, std::chrono::milliseconds timeout = std::chrono::seconds(60));

 private:
  bool Launch(const std::optional<std::filesystem::path>& init_file, std::string& error,
              std::chrono::milliseconds timeout);
  std::string ErrorLogTail() const;

  std::filesystem::path program_folder_;
  unsigned port_;
};

// Loads an SQL dump into a database with the MariaDB command-line client. The login reaches the
// client through an option file of mode 0600 in scratch_folder that is removed afterwards, never
// through its command line. False with the client's own error text.
[[nodiscard]] bool LoadSqlDump(const MysqlSettings& login, const std::filesystem::path& dump,
                               std::string_view database, const std::filesystem::path& scratch_folder,
                               std::string& error);

// The inbound rule that would open the listener's port in a firewall. The host changes no firewall:
// it reports the rule so that the operator can add it where one is in use.
std::string FirewallRuleReport(unsigned listener_port);

}  // namespace vz
