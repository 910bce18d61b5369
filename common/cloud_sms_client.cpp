#include "common/cloud_sms_client.h"

#include "common/http_request.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kSendPath = "/SmsService/Send";
constexpr std::string_view kBalancePath = "/Account/Balance";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

std::string UrlEncodeUtf8(std::string_view text) {
  if (text.empty() || !IsValidUtf8(text)) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string SmsServiceUrl(std::string_view host, std::string_view scheme, std::string_view path) {
  std::string base = Trim(host);
  if (base.empty()) return {};
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.find("://") == std::string::npos) base = std::string(scheme) + "://" + base;
  return base + std::string(path);
}

std::string PostSmsForm(std::string_view url, std::string_view body) {
  if (url.empty()) return {};
  HttpRequest request;
  request.Open("POST", url, false);
  request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request.Send(body);
  return request.GetResponseText();
}

std::string CloudSmsClient::Send(std::string_view signature_id, std::string_view account,
                                 std::string_view password, std::string_view mobile,
                                 std::string_view text) const {
  std::string content = UrlEncodeUtf8(text);
  if (content.empty()) return std::string(kSmsEncodingErrorText);
  std::string body = "Account=" + UrlEncodeUtf8(account) + "&pwd=" + UrlEncodeUtf8(password) +
                     "&mobile=" + UrlEncodeUtf8(mobile) + "&SignId=" + UrlEncodeUtf8(signature_id) +
                     "&Content=" + content;
  return ParseReply(PostSmsForm(SmsServiceUrl(host_, "http", kSendPath), body), 0);
}

std::string CloudSmsClient::QueryBalance(std::string_view, std::string_view account,
                                         std::string_view password) const {
  std::string body = "Account=" + UrlEncodeUtf8(account) + "&pwd=" + UrlEncodeUtf8(password);
  return ParseReply(PostSmsForm(SmsServiceUrl(host_, "http", kBalancePath), body), 1);
}

std::string CloudSmsClient::ParseReply(std::string_view reply, int mode) {
  JsonObject answer;
  if (!answer.Parse(reply)) return std::string(kUnknownSmsReplyPrefix) + std::string(reply);
  if (answer.GetValue("Code") == "0" && mode == 1) return answer.GetValue("Balance");
  return answer.GetValue("Message");
}

}  // namespace vz
