// The reply of every verb but three: one compact JSON object with "code", "message" and, when the
// handler supplies data, "data" last. Each reply whose code is not "200" is also appended to
// log_Error.ini in the program folder. What one link sends can neither fill the disk nor the replies:
// a refusal's message and a log record hold at most an excerpt of a long text, and the log is rotated
// at a size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

inline constexpr std::string_view kErrorLogFileName = "log_Error.ini";
// The log before its last rotation: one generation is kept, so the two hold at most about twice
// kErrorLogRotateBytes.
inline constexpr std::string_view kRotatedErrorLogFileName = "log_Error.ini.1";
inline constexpr std::uintmax_t kErrorLogRotateBytes = 8u << 20;
// The most bytes of a message a log record or a refusal's message keeps (then the excerpt's mark).
inline constexpr std::size_t kMessageExcerptBytes = 4096;

// The reply of a save whose outcome the host cannot decide yet (it may still be stored, or may have
// been): the sender keeps it in doubt and sends the same request again later.
inline constexpr std::string_view kUndecidedCode = "202";
inline constexpr std::string_view kUndecidedText = "保存结果未知";

// The text itself when it has at most `max_bytes` bytes; otherwise its first bytes, at most `max_bytes`
// and cut where a UTF-8 character begins, followed by "…（共 N 字节）" with the whole text's length.
std::string TextExcerpt(std::string_view text, std::size_t max_bytes);

// The reply text. Single quotes are removed from the message; a message of a code other than 200 is
// cut to its excerpt of kMessageExcerptBytes. With `with_data` the data text (values
// in JavaScript literal syntax separated by commas, CR LF pairs ignored) becomes the array "data";
// a data text that cannot be read leaves "data" out. A code other than 200 logs the message.
std::string BuildReply(std::string_view code, std::string_view message, std::string_view data = {},
                       bool with_data = false);

// The 400 reply of a verb that is unknown, not accepted in the connection's state, or not served:
// the message "此功能开发中。" followed by the request text (secret fields masked; an excerpt of a long
// one), no data.
std::string NotAvailableReply(std::string_view request);

// The request text with the value of each password-like field (a name holding "pass" or "pwd" in any
// letter case), and each value compared with or given to the staff password column MM, replaced by
// "***", for a text that is echoed or logged.
std::string MaskSecretFields(std::string_view request);

// The reply with the value of each "MM" member (a staff row's password, as a login or a staff query
// returns it) replaced by "***", for a reply that is logged.
std::string MaskPasswordMembers(std::string_view reply);

// Appends one record (CR LF, local date and time, CR LF, message, CR LF) to the error log, the message
// cut to its excerpt of kMessageExcerptBytes. A log that would grow past kErrorLogRotateBytes is first
// renamed to log_Error.ini.1 (replacing the one before) and started again.
void AppendErrorLog(std::string_view message);

// What the links of one company may add to the error log: a share that holds kErrorLogShareBytes and
// fills again by kErrorLogShareBytesPerMinute. A record past its company's share is not written but
// counted, and the company's next record written says how many were left out: one company's links cannot
// push every company's records out of the log (alone they need more than two hours to fill it). The links
// not logged in share one more share; the host's own records (its timed work) are not bounded.
inline constexpr std::size_t kErrorLogShareBytes = 256u << 10;
inline constexpr std::size_t kErrorLogShareBytesPerMinute = 64u << 10;

// While it lives, the records the thread logs are the given company's (its database name, in any letter
// case; empty for a link not logged in): they count in its share of the error log.
class ErrorLogShare {
 public:
  explicit ErrorLogShare(std::string_view company);
  ~ErrorLogShare();
  ErrorLogShare(const ErrorLogShare&) = delete;
  ErrorLogShare& operator=(const ErrorLogShare&) = delete;

 private:
  std::optional<std::string> previous_;
};

// The folder of log_Error.ini; while it is not set (or set empty), nothing is logged.
void SetErrorLogFolder(const std::filesystem::path& folder);

}  // namespace vz
