// For the protocol tests of the host and of the desk's link: the built vidazuro-host (VZ_HOST_BINARY)
// running in a temporary program folder of its own on a free port. The one fixture of a running host.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "common/text.h"

namespace vz::testing_support {

// A running vidazuro-host with a program folder of its own.
class HostProcess {
 public:
  // `settings` is the text of the host's sys_gsgl.ini.
  explicit HostProcess(const std::string& name, const std::string& settings = "[odbc]\nname=root\n") {
    folder_ = std::filesystem::temp_directory_path() / ("vz_host_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "sys_gsgl.ini") << settings;
    port_ = Launch(0);
  }
  ~HostProcess() {
    Stop();
    if (stdout_ >= 0) close(stdout_);
    std::filesystem::remove_all(folder_);
  }
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  std::uint16_t port() const { return port_; }
  // The running host's process id; 0 when it is not running.
  pid_t pid() const { return pid_ > 0 ? pid_ : 0; }
  const std::filesystem::path& folder() const { return folder_; }

  // Sends SIGTERM and waits up to 10 s; answers the exit status (-1 when it did not end in time).
  int Stop() {
    if (pid_ <= 0) return exit_status_;
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);  // a paused host must run to end
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_status_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return -1;
  }

  // Starts the stopped host again in its folder on the port it had, as a restarted server would;
  // false when it does not serve there.
  // With record_output the host logs every request and reply (the console's 记录输出信息) to its monthly
  // log file in its folder.
  bool StartAgain(bool record_output = false) {
    if (pid_ > 0 || port_ == 0) return false;
    record_output_ = record_output;
    if (stdout_ >= 0) close(stdout_);
    stdout_ = -1;
    return Launch(port_) == port_;
  }

  // Freezes the host: it keeps its connections but answers nothing (a hung host). Returns once every
  // thread of the host has stopped; Kill ends a frozen host.
  bool Pause() {
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
    const auto tasks = std::filesystem::path("/proc") / std::to_string(pid_) / "task";
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      bool all_stopped = true;
      std::error_code error;
      for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which stands in parentheses.
        const auto name_end = line.rfind(')');
        if (name_end == std::string::npos || name_end + 2 >= line.size() || line[name_end + 2] != 'T')
          all_stopped = false;
      }
      if (!error && all_stopped) return true;
    }
    return false;
  }

  // Lets a paused host run on.
  bool Resume() { return pid_ > 0 && kill(pid_, SIGCONT) == 0; }

  // Ends the host at once, as a crash or a power cut would, and waits for it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  // Reads what the host prints until the text appears in what it printed since it was launched; false
  // when the host stops printing (ended, or silent for a minute) without it.
  bool WaitForOutput(std::string_view text) {
    pollfd p{stdout_, POLLIN, 0};
    while (output_.find(text) == std::string::npos) {
      char c[256];
      if (stdout_ < 0 || poll(&p, 1, 60000) <= 0) return false;
      const ssize_t n = read(stdout_, c, sizeof c);
      if (n <= 0) return false;
      output_.append(c, static_cast<std::size_t>(n));
    }
    return true;
  }

  // The file naming the date-time the host sets as now() on every client's session (vidazuro-host
  // --test-clock); absent or empty, the sessions run on the clock.
  std::filesystem::path TestClockFile() const { return folder_ / "test-clock.txt"; }

  // What the host printed since it was launched, as read so far.
  const std::string& Output() const { return output_; }

  std::string ErrorLog() const {
    std::ifstream in(folder_ / "log_Error.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return GbkToUtf8(bytes.str());
  }

 private:
  // Runs the host on the port (0: a free one) and answers the port it serves on, 0 when it does not.
  std::uint16_t Launch(std::uint16_t port) {
    int out[2];
    if (pipe(out) != 0) return 0;
    const std::string port_text = std::to_string(port);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      // Every test host reads its clock file (TestClockFile), so a test may pin the clock of the sessions.
      const std::string clock = TestClockFile().string();
      execl(VZ_HOST_BINARY, VZ_HOST_BINARY, "--home", folder_.c_str(), "--port", port_text.c_str(),
            "--test-clock", clock.c_str(), record_output_ ? "--record-output" : static_cast<char*>(nullptr),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    stdout_ = out[0];
    output_.clear();
    return ReadPort();
  }

  // The host prints "listening on port N" once it serves.
  std::uint16_t ReadPort() {
    pollfd p{stdout_, POLLIN, 0};
    while (output_.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char c[256];
      ssize_t n = read(stdout_, c, sizeof c);
      if (n <= 0) break;
      output_.append(c, static_cast<std::size_t>(n));
    }
    std::smatch m;
    if (!std::regex_search(output_, m, std::regex("listening on port (\\d+)"))) return 0;
    return static_cast<std::uint16_t>(std::stoi(m[1]));
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string output_;  // what the host printed since it was launched, as read so far
  int exit_status_ = -1;
  std::uint16_t port_ = 0;
  bool record_output_ = false;
};

}  // namespace vz::testing_support
