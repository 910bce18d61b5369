#include "server/request/output_log.h"

#include <sys/stat.h>

#include <iostream>

#include "common/text.h"
#include "server/request/reply.h"

namespace vz {

std::string FormatLogTime(const std::tm& t) {
  std::string text = std::to_string(t.tm_year + 1900) + "年" + std::to_string(t.tm_mon + 1) + "月" +
                     std::to_string(t.tm_mday) + "日";
  if (t.tm_sec != 0) {
    text +=
        std::to_string(t.tm_hour) + "时" + std::to_string(t.tm_min) + "分" + std::to_string(t.tm_sec) + "秒";
  } else if (t.tm_min != 0) {
    text += std::to_string(t.tm_hour) + "时" + std::to_string(t.tm_min) + "分";
  } else if (t.tm_hour != 0) {
    text += std::to_string(t.tm_hour) + "时";
  }
  return text;
}

std::string MonthlyLogFileName(const std::tm& t) {
  return "log-update-" + std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) + ".ini";
}

OutputLog::~OutputLog() {
  CloseMonthlyFile();
}

bool OutputLog::OpenMonthlyFile(const std::filesystem::path& folder, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  const std::filesystem::path path = folder / MonthlyLogFileName(local);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = file;
  path_ = file_ ? path : std::filesystem::path();
  return file_ != nullptr;
}

void OutputLog::CloseMonthlyFile() {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
  path_.clear();
}

void OutputLog::SetRecording(bool on) {
  std::lock_guard lock(mutex_);
  recording_ = on;
}

bool OutputLog::recording() const {
  return recording_.load();
}

void OutputLog::SetListener(std::function<void(const std::string&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void OutputLog::Log(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (lines_.size() > kMaxListedLines) lines_.clear();
  if (!recording_) return;
  ListLine(text);
}

void OutputLog::Report(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (lines_.size() > kMaxListedLines) lines_.clear();
  ListLine(text);
  if (!listener_) std::cerr << lines_.back() << std::endl;
}

void OutputLog::ListLine(std::string_view text) {
  // A line may carry what a link sent (a refusal names its text): only an excerpt is kept.
  std::string line = TextExcerpt(text, kMessageExcerptBytes);
  if (recording_ && file_) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    WriteRecord(Utf8ToGbk("\r\n" + FormatLogTime(local)) + Utf8ToGbk(line) + "\r\n");
  }
  lines_.push_back(std::move(line));
  if (listener_) listener_(lines_.back());
}

void OutputLog::WriteRecord(const std::string& record) {
  if (struct stat status{}; fstat(fileno(file_), &status) == 0 && status.st_size > 0 &&
                            static_cast<std::uintmax_t>(status.st_size) + record.size() > rotate_bytes_) {
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::rename(path_, path_.string() + ".1", ignored);
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) return;
  }
  std::fwrite(record.data(), 1, record.size(), file_);
  std::fflush(file_);
}

std::vector<std::string> OutputLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

OutputLog& ProcessOutputLog() {
  static OutputLog log;
  return log;
}

void LogOutput(std::string_view text) {
  ProcessOutputLog().Log(text);
}

void ReportHostFailure(std::string_view text) {
  AppendErrorLog(text);
  ProcessOutputLog().Report(text);
}

void ReportTimedWorkFailure(std::string_view database, std::string_view work, std::string_view why) {
  ReportHostFailure("定时任务出错，数据库：" + std::string(database) + "，" + std::string(work) + "：" +
                    std::string(why));
}

}  // namespace vz
