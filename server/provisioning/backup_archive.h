// Backup archives of a database: a ZIP (".qvk") of one server export file per table plus "bfbb.ini"
// with the database version, written and restored through the MariaDB server itself (SELECT ... INTO
// OUTFILE and LOAD DATA INFILE); the ZIP and its version file are common/backup_folder.h.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/backup_folder.h"
#include "server/mysql/mysql_connection.h"

namespace vz {

// Writes an archive of the connection's current database as it stood at one moment: every table is
// read inside one consistent-snapshot transaction on the connection (any transaction it had open is
// ended first, as starting one does). `export_folder` is the server's
// secure_file_priv folder, where a temporary folder of this run ("data" + N) takes the table files.
// The database name only tells the register database "useradmin" (no version, no table minimum) from
// a company database. Answers the empty text on success, else why no archive was written.
//
// Without `failed_tables` the first table that cannot be written ends the run without an archive. With
// it (the desk's backup, which tells the operator each table that failed and marks the archive) such a
// table is named there with the server's reason, and the archive holds every other table, still of the
// one moment.
struct FailedBackupTable {
  std::string table;
  std::string reason;
};
[[nodiscard]] std::string WriteBackupArchive(MysqlConnection& connection, const std::string& archive_path,
                                             std::string_view database_name,
                                             const std::filesystem::path& export_folder,
                                             std::vector<FailedBackupTable>* failed_tables = nullptr);

// Runs once a restore has loaded every table, on the restore's connection, before the database is
// served again: brings the restored tables up to date (the host's pending migrations). `kept` names the
// host's own tables the archive lacked, left as they were (the migration record of an archive written
// before the record existed among them). Answers "" when done, else why the restore failed.
using AfterArchiveRestore =
    std::function<std::string(MysqlConnection& connection, const std::vector<std::string>& kept)>;

// Restores an archive into a database, connecting with `root` (its database replaced by the given
// one). Nothing is emptied unless the archive extracts, its version equals the target's (not checked
// for "useradmin") and it holds a file for every table of the target but the host's own tables
// (common/host_own_tables.h), which an archive written before they existed lacks and which then keep
// their rows. Answers the empty text on success, else the failure message.
[[nodiscard]] std::string RestoreBackupArchive(const std::string& archive_path,
                                               std::string_view database_name, MysqlSettings root,
                                               const std::filesystem::path& export_folder,
                                               const AfterArchiveRestore& after_restore = {});

// The console's restore of a database: RestoreBackupArchive with `root`, the database kept from being
// served on every host sharing the server (its hold written in the database: restore_hold.h) from
// before its first table is emptied until the migrations its restored record
// lacks have run on it (MigrateRestoredDatabase; an archive without the record has each step checked by
// its own condition), and served again only when they succeed. A restore refused or failed before its
// tables were back ends the hold: the next login has the database checked first.
[[nodiscard]] std::string RestoreCompanyArchive(const std::string& archive_path, const std::string& database,
                                                const MysqlSettings& root,
                                                const std::filesystem::path& export_folder);

}  // namespace vz
