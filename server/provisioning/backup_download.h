// The verb `downback` for peers of the allow-list: a fresh backup archive of a company database, a ZIP
// of document pictures the peer has not fetched yet, or the mark of how far it has fetched them; and
// the verb `dbbackup`, the archive of a logged-in desk's own company database.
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
  // The archive of the caller's company database, written on the host's administrator login as the
  // download writes it (one moment of the database), for the desk's own backup; a table that cannot be
  // written is named in the reply's "failed" list ({"table", "reason"}) and left out of the archive.
  std::string BackUpOwnDatabase(const ConnectionRecord& record) override;
  // The desk's restore of the caller's company database. "stage=hold" before its first table is emptied:
  // the database is served to no new login and left alone by the timed work. "stage=keys" (any number)
  // with the save keys its archive holds. Then "stage=restored" once every table is back, with `record` the comma list of the migrations the
  // archive's own record named (empty when it had none): the record becomes that list, the steps it
  // lacks run on the host's administrator login, and the database is served again only when they
  // succeed; code 200, else 400 with why it is not served.
  std::string MigrateRestoredOwnDatabase(const ConnectionRecord& record, std::string_view request) override;
};

// The verb `migratedb`'s stages and fields.
inline constexpr std::string_view kRestoreStageField = "stage";
inline constexpr std::string_view kRestoreHoldStage = "hold";
inline constexpr std::string_view kRestoredStage = "restored";
inline constexpr std::string_view kRestoredRecordField = "record";
// Between the two, "stage=keys" with `keys` a comma list of save keys the archive holds (its table of
// keys), sent in as many calls as the desk likes: at "restored", every key of a save made before the hold
// and not named answers that the restore took its save back.
inline constexpr std::string_view kRestoreKeysStage = "keys";
inline constexpr std::string_view kRestoreKeysField = "keys";
// A restore asked by an operator without the desk's restore right.
inline constexpr std::string_view kRestoreRefusedNoRightText = "您无权操作此模块！";

// Makes every dispatch of the context use BackupDownloadHandler and its verbs.
void InstallBackupDownload(RequestContext& context);

}  // namespace vz
