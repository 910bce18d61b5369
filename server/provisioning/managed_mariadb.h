// The MariaDB server that the host installs and runs itself below its program folder: a data folder
// made by mariadb-install-db, a configuration written by the host, and mariadbd started and stopped
// by the host. Whether it runs is read from its pid file and a connection check.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <mutex>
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
  // Names the server process that a host of this folder started last (its pid and start time): a
  // server started otherwise with the same configuration is none of the hosts' to stop.
  std::filesystem::path HostStartRecord() const { return ServerFolder() / "run" / "started-by-host"; }
  // Held while a server is started, so that hosts sharing the folder start one server, not two.
  std::filesystem::path StartLockFile() const { return ServerFolder() / "run" / "start.lock"; }
  // Held, shared, by each host that runs on the folder (ManagedServerUse).
  std::filesystem::path HostsLockFile() const { return program_folder_ / ".vidazuro-mariadb-hosts.lock"; }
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
  // The server that runs now is the one a host of this folder started (HostStartRecord).
  bool RunsAsStartedByHost() const;
  // The server accepts connections on its port.
  bool Answers() const;
  // Starts mariadbd in a session of its own (it outlives a host that is killed) and waits until it
  // accepts connections. True at once when it runs already, also when another host of the folder
  // started it meanwhile.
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

// The hosts running on one program folder share its server. Each counts itself in while it runs (a
// shared lock on HostsLockFile, which a host that dies lets go of by itself); the last one to end
// stops the server when a host of the folder started it, and leaves a server started otherwise alone.
class ManagedServerUse {
 public:
  ManagedServerUse() = default;
  // Lets go without stopping anything.
  ~ManagedServerUse();
  ManagedServerUse(const ManagedServerUse&) = delete;
  ManagedServerUse& operator=(const ManagedServerUse&) = delete;

  // Counts this host in before it looks at the server; waits while the last host of the folder stops
  // it. Once is enough; false when the lock file cannot be opened.
  bool Join(const ManagedMariadb& server);
  // Counts this host out. When no other host of the folder is counted in, stops the server if a host
  // of the folder started it. A host that never joined stops nothing. False with the stop's error.
  [[nodiscard]] bool Leave(ManagedMariadb server, std::string& error);

 private:
  std::mutex mutex_;
  int lock_ = -1;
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
