// The verb `downback` for peers of the allow-list: a fresh backup archive of a company database, a ZIP
// of document pictures the peer has not fetched yet, or the mark of how far it has fetched them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"
#include "server/request/attachment_handler.h"
#include "server/request/request_context.h"

namespace vz {

// The folder where the database server may write export files (its secure_file_priv); the program
// folder's "temp" when the server names none.
std::filesystem::path ServerExportFolder(MysqlConnection& connection,
                                         const std::filesystem::path& program_folder);

class BackupDownloadHandler : public AttachmentHandler {
 public:
  using AttachmentHandler::AttachmentHandler;
  std::string DownloadBackup(std::string_view request) override;
};

// Makes every dispatch of the context use BackupDownloadHandler.
void InstallBackupDownload(RequestContext& context);

}  // namespace vz
