// What the console of vidazuro-host works on, made once at start before any window: the request
// service and its listener, the console's own MariaDB connection, the host's MariaDB server, the
// console's copy of the MariaDB login, and the console's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/mariadb_supervisor.h"
#include "server/provisioning/mysql_admin.h"
#include "server/provisioning/mysql_installation.h"
#include "server/request/request_context.h"
#include "server/request/request_server.h"

namespace vz {

struct ConsoleHostOptions {
  std::filesystem::path program_folder;
  // The listener port; the protocol's port 19735 unless given (0 picks a free port).
  std::optional<std::uint16_t> listener_port;
  // The first start-up brings the host's MariaDB server up: starts it, or installs it on a machine
  // where none is installed and no server answers.
  bool prepare_database_server = true;
  // How long a wait of the threads really lasts (tests shorten the 6000 ms and 1000 ms waits).
  std::function<std::chrono::milliseconds(std::chrono::milliseconds)> pause_for;
  // Puts the verbs of other subsystems into the request service, before the listener starts.
  std::function<void(RequestContext&)> prepare_context;
  // Where the host's start-up lines go; standard output when empty.
  std::function<void(const std::string& line)> say;
};

// One line for the operator on how the host's MariaDB server came up.
std::string DescribeDatabaseServerStart(DatabaseServerStart start, const ManagedMariadb& server,
                                        const std::string& error);

class ConsoleHost {
 public:
  ConsoleHost(ServerSettings settings, ConsoleHostOptions options);
  // Ends the threads, closes the listener and stops the MariaDB server when this run started it.
  ~ConsoleHost();
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  const std::filesystem::path& program_folder() const { return options_.program_folder; }
  RequestContext& context() { return context_; }
  ConsoleConnection& console_connection() { return console_connection_; }
  void Say(const std::string& line) const;

  // The MariaDB login of the console's own connections (user `name`, the password, the company
  // database), which the administration window may change while the host runs.
  ServerSettings Settings() const;
  void SetMysqlLogin(const std::string& user, const std::string& password, const std::string& database);
  MysqlSettings ConsoleLogin(const std::string& database) const;

  // The listener. Start and stop never overlap, whichever thread asks.
  [[nodiscard]] bool StartListener(std::string& failure_text);
  void StopListener();
  bool ListenerStarted();
  std::uint16_t ListenPort() const;
  std::size_t HttpConnectionCount();

  // The host's own MariaDB server below the program folder.
  ManagedMariadb ManagedServer() const;
  MysqlInstallation Installation() const;
  DatabaseServerStart PrepareDatabaseServer(std::string& error);
  bool prepare_database_server() const { return options_.prepare_database_server; }
  // Starts or stops the host's server for the console; a server started here is stopped at the end.
  [[nodiscard]] bool StartManagedServer(std::string& error);
  [[nodiscard]] bool StopManagedServer(std::string& error);
  [[nodiscard]] bool InstallManagedServer(std::function<void(const std::string&)> progress,
                                          std::string& error);
  // Whoever shows the server's state (the console window) hears of an unexpected exit, of failing
  // restarts and of the server running again, on the supervisor's thread. An empty function ends it.
  void SetDatabaseServerListener(std::function<void(const std::string& status, bool running)> listener);

  // The console's threads: each body runs on a thread of its own; all end with StopThreads.
  void RunThread(std::function<void()> body);
  // Starts the monitor thread unless one was started already; true when this call started it.
  bool StartMonitorOnce(std::function<void()> body);
  // Waits for a period (as pause_for maps it); false as soon as the threads must end.
  bool Wait(std::chrono::milliseconds period);
  void StopThreads();

  // The push state of the reminder cycle: "0" off, "1" on, any other text an error.
  std::string PushState() const;
  void SetPushState(std::string state);

 private:
  ConsoleHostOptions options_;
  RequestContext context_;
  RequestServer server_;
  ConsoleConnection console_connection_;

  mutable std::mutex settings_mutex_;
  ServerSettings console_settings_;
  std::string push_state_;

  mutable std::mutex listener_mutex_;

  std::mutex server_mutex_;
  // Counts this host among those sharing the folder's server: the last of them to end stops it.
  ManagedServerUse server_use_;
  // Keeps the host's server running once it runs; paused for the stops the operator asks for.
  std::unique_ptr<MariadbSupervisor> supervisor_;
  std::mutex listener_mutex_for_status_;
  std::function<void(const std::string&, bool)> server_listener_;

  std::mutex threads_mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
  bool monitor_started_ = false;
};

}  // namespace vz
