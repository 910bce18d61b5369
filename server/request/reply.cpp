#include "server/request/reply.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>

#include "common/json_object.h"
#include "common/text.h"
#include "server/request/output_log.h"

namespace vz {

namespace {

// One company's share of the log: the bytes it may still add, when that was reckoned, and the records
// left out since its last one written.
struct LogShare {
  double bytes = kErrorLogShareBytes;
  std::chrono::steady_clock::time_point reckoned = std::chrono::steady_clock::now();
  std::uint64_t left_out = 0;
};

struct ErrorLog {
  std::mutex mutex;  // records of concurrent failures are written one after the other, whole
  std::filesystem::path path;
  std::map<std::string, LogShare, std::less<>> shares;
};

// The company whose records the thread logs; nothing for the host's own.
thread_local std::optional<std::string> logging_company;

ErrorLog& TheErrorLog() {
  static ErrorLog log;
  return log;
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

ErrorLogShare::ErrorLogShare(std::string_view company) : previous_(std::move(logging_company)) {
  std::string lower(company);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  logging_company = std::move(lower);
}

ErrorLogShare::~ErrorLogShare() {
  logging_company = std::move(previous_);
}

void SetErrorLogFolder(const std::filesystem::path& folder) {
  ErrorLog& log = TheErrorLog();
  std::lock_guard lock(log.mutex);
  log.path = folder.empty() ? std::filesystem::path() : folder / std::string(kErrorLogFileName);
}

std::string TextExcerpt(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "…（共 " + std::to_string(text.size()) + " 字节）";
}

void AppendErrorLog(std::string_view message) {
  ErrorLog& log = TheErrorLog();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string record = Utf8ToGbk("\r\n" + FormatLogTime(local) + "\r\n") +
                       Utf8ToGbk(TextExcerpt(message, kMessageExcerptBytes)) + "\r\n";
  std::lock_guard lock(log.mutex);
  if (log.path.empty()) return;
  if (logging_company) {
    LogShare& share = log.shares[*logging_company];
    const auto now = std::chrono::steady_clock::now();
    const double minutes = std::chrono::duration<double, std::ratio<60>>(now - share.reckoned).count();
    share.bytes = std::min<double>(kErrorLogShareBytes, share.bytes + minutes * kErrorLogShareBytesPerMinute);
    share.reckoned = now;
    if (static_cast<double>(record.size()) > share.bytes) {
      ++share.left_out;
      return;
    }
    share.bytes -= static_cast<double>(record.size());
    if (share.left_out > 0) {
      record += Utf8ToGbk("（此前本公司另有 " + std::to_string(share.left_out) +
                          " 条错误记录超出本公司的日志份额，没有写入）") +
                "\r\n";
      share.left_out = 0;
    }
  }
  int fd = open(log.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // A log about to pass its size goes aside as the one generation kept, and a new one starts.
  if (struct stat status{};
      fstat(fd, &status) == 0 && status.st_size > 0 &&
      static_cast<std::uintmax_t>(status.st_size) + record.size() > kErrorLogRotateBytes) {
    close(fd);
    std::error_code ignored;
    std::filesystem::rename(log.path, log.path.parent_path() / std::string(kRotatedErrorLogFileName),
                            ignored);
    fd = open(log.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
  }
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
  const bool success = std::fabs(LeadingNumber(code) - 200.0) <= kNumberTolerance;
  // A refusal may name what it refused: only an excerpt of a long text goes back, and to the log.
  const std::string bounded = success ? std::string() : TextExcerpt(message, kMessageExcerptBytes);
  std::string clean_message;
  clean_message.reserve(message.size());
  for (char c : success ? message : std::string_view(bounded)) {
    if (c != '\'') clean_message.push_back(c);
  }
  std::string reply = "{\"code\":" + JsonQuote(code) + ",\"message\":" + JsonQuote(clean_message);
  if (with_data) {
    std::string array = DataArray(data);
    if (!array.empty()) reply += ",\"data\":" + array;
  }
  reply += "}";
  if (!success) AppendErrorLog(clean_message);
  return reply;
}

}  // namespace vz

namespace vz {

namespace {

bool IsNameCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) || c == '_' || c == '$' || byte >= 0x80;
}

// The request with every value compared with or given to the staff password column (MM = '...', also
// `MM`, a.MM and mm) replaced by "***": a login carries the typed password in its query, a password
// change in its update.
std::string MaskPasswordValues(std::string text) {
  const auto skip_blanks = [&text](std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
      ++at;
    return at;
  };
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (std::toupper(static_cast<unsigned char>(text[at])) != 'M' ||
        std::toupper(static_cast<unsigned char>(text[at + 1])) != 'M')
      continue;
    if (at > 0 && IsNameCharacter(text[at - 1])) continue;
    std::size_t next = at + 2;
    if (next < text.size() && IsNameCharacter(text[next])) continue;
    if (next < text.size() && text[next] == '`') ++next;
    next = skip_blanks(next);
    if (next >= text.size() || text[next] != '=') continue;
    next = skip_blanks(next + 1);
    if (next >= text.size()) break;
    std::size_t start = next;
    std::size_t end = next;
    if (const char quote = text[next]; quote == '\'' || quote == '"') {
      start = end = next + 1;
      // To the closing quote: a backslash escapes the next character, a doubled quote stands for one.
      while (end < text.size()) {
        if (text[end] == '\\') {
          end += 2;
        } else if (text[end] == quote && end + 1 < text.size() && text[end + 1] == quote) {
          end += 2;
        } else if (text[end] == quote) {
          break;
        } else {
          ++end;
        }
      }
      end = std::min(end, text.size());
    } else {
      while (end < text.size() && text[end] != ' ' && text[end] != '&' && text[end] != ')' &&
             text[end] != ',' && text[end] != ';' && text[end] != '\t' && text[end] != '\r' &&
             text[end] != '\n')
        ++end;
    }
    text.replace(start, end - start, "***");
    at = start + 2;
  }
  return text;
}

}  // namespace

std::string MaskPasswordMembers(std::string_view reply) {
  std::string text(reply);
  for (std::size_t at = 0; (at = text.find('"', at)) != std::string::npos; ++at) {
    if (at + 5 >= text.size() || std::toupper(static_cast<unsigned char>(text[at + 1])) != 'M' ||
        std::toupper(static_cast<unsigned char>(text[at + 2])) != 'M' || text[at + 3] != '"' ||
        text[at + 4] != ':' || text[at + 5] != '"')
      continue;
    const std::size_t start = at + 6;
    std::size_t end = start;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    end = std::min(end, text.size());
    text.replace(start, end - start, "***");
    at = start + 3;
  }
  return text;
}

std::string MaskSecretFields(std::string_view request) {
  std::string out;
  out.reserve(request.size());
  std::size_t start = 0;
  while (start <= request.size()) {
    std::size_t end = std::min(request.find('&', start), request.size());
    std::string_view pair = request.substr(start, end - start);
    std::size_t eq = pair.find('=');
    std::string name(pair.substr(0, eq));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool secret = eq != std::string_view::npos &&
                  (name.find("pass") != std::string::npos || name.find("pwd") != std::string::npos);
    out += secret ? std::string(pair.substr(0, eq + 1)) + "***" : std::string(pair);
    if (end < request.size()) out += '&';
    start = end + 1;
  }
  return MaskPasswordValues(std::move(out));
}

std::string NotAvailableReply(std::string_view request) {
  // Masked before it is cut, so that a password is never left half in the excerpt.
  return BuildReply("400", "此功能开发中。" + MaskSecretFields(request));
}

}  // namespace vz
