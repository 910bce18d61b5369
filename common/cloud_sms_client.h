// The client of cloud SMS service A, built into both programs: one SMS to a mobile number, or the
// balance of an account, each as one HTTP form post whose JSON answer becomes a text. Failures come
// back as texts too; callers compare a send's answer with "ok" in any letter case.
#pragma once

#include <string>
#include <string_view>

namespace vz {

inline constexpr std::string_view kSmsEncodingErrorText = "编码出错，请检查短信内容是否标准！";
inline constexpr std::string_view kUnknownSmsReplyPrefix = "未知信息：";

// The UTF-8 bytes of the text with every byte but ASCII letters, digits, "-", "." and "_" written as
// "%" and two capital hexadecimal digits, so that a form value arrives whole whatever it holds ("&",
// "=", "+", "%" included). Empty for an empty text and for one that is not valid UTF-8.
std::string UrlEncodeUtf8(std::string_view text);

// The address of a service path. `host` is a host name (with ":port" if needed), to which the
// service's own scheme is put in front, or a base address that carries its scheme, which is used as
// it stands. An empty host means the service is not set up: the URL is empty.
std::string SmsServiceUrl(std::string_view host, std::string_view scheme, std::string_view path);

// Posts a form body to the URL and answers the response text; the empty text for an empty URL and
// when no answer came.
std::string PostSmsForm(std::string_view url, std::string_view body);

class CloudSmsClient {
 public:
  // The service's host as SmsServiceUrl takes it; service A speaks plain HTTP.
  explicit CloudSmsClient(std::string host) : host_(std::move(host)) {}

  // The service's message ("ok" when accepted), or an error text; an empty or unencodable text is
  // refused without a request.
  std::string Send(std::string_view signature_id, std::string_view account, std::string_view password,
                   std::string_view mobile, std::string_view text) const;
  // The balance, or the service's message, or an error text. The signature id is not sent.
  std::string QueryBalance(std::string_view signature_id, std::string_view account,
                           std::string_view password) const;
  // Mode 1 asks for the balance; any other mode for the service's message.
  static std::string ParseReply(std::string_view reply, int mode);

 private:
  std::string host_;
};

}  // namespace vz
