// The file verbs: document pictures of a logged-in connection (`upload`, `download`, `delpic`), the
// fetch of a missing picture from the picture relay peer, and the backup download. A fresh instance
// serves one dispatch; the backup download is supplied by a derived class.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/request/connection_table.h"

namespace vz {

struct RequestContext;

// The folder of a database's pictures below the program folder ("pic" + the database).
std::filesystem::path PictureFolder(const std::filesystem::path& program_folder, std::string_view database);
// The folder where the relay peer's pictures of a database land ("qvpic" + the database).
std::filesystem::path RelayPictureFolder(const std::filesystem::path& program_folder,
                                         std::string_view database);

class AttachmentHandler {
 public:
  explicit AttachmentHandler(RequestContext& context) : context_(context) {}
  virtual ~AttachmentHandler() = default;

  // Each answers a reply text. A picture is a `pic` row and its file, named after the row's id; the
  // row, the file and the document's picture count `TPSL` change together or not at all.
  virtual std::string Download(const ConnectionRecord& record, std::string_view request);
  virtual std::string Upload(const ConnectionRecord& record, std::string_view request);
  virtual std::string DeletePicture(const ConnectionRecord& record, std::string_view request);
  // `downback`: not served by this class (the empty answer).
  virtual std::string DownloadBackup(std::string_view request);
  // `dbbackup`: the backup archive of the logged-in connection's own company database, taken by the
  // host as its other backups are; not served by this class (the empty answer).
  virtual std::string BackUpOwnDatabase(const ConnectionRecord& record);
  // `migratedb`: the desk's restore of the logged-in connection's own company database, kept from being
  // served until the host's pending migrations ran on its restored rows; not served by this class (the
  // empty answer).
  virtual std::string MigrateRestoredOwnDatabase(const ConnectionRecord& record, std::string_view request);

  // Asks the relay peer for a picture of the database and waits for it; answers the local path of
  // the fetched file, or the empty path when there is no relay or nothing arrived in time.
  std::filesystem::path FetchFromRelay(std::string_view database, std::string_view name);

 protected:
  RequestContext& context() { return context_; }

 private:
  RequestContext& context_;
};

}  // namespace vz
