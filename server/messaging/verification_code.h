// `yzcode`: before a company account is set up, its mobile number is confirmed with a six-digit
// code sent by SMS through the host's own account at cloud service A. The reply hands the code to
// the client; the host keeps no copy. Requests are limited per number and per peer address, since
// each one costs an SMS and looks into the register of accounts.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/messaging/sms_gateway.h"
#include "server/messaging/sms_service_settings.h"
#include "server/mysql/mysql_connection.h"

namespace vz {

inline constexpr std::string_view kCodeRequestsTooFrequentText = "获取验证码太频繁，请稍后再试。";

// A whole number from 100000 to 999999 drawn from the system's cryptographic random source; empty
// when that source fails.
std::string DrawVerificationCode();
// The SMS text that carries a code.
std::string VerificationCodeText(std::string_view code);

struct CodeRateLimits {
  std::chrono::seconds window{600};
  int per_number = 3;
  int per_address = 10;
};

// Counts the requests of each number and each address in a sliding window. Thread-safe.
class CodeRateLimiter {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Clock = std::function<TimePoint()>;

  explicit CodeRateLimiter(CodeRateLimits limits = {}, Clock clock = nullptr);

  // Counts one request; false, counting nothing, when the number or the address has used up its
  // requests of the window.
  [[nodiscard]] bool Allow(std::string_view number, std::string_view address);

 private:
  using Times = std::deque<TimePoint>;
  using Table = std::unordered_map<std::string, Times>;
  void Forget(Table& table, TimePoint now);

  const CodeRateLimits limits_;
  const Clock clock_;
  std::mutex mutex_;
  Table numbers_;
  Table addresses_;
};

struct VerificationCodeOptions {
  // Root's login to the register database (`useradmin`, table `usercompany`).
  MysqlSettings register_login;
  CloudSmsAccount own_account;
  CodeRateLimits limits;
};

class VerificationCodeService {
 public:
  VerificationCodeService(SmsGateway gateway, VerificationCodeOptions options,
                          CodeRateLimiter::Clock clock = nullptr);

  // The reply to `yzcode`: code 200 with data [{"yzcode": code}] once the service took the SMS,
  // otherwise code 400 with the reason. Called from the request worker threads.
  std::string SendVerificationCode(std::string_view request, std::string_view peer_address);

 private:
  std::string CheckRegister(const std::string& mobile) const;

  const SmsGateway gateway_;
  const VerificationCodeOptions options_;
  CodeRateLimiter limiter_;
};

// The console's test message: a code text to the test number with the host's own account. Answers
// what the console shows: "成功", or "失败" followed by the service's answer.
std::string SendConsoleTestCode(const SmsGateway& gateway, const SmsServiceSettings& settings);

}  // namespace vz
