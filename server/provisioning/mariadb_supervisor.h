// Keeps the host's managed MariaDB server running: a thread watches its process, and when it ends
// without the operator asking, logs how it ended and starts it again, with a growing pause between
// failed tries. On Linux the host that started the server is its service manager.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "server/provisioning/managed_mariadb.h"

namespace vz {

struct SupervisorOptions {
  // How often the process is looked at.
  std::chrono::milliseconds poll_interval{250};
  // The pause after the first failed try, doubled after each further one up to the longest.
  std::chrono::milliseconds first_pause{1000};
  std::chrono::milliseconds longest_pause{60000};
  // From this many failed tries in a row on, the log says plainly that the server keeps failing.
  int failures_before_warning = 3;
  // A server that ran this long since its last start counts as running well again.
  std::chrono::milliseconds stable_run{60000};
  // Each line for the operator, from the supervisor's thread.
  std::function<void(const std::string& line)> log;
  // The state changed after an exit or a restart, from the supervisor's thread.
  std::function<void(const std::string& status, bool running)> status_changed;
};

class MariadbSupervisor {
 public:
  MariadbSupervisor(ManagedMariadb server, SupervisorOptions options);
  // Ends the watch; the server keeps running.
  ~MariadbSupervisor();
  MariadbSupervisor(const MariadbSupervisor&) = delete;
  MariadbSupervisor& operator=(const MariadbSupervisor&) = delete;

  // Watches the server that runs now (its pid file names it); when none runs, the first one that
  // does is watched.
  void Watch();
  // Stops watching and waits for a start the supervisor has under way: what follows (a stop the
  // operator asked for) is no unexpected exit.
  void Pause();
  bool watching() const;

  // The state for the console: running, restarting after an exit, failing to start, not watched.
  std::string StatusText() const;

 private:
  void Run();
  // One look at the process; on an unexpected exit, the restarts until the server runs again or
  // the watch ends. Called with operation_mutex_ held.
  void Check(std::unique_lock<std::mutex>& operation);
  bool RestartAfterExit(std::unique_lock<std::mutex>& operation);
  // Waits without operation_mutex_; false when the watch ended meanwhile.
  bool PauseBetweenTries(std::unique_lock<std::mutex>& operation, std::chrono::milliseconds pause);
  void SetStatus(std::string status, bool running);
  void Log(const std::string& line) const;

  ManagedMariadb server_;
  const SupervisorOptions options_;

  // Serialises the looks at the process and the starts with Pause: a start under way ends before
  // the operator's stop begins.
  std::mutex operation_mutex_;

  mutable std::mutex state_mutex_;
  std::condition_variable wake_;
  bool watching_ = false;
  bool ending_ = false;
  std::string status_;

  // Used by the supervisor's thread only (under operation_mutex_).
  std::optional<pid_t> watched_pid_;
  std::chrono::steady_clock::time_point started_at_{};
  int failed_tries_ = 0;

  std::thread thread_;
};

// How a process ended, from its wait status: "退出码 N" or "被信号 N（名称）终止".
std::string DescribeExitStatus(int wait_status);

}  // namespace vz
