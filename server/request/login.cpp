#include "server/request/request_handler.h"

namespace vz {

// The login is not served yet: it answers nothing, which the dispatcher turns into its 400 reply,
// and the connection stays logged out.
std::string RequestHandler::Login(std::uint32_t, std::string_view) {
  return {};
}

}  // namespace vz
