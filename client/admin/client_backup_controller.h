// The desk's own backup and restore of the company database, without widgets. The backup asks the host
// for its archive of the database (`dbbackup`): every table as it stood at one moment, as "<table>.txt"
// with "bfbb.ini" in a ".qvk" archive, as the host's own backups are written; the restore empties each
// table and puts its rows back in save batches, every value as a hex literal of its bytes. Nothing is
// emptied unless the archive unpacks inside the work folder, its version is the database's and every
// table of the database has its file (the host's own tables, which an older archive lacks, apart) and
// every file is whole: each line ended, all of a file's lines as wide (an archive cut mid-row). The
// format mark of "bfbb.ini" says that binary columns were written byte by byte; an archive without it
// is read with every column as GBK text, as the desk's older backups wrote it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DeskSession;
struct DateTime;

inline constexpr std::string_view kClientBackupSucceededText = "备份成功";
inline constexpr std::string_view kClientBackupFailedText = "备份失败！请重新起动再试。";
inline constexpr std::string_view kClientBackupNoVersionText = "备份失败，无版本号";
inline constexpr std::string_view kClientBackupTooFewTablesText =
    "需要备份的表太少了，可能数据库结构出现问题，请联系管理员修复！";
inline constexpr std::string_view kClientBackupLogPrefix = "数据备份：";
inline constexpr std::string_view kClientBackupFilter = "备份文件(*.qvk)|*.qvk";
inline constexpr std::string_view kClientRestoreFilter = "恢复文件(*.qvk)|*.qvk|1.0文件(*.wak)|*.wak";
inline constexpr std::string_view kClientRestoreNoVersionText = "恢复失败，无版本号";
inline constexpr std::string_view kClientRestoreUnpackFailedText = "解压缩失败！";
inline constexpr std::string_view kClientRestoreWrongVersionText = "版本号错误，不能恢复！";
inline constexpr std::string_view kClientRestoreIncompleteText = "备份文件不完整，不能恢复！缺少表：";
inline constexpr std::string_view kClientRestoreDamagedText =
    "备份文件已损坏，不能恢复！没有清空任何表。不完整的表文件：";
inline constexpr std::string_view kClientRestoreFailedText =
    "恢复失败！请重新起动再试。\r\n\r\n详细信息：\r\n";
inline constexpr std::string_view kClientRestoreSucceededText = "恢复成功！系统将自动关闭。";
// A database with this many tables or fewer is not backed up: its structure is damaged.
inline constexpr int kClientBackupMinimumTables = 51;
// Restore batches stay far below the host's cap on one request (32 MB) and the server's packet size.
inline constexpr std::size_t kClientRestoreStatementBytes = std::size_t{1} << 20;
inline constexpr std::size_t kClientRestoreBatchBytes = std::size_t{8} << 20;
// A table's file is read this much at a time, and the progress moves a step for every
// kClientRestoreProgressBytes of it loaded.
inline constexpr std::size_t kClientRestoreReadBytes = std::size_t{1} << 20;
inline constexpr std::uintmax_t kClientRestoreProgressBytes = std::uintmax_t{1} << 20;

// What the backup and restore show and ask, supplied by the window side.
struct ClientBackupView {
  std::function<void(int maximum)> start_progress;  // shows the bar at position 1
  std::function<void()> step;
  std::function<void()> hide_progress;
  std::function<void(const std::string& text, const std::string& title)> show;
  // "Go on with the backup?" after a table failed; true to go on.
  std::function<bool(const std::string& question)> ask_continue;
  // The archive to restore, chosen from the start folder; nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& start_folder)> choose_archive;
};

// The exit backup's archive in the folder: "_" + "2020年5月19日" (no leading zeros) + "rire.qvk".
std::string ClientExitArchivePath(const std::string& folder, const DateTime& today);

// Runs once a restore has put every table back, before it reports success: brings the restored tables
// up to date before the database is served again, given the migrations the archive's own record named
// (none when the archive has no record: each step is then checked again by its own condition) and the
// save keys the archive holds (the saves of its moment). "" when done, else the message shown, and the
// restore fails. By default the host's (DataService::MigrateRestored), which ends the hold the restore took
// on the database before emptying its first table.
using ClientAfterRestore = std::function<std::string(const std::vector<std::string>& archive_record,
                                                     const std::vector<std::string>& archive_keys)>;

class ClientBackupController {
 public:
  ClientBackupController(DeskSession& session, ClientBackupView view, ClientAfterRestore after_restore = {});

  // The folder the archive dialogs start in: the last archive's folder when it exists, else
  // "backup" of the program folder.
  std::string StartFolder() const;
  // Writes the archive; a path whose tables failed gets "失败数" + count before ".qvk". True when every
  // table was written and packed; the path then goes to sys.ini and the operation log.
  bool WriteBackup(std::string& archive_path);
  // Asks for the archive and restores it, the host keeping the database from new logins from before its
  // first table is emptied until it is brought up to date; true when every table was loaded and that
  // was done.
  bool Restore();

 private:
  // "data" + the first free N in the program folder's "temp"; nothing when none can be made.
  std::optional<std::filesystem::path> TakeWorkFolder() const;
  // The database version (XTBB of the system row); nothing after the message was shown.
  std::optional<std::string> DatabaseVersion(std::string_view no_version_text);
  // The tables of SHOW TABLES; nothing after the error was shown.
  std::optional<std::vector<std::string>> ShowTables();
  // A table the host could not write into its archive, with the server's reason.
  struct FailedTable {
    std::string table;
    std::string reason;
  };
  // The host's archive of the database into `bytes`, with the tables it left out; "" or the error.
  std::string FetchArchive(std::string& bytes, std::vector<FailedTable>& failed);
  // A table's columns, and which of them are read byte by byte (binary ones, when `binary_bytes`).
  struct TableColumns {
    std::vector<std::string> names;
    std::vector<bool> binary;
  };
  // The table's columns from SHOW COLUMNS; "" or the error.
  std::string DescribeTable(const std::string& table, bool binary_bytes, TableColumns& columns);
  // Empties one table and loads its file; "" or the error.
  std::string LoadTable(const std::string& table, const std::filesystem::path& file,
                        const TableColumns& columns);

  DeskSession& session_;
  ClientBackupView view_;
  ClientAfterRestore after_restore_;
};

}  // namespace vz
