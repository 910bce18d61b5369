// For the tests of the host's start and of its own MariaDB server: the built vidazuro-host
// (VZ_HOST_BINARY) as a child process on a program folder the test prepared, headless; a thread
// collects everything it writes to standard output and error, which the test waits on.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "common/testing/wait_for.h"

namespace vz::testing_support {

class HostChild {
 public:
  explicit HostChild(const std::filesystem::path& folder) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      // The port of the test's own server must not reach the host: it comes from the settings.
      unsetenv("VIDAZURO_MYSQL_PORT");
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execl(VZ_HOST_BINARY, VZ_HOST_BINARY, "--home", folder.c_str(), "--port", "0",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] {
      char chunk[512];
      for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
        std::lock_guard lock(mutex_);
        output_.append(chunk, static_cast<std::size_t>(n));
      }
      close(fd);
      ended_ = true;
    });
  }
  ~HostChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
  }
  HostChild(const HostChild&) = delete;
  HostChild& operator=(const HostChild&) = delete;

  // Everything the host wrote so far.
  std::string Output() const {
    std::lock_guard lock(mutex_);
    return output_;
  }

  // The first match of the pattern in the output from byte `from` on, once there is one; false when
  // the limit passed or the host's output ended first.
  bool WaitFor(const std::regex& pattern, std::smatch& match, std::chrono::milliseconds limit,
               std::size_t from = 0) {
    bool found = false;
    Watch(
        [&] {
          const std::string text = Output();
          matched_text_ = text.substr(std::min(from, text.size()));  // the match points into it
          found = std::regex_search(matched_text_, match, pattern);
          return found;
        },
        limit);
    return found;
  }

  // Line by line from where the last call stopped: the next whole line that matches.
  bool WaitForLine(const std::regex& pattern, std::smatch& match, std::chrono::milliseconds limit) {
    bool found = false;
    Watch(
        [&] {
          const std::string text = Output();
          for (std::size_t end; !found && (end = text.find('\n', next_line_)) != std::string::npos;) {
            matched_text_ = text.substr(next_line_, end - next_line_);  // the match points into it
            next_line_ = end + 1;
            found = std::regex_search(matched_text_, match, pattern);
          }
          return found;
        },
        limit);
    return found;
  }

  // SIGTERM, then the exit status (-1 when it did not end within the limit).
  int Stop(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int code = -1;
    testing_support::WaitFor(
        [&] {
          int status = 0;
          if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
          pid_ = -1;
          code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          return true;
        },
        limit, Pause);
    return code;
  }

 private:
  // Looks at the output until `found` holds, the host's output ended or the limit passed.
  void Watch(const std::function<bool()>& found, std::chrono::milliseconds limit) {
    testing_support::WaitFor(
        [&] {
          const bool ended = ended_;  // read first: output written before the end is looked at
          return found() || ended;
        },
        limit, Pause);
  }
  // Between looks: the output is read whole each time, so not too often.
  static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

  pid_t pid_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string output_;
  std::atomic<bool> ended_{false};
  std::size_t next_line_ = 0;
  std::string matched_text_;
};

}  // namespace vz::testing_support
