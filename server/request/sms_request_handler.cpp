#include "server/request/sms_request_handler.h"

namespace vz {

// Until the server messaging serves these they answer nothing: the dispatcher's 400 reply.

std::string SmsRequestHandler::SendSms(const ConnectionRecord&, std::string_view) {
  return {};
}
std::string SmsRequestHandler::GetBalance(std::string_view) {
  return {};
}

}  // namespace vz
