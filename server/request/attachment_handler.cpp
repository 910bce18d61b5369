#include "server/request/attachment_handler.h"

namespace vz {

// Until a verb is served here it answers nothing, which the dispatcher turns into its 400 reply.

std::string AttachmentHandler::Download(const ConnectionRecord&, std::string_view) {
  return {};
}
std::string AttachmentHandler::Upload(const ConnectionRecord&, std::string_view) {
  return {};
}
std::string AttachmentHandler::DeletePicture(const ConnectionRecord&, std::string_view) {
  return {};
}
std::string AttachmentHandler::DownloadBackup(std::string_view) {
  return {};
}

}  // namespace vz
