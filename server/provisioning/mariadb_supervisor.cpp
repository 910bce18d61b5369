#include "server/provisioning/mariadb_supervisor.h"

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vz {

namespace {

std::string Seconds(std::chrono::milliseconds period) {
  const auto tenths = (period.count() + 50) / 100;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " s";
}

}  // namespace

std::string DescribeExitStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit code " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    std::string text = "killed by signal " + std::to_string(signal_number);
    if (const char* name = sigdescr_np(signal_number)) text += std::string(" (") + name + ")";
    if (WCOREDUMP(wait_status)) text += ", core dumped";
    return text;
  }
  return "wait status " + std::to_string(wait_status);
}

MariadbSupervisor::MariadbSupervisor(ManagedMariadb server, SupervisorOptions options)
    : server_(std::move(server)), options_(std::move(options)), status_("未监视") {
  thread_ = std::thread([this] { Run(); });
}

MariadbSupervisor::~MariadbSupervisor() {
  {
    std::lock_guard state(state_mutex_);
    ending_ = true;
    watching_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void MariadbSupervisor::Watch() {
  std::lock_guard operation(operation_mutex_);
  // Taken now, so that an end right after this call is already an end of the watched server.
  watched_pid_ = server_.RunningPid();
  started_at_ = std::chrono::steady_clock::now();
  std::lock_guard state(state_mutex_);
  watching_ = true;
  if (watched_pid_) status_ = "运行中";
}

void MariadbSupervisor::Pause() {
  {
    std::lock_guard state(state_mutex_);
    watching_ = false;
  }
  wake_.notify_all();
  // A start under way finishes first; the thread looks at nothing more until the next Watch.
  std::lock_guard operation(operation_mutex_);
  watched_pid_.reset();
  // Said to no one: whoever paused the watch reports the stop.
  std::lock_guard state(state_mutex_);
  status_ = "未监视";
}

bool MariadbSupervisor::watching() const {
  std::lock_guard state(state_mutex_);
  return watching_;
}

std::string MariadbSupervisor::StatusText() const {
  std::lock_guard state(state_mutex_);
  return status_;
}

void MariadbSupervisor::Run() {
  for (;;) {
    {
      std::unique_lock state(state_mutex_);
      wake_.wait_for(state, options_.poll_interval, [this] { return ending_; });
      if (ending_) return;
      if (!watching_) continue;
    }
    std::unique_lock operation(operation_mutex_);
    if (watching()) Check(operation);
  }
}

void MariadbSupervisor::Check(std::unique_lock<std::mutex>& operation) {
  const auto now = std::chrono::steady_clock::now();
  if (!watched_pid_) {
    watched_pid_ = server_.RunningPid();
    if (!watched_pid_) return;  // nothing runs yet: there is nothing to keep running
    started_at_ = now;
    SetStatus("运行中", true);
    return;
  }
  if (failed_tries_ > 0 && now - started_at_ >= options_.stable_run) failed_tries_ = 0;
  // A stopped (SIGSTOP) server still runs: only an ended process counts.
  if (server_.RunningPid() == watched_pid_) return;
  const pid_t pid = *watched_pid_;
  int status = 0;
  const pid_t reaped = waitpid(pid, &status, WNOHANG);
  if (reaped == 0) return;  // the host's child has not ended after all
  const std::string how = reaped == pid ? DescribeExitStatus(status)
                                        : std::string("exit status unknown: not started by this host");
  watched_pid_.reset();
  Log("the server ended unexpectedly (pid " + std::to_string(pid) + ", " + how + "); starting it again");
  SetStatus("意外退出，正在重新启动…", false);
  RestartAfterExit(operation);
}

bool MariadbSupervisor::RestartAfterExit(std::unique_lock<std::mutex>& operation) {
  for (int failures = 0;;) {
    if (failed_tries_ > 0) {
      const int doublings = std::min(failed_tries_ - 1, 16);
      const auto pause = std::min(options_.first_pause * (1 << doublings), options_.longest_pause);
      SetStatus("启动失败，" + Seconds(pause) + " 后再试（第 " + std::to_string(failed_tries_ + 1) + " 次）",
                false);
      if (!PauseBetweenTries(operation, pause)) return false;
    }
    ++failed_tries_;
    std::string error;
    if (server_.Start(error)) {
      watched_pid_ = server_.RunningPid();
      started_at_ = std::chrono::steady_clock::now();
      Log("started again on port " + std::to_string(server_.port()) +
          (watched_pid_ ? " (pid " + std::to_string(*watched_pid_) + ")" : std::string()));
      SetStatus("运行中（已重新启动）", true);
      return true;
    }
    ++failures;
    Log("starting the server again failed (try " + std::to_string(failures) + "): " + error);
    if (failures == options_.failures_before_warning ||
        (failures > options_.failures_before_warning && failures % 10 == 0)) {
      Log("the server keeps failing to start (" + std::to_string(failures) +
          " tries in a row); the host tries again at growing intervals up to every " +
          Seconds(options_.longest_pause) + ". See " + server_.ErrorLog().string());
    }
  }
}

bool MariadbSupervisor::PauseBetweenTries(std::unique_lock<std::mutex>& operation,
                                          std::chrono::milliseconds pause) {
  operation.unlock();
  {
    std::unique_lock state(state_mutex_);
    wake_.wait_for(state, pause, [this] { return ending_ || !watching_; });
  }
  operation.lock();
  std::lock_guard state(state_mutex_);
  return watching_ && !ending_;
}

void MariadbSupervisor::SetStatus(std::string status, bool running) {
  {
    std::lock_guard state(state_mutex_);
    if (status == status_) return;
    status_ = status;
  }
  if (options_.status_changed) options_.status_changed(status, running);
}

void MariadbSupervisor::Log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

}  // namespace vz
