// The host's output lines (`LogOutput`): kept in the output list that the console shows and appended
// to the monthly log file, both only while output recording is switched on; a failure of the host's
// own work (`ReportHostFailure`) is kept whether or not it is. Callable from any thread. Whatever links
// make the host print, a line holds at most an excerpt of kMessageExcerptBytes, and the month's file
// is renamed to "<name>.1" (replacing the one before) when it would pass its size, so that it and the
// generation kept take at most about twice that size on disk.
#pragma once

#include <atomic>
#include <cstdint>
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

// The size at which the month's output log goes aside as its one kept generation.
inline constexpr std::uintmax_t kOutputLogRotateBytes = 16u << 20;

class OutputLog {
 public:
  // More lines than this empty the list at the next call.
  static constexpr std::size_t kMaxListedLines = 100;

  explicit OutputLog(std::uintmax_t rotate_bytes = kOutputLogRotateBytes) : rotate_bytes_(rotate_bytes) {}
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
  // Lists the line and hands it to the listener, or writes it to standard error while there is none,
  // whether or not recording is on; the monthly file takes it while recording is on.
  void Report(std::string_view text);
  std::vector<std::string> Lines() const;

 private:
  // Under the lock: the line into the list, to the listener, and into the file while recording.
  void ListLine(std::string_view text);
  // Under the lock: the record appended to the month's file, which first goes aside when the record
  // would take it past its size.
  void WriteRecord(const std::string& record);

  const std::uintmax_t rotate_bytes_;
  mutable std::mutex mutex_;
  // Also read without the lock: every request asks whether to log it.
  std::atomic<bool> recording_{false};
  std::FILE* file_ = nullptr;
  std::filesystem::path path_;  // of the month's file while it is open
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> listener_;
};

// The host's one output log.
OutputLog& ProcessOutputLog();

// One output line of the host, from any thread.
void LogOutput(std::string_view text);

// A failure of the host's own work that nobody asked for, from any thread: appended to the error log
// (log_Error.ini) and reported on the output log, so that it is seen without output recording.
void ReportHostFailure(std::string_view text);

// A failed step of the host's timed work for one company ("信息推送", "短信", "自动备份", ...):
// ReportHostFailure of a line naming the company, the work and why.
void ReportTimedWorkFailure(std::string_view database, std::string_view work, std::string_view why);

}  // namespace vz
