#include "server/messaging/sms_gateway.h"

#include "common/cloud_sms_client.h"
#include "common/text.h"

namespace vz {

namespace {

struct StatusEntry {
  std::string_view status;
  std::string_view text;
};

constexpr StatusEntry kStatusTexts[] = {
    {"0", "ok"},
    {"101", "无此用户，短信帐号错误！"},
    {"102", "密码错误"},
    {"103", "提交过快（提交速度超过流速限制）"},
    {"104", "系统忙（因平台侧原因，暂时无法处理提交的短信）"},
    {"105", "敏感短信（短信内容包含敏感词）"},
    {"107", "包含错误的手机号码"},
    {"108", "手机号码个数错（群发>50000或<=0）"},
    {"109", "无发送额度（该用户可用短信数已使用完）"},
    {"110", "不在发送时间内"},
    {"116", "签名不合法或未带签名（用户必须带签名的前提下）"},
};

}  // namespace

bool IsSmsAccepted(std::string_view answer) {
  return answer.size() == 2 && (answer[0] == 'o' || answer[0] == 'O') &&
         (answer[1] == 'k' || answer[1] == 'K');
}

std::string SecondarySmsClient::StatusText(std::string_view status) {
  for (const StatusEntry& entry : kStatusTexts) {
    if (entry.status == status) return std::string(entry.text);
  }
  return std::string(kSmsServiceUnreachableText);
}

std::string SecondarySmsClient::ParseReply(std::string_view reply, std::string* value) {
  std::size_t comma = reply.find(',');
  std::size_t line_feed = reply.find('\n');
  if (comma == std::string_view::npos || (line_feed != std::string_view::npos && line_feed < comma))
    return {};
  std::size_t end = line_feed == std::string_view::npos ? reply.size() : line_feed;
  std::string status(reply.substr(comma + 1, end - comma - 1));
  if (value && status == "0" && line_feed != std::string_view::npos) {
    *value = std::string(reply.substr(line_feed + 1));
  }
  return status;
}

std::string SecondarySmsClient::UserName(std::string_view account) const {
  return std::string(account) + "_" + subaccount_;
}

std::string SecondarySmsClient::Send(std::string_view account, std::string_view password,
                                     std::string_view mobile, std::string_view text) const {
  std::string message = UrlEncodeUtf8(text);
  if (message.empty()) return std::string(kSmsEncodingErrorText);
  std::string body = "un=" + UrlEncodeUtf8(UserName(account)) + "&pw=" + UrlEncodeUtf8(password) +
                     "&phone=" + UrlEncodeUtf8(mobile) + "&msg=" + message + "&rd=1";
  return StatusText(ParseReply(PostSmsForm(SmsServiceUrl(host_, "https", "/msg/send"), body)));
}

std::string SecondarySmsClient::GetBalance(std::string_view account, std::string_view password) const {
  std::string body = "un=" + UrlEncodeUtf8(UserName(account)) + "&pw=" + UrlEncodeUtf8(password);
  std::string value;
  std::string status = ParseReply(PostSmsForm(SmsServiceUrl(host_, "http", "/msg/balance"), body), &value);
  return status == "0" ? value : StatusText(status);
}

std::string SmsGateway::Send(std::string_view signature_id, std::string_view account,
                             std::string_view password, std::string_view mobile,
                             std::string_view text) const {
  if (!Trim(signature_id).empty()) {
    return CloudSmsClient(hosts_.service_a).Send(signature_id, account, password, mobile, text);
  }
  return SecondarySmsClient(hosts_.service_b, hosts_.service_b_subaccount)
      .Send(account, password, mobile, text);
}

std::string SmsGateway::GetBalance(std::string_view signature_id, std::string_view account,
                                   std::string_view password) const {
  if (!Trim(signature_id).empty()) {
    return CloudSmsClient(hosts_.service_a).QueryBalance(signature_id, account, password);
  }
  return SecondarySmsClient(hosts_.service_b, hosts_.service_b_subaccount).GetBalance(account, password);
}

}  // namespace vz
