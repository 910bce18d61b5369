#include "server/messaging/verification_code.h"

#include <sys/random.h>

#include <cstdint>

#include "common/json_object.h"
#include "common/text.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"

namespace vz {

namespace {

constexpr std::size_t kMobileLength = 11;
// Above this many keys a table is swept whole, so that numbers seen once do not pile up.
constexpr std::size_t kSweepAbove = 10000;

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string DrawVerificationCode() {
  constexpr std::uint32_t kRange = 900000;
  // The largest multiple of the range that fits, so that every code is equally likely.
  constexpr std::uint32_t kLimit = UINT32_MAX - UINT32_MAX % kRange;
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::uint32_t value = 0;
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) return {};
    if (value < kLimit) return std::to_string(100000 + value % kRange);
  }
  return {};
}

std::string VerificationCodeText(std::string_view code) {
  return "您的验证码是 " + std::string(code) + "，有效期10分钟。";
}

CodeRateLimiter::CodeRateLimiter(CodeRateLimits limits, Clock clock)
    : limits_(limits), clock_(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

void CodeRateLimiter::Forget(Table& table, TimePoint now) {
  for (auto it = table.begin(); it != table.end();) {
    while (!it->second.empty() && now - it->second.front() >= limits_.window) it->second.pop_front();
    it = it->second.empty() ? table.erase(it) : std::next(it);
  }
}

bool CodeRateLimiter::Allow(std::string_view number, std::string_view address) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  if (numbers_.size() > kSweepAbove) Forget(numbers_, now);
  if (addresses_.size() > kSweepAbove) Forget(addresses_, now);
  Times& by_number = numbers_[std::string(number)];
  Times& by_address = addresses_[std::string(address)];
  for (Times* times : {&by_number, &by_address}) {
    while (!times->empty() && now - times->front() >= limits_.window) times->pop_front();
  }
  if (by_number.size() >= static_cast<std::size_t>(limits_.per_number) ||
      by_address.size() >= static_cast<std::size_t>(limits_.per_address)) {
    return false;
  }
  by_number.push_back(now);
  by_address.push_back(now);
  return true;
}

VerificationCodeService::VerificationCodeService(SmsGateway gateway, VerificationCodeOptions options,
                                                 CodeRateLimiter::Clock clock)
    : gateway_(std::move(gateway)),
      options_(std::move(options)),
      limiter_(options_.limits, std::move(clock)) {}

std::string VerificationCodeService::CheckRegister(const std::string& mobile) const {
  MysqlConnection connection;
  if (!connection.Connect(options_.register_login)) return "连接【useradmin】失败！";
  auto rows =
      connection.Query("select * from usercompany where  mobile ='" + connection.Escape(mobile) + "'");
  if (!rows) return connection.error();
  if (!rows->rows.empty()) return "您输入的手机号已注册过！";
  return {};
}

std::string VerificationCodeService::SendVerificationCode(std::string_view request,
                                                          std::string_view peer_address) {
  const std::string code = DrawVerificationCode();
  const std::string mobile = Trim(ExtractField(request, "mobile"));
  std::string error;
  if (mobile.size() != kMobileLength || !IsDigits(mobile)) {
    error = "手机位数错误。" + mobile;
  } else if (!limiter_.Allow(mobile, peer_address)) {
    error = kCodeRequestsTooFrequentText;
  } else {
    error = CheckRegister(mobile);
  }
  if (!error.empty()) return BuildReply("400", error);

  const CloudSmsAccount& own = options_.own_account;
  if (Trim(own.signature_id).empty()) return BuildReply("400", "没有发送功能！");
  if (code.empty()) return BuildReply("400", "验证码生成失败！");
  std::string answer =
      gateway_.Send(own.signature_id, own.account, own.password, mobile, VerificationCodeText(code));
  if (!IsSmsAccepted(answer)) return BuildReply("400", answer);
  JsonObject data;
  data.SetJson("yzcode", JsonQuote(code));
  return BuildReply("200", "", data.ToJson(), true);
}

std::string SendConsoleTestCode(const SmsGateway& gateway, const SmsServiceSettings& settings) {
  const CloudSmsAccount& own = settings.own_account;
  std::string answer = gateway.Send(own.signature_id, own.account, own.password, settings.test_mobile,
                                    VerificationCodeText(settings.test_code));
  return IsSmsAccepted(answer) ? "成功" : "失败" + answer;
}

}  // namespace vz
