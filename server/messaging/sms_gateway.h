// The host's one way to the cloud SMS services: a send or a balance query goes to service A when a
// signature id is given and to service B otherwise. Callers count an answer of "ok" in any letter
// case as a sent SMS; every failure is a text for the caller's reply.
#pragma once

#include <string>
#include <string_view>

#include "server/messaging/sms_service_settings.h"

namespace vz {

inline constexpr std::string_view kSmsServiceUnreachableText =
    "发送数据失败，未能连接到服务器！请检查您的网络";

// Cloud SMS service B: form posts to "/msg/send" (HTTPS) and "/msg/balance" (HTTP) answered with a
// text whose status code stands after the first "," up to the first line feed.
class SecondarySmsClient {
 public:
  SecondarySmsClient(std::string host, std::string subaccount)
      : host_(std::move(host)), subaccount_(std::move(subaccount)) {}

  // The status text: "ok" when the service took the SMS.
  std::string Send(std::string_view account, std::string_view password, std::string_view mobile,
                   std::string_view text) const;
  // The balance, or the status text of a refusal.
  std::string GetBalance(std::string_view account, std::string_view password) const;

  // The status code of a reply; with `value` given, a status "0" reply's text after the line feed.
  static std::string ParseReply(std::string_view reply, std::string* value = nullptr);
  static std::string StatusText(std::string_view status);

 private:
  std::string UserName(std::string_view account) const;

  std::string host_;
  std::string subaccount_;
};

// True when a send's answer reads "ok" in any letter case: the service took the SMS.
bool IsSmsAccepted(std::string_view answer);

class SmsGateway {
 public:
  explicit SmsGateway(SmsServiceHosts hosts) : hosts_(std::move(hosts)) {}

  std::string Send(std::string_view signature_id, std::string_view account, std::string_view password,
                   std::string_view mobile, std::string_view text) const;
  std::string GetBalance(std::string_view signature_id, std::string_view account,
                         std::string_view password) const;

 private:
  SmsServiceHosts hosts_;
};

}  // namespace vz
