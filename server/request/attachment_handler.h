// The file verbs: document pictures of a logged-in connection and the backup download. A fresh
// instance serves one dispatch; the backup download is supplied by a derived class.
#pragma once

#include <string>
#include <string_view>

#include "server/request/connection_table.h"

namespace vz {

class AttachmentHandler {
 public:
  virtual ~AttachmentHandler() = default;

  virtual std::string Download(const ConnectionRecord& record, std::string_view request);
  virtual std::string Upload(const ConnectionRecord& record, std::string_view request);
  virtual std::string DeletePicture(const ConnectionRecord& record, std::string_view request);
  virtual std::string DownloadBackup(std::string_view request);
};

}  // namespace vz
