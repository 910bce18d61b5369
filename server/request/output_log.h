// The host's output lines (`LogOutput`): kept in the output list that the console shows and appended
// to the monthly log file, both only while output recording is switched on. Callable from any thread.
#pragma once

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The date and time as the host's log files write it: "2021年12月11日9时5分3秒", leaving out the
// seconds when they are 0, minutes and seconds when both are 0, and the whole time at midnight.
std::string FormatLogTime(const std::tm& time);

// "log-update-" followed by the year, the month without a leading zero and ".ini".
std::string MonthlyLogFileName(const std::tm& time);

class OutputLog {
 public:
  // More lines than this empty the list at the next call.
  static constexpr std::size_t kMaxListedLines = 100;

  OutputLog() = default;
  ~OutputLog();
  OutputLog(const OutputLog&) = delete;
  OutputLog& operator=(const OutputLog&) = delete;

  // Opens (creating it when missing) the log file of the month of `now` in the folder; that file
  // serves the whole run. False when it cannot be opened: lines then reach the list only.
  bool OpenMonthlyFile(const std::filesystem::path& folder, std::time_t now);
  void CloseMonthlyFile();

  void SetRecording(bool on);
  bool recording() const;
  // Called with each listed line, under the log's lock (the console's list, or standard error when
  // the host runs without one).
  void SetListener(std::function<void(const std::string&)> listener);

  void Log(std::string_view text);
  std::vector<std::string> Lines() const;

 private:
  mutable std::mutex mutex_;
  // Also read without the lock: every request asks whether to log it.
  std::atomic<bool> recording_{false};
  std::FILE* file_ = nullptr;
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> listener_;
};

// The host's one output log.
OutputLog& ProcessOutputLog();

// One output line of the host, from any thread.
void LogOutput(std::string_view text);

}  // namespace vz
