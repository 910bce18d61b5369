#include "server/request/reply.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <mutex>

#include "common/json_object.h"
#include "common/text.h"
#include "server/request/output_log.h"

namespace vz {

namespace {

struct ErrorLog {
  std::mutex mutex;  // records of concurrent failures are written one after the other, whole
  std::filesystem::path path;
};

ErrorLog& TheErrorLog() {
  static ErrorLog log;
  return log;
}

std::string WithoutCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// The data text as a JSON array, or empty when it does not read as a list of values.
std::string DataArray(std::string_view data) {
  JsonObject list;
  std::string literal;
  literal.reserve(data.size() + 2);
  literal += '[';
  literal += WithoutCrLf(data);
  literal += ']';
  if (!list.Parse(literal) || list.GetValueType() != kJsonTypeArray) return {};
  return list.ToJson();
}

}  // namespace

void SetErrorLogFolder(const std::filesystem::path& folder) {
  ErrorLog& log = TheErrorLog();
  std::lock_guard lock(log.mutex);
  log.path = folder.empty() ? std::filesystem::path() : folder / std::string(kErrorLogFileName);
}

void AppendErrorLog(std::string_view message) {
  ErrorLog& log = TheErrorLog();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string record = Utf8ToGbk("\r\n" + FormatLogTime(local) + "\r\n") + Utf8ToGbk(message) + "\r\n";
  std::lock_guard lock(log.mutex);
  if (log.path.empty()) return;
  int fd = open(log.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::size_t done = 0;
  while (done < record.size()) {
    ssize_t n = write(fd, record.data() + done, record.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

std::string BuildReply(std::string_view code, std::string_view message, std::string_view data,
                       bool with_data) {
  std::string clean_message;
  clean_message.reserve(message.size());
  for (char c : message) {
    if (c != '\'') clean_message.push_back(c);
  }
  std::string reply = "{\"code\":" + JsonQuote(code) + ",\"message\":" + JsonQuote(clean_message);
  if (with_data) {
    std::string array = DataArray(data);
    if (!array.empty()) reply += ",\"data\":" + array;
  }
  reply += "}";
  if (std::fabs(LeadingNumber(code) - 200.0) > kNumberTolerance) AppendErrorLog(clean_message);
  return reply;
}

}  // namespace vz

namespace vz {

std::string NotAvailableReply(std::string_view request) {
  return BuildReply("400", "此功能开发中。" + std::string(request));
}

}  // namespace vz
