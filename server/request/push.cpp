#include "server/request/request_handler.h"

#include "server/request/reply.h"

namespace vz {

// Pushes are not served yet. Their answers are sent as they stand, so they answer the 400 reply
// themselves rather than an empty message.

std::string RequestHandler::ReportIncomingCall(const ConnectionRecord&, std::string_view request) {
  return NotAvailableReply(request);
}

std::string RequestHandler::PushToStaff(std::string_view, std::string_view request) {
  return NotAvailableReply(request);
}

}  // namespace vz
