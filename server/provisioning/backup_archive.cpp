#include "server/provisioning/backup_archive.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "common/backup_folder.h"
#include "common/company_schema.h"
#include "common/host_own_tables.h"
#include "common/text.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/restore_hold.h"
#include "server/request/company_readiness.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

// The temporary table a restore stages its archive's save keys in.
constexpr std::string_view kArchiveSaveKeys = "vz_archive_savekey";

// A complete company database has 55 tables; fewer than this points at a damaged structure.
constexpr std::size_t kMinimumCompanyTables = 51;

std::optional<std::vector<std::string>> ShowTables(MysqlConnection& connection) {
  auto result = connection.Query("show tables");
  if (!result) return std::nullopt;
  std::vector<std::string> tables;
  for (const auto& row : result->rows) {
    if (!row.empty() && row[0]) tables.push_back(*row[0]);
  }
  return tables;
}

// `XTBB` of the first `xt` row; nullopt when the select fails (the error stays on the connection).
std::optional<std::string> DatabaseVersion(MysqlConnection& connection) {
  auto result = connection.Query("select * from xt");
  if (!result) return std::nullopt;
  return result->Get(0, "XTBB").value_or("");
}

std::string QuotedIdentifier(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

// The SQL string literal of a table's file in the run's folder.
std::string TableFileLiteral(const MysqlConnection& connection, const fs::path& folder,
                             std::string_view table) {
  return "'" + connection.Escape((folder / (std::string(table) + ".txt")).string()) + "'";
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

// The character set a table's file is written in: the backup writes each text column's bytes as
// stored, so it is the set of the table's text columns (ASCII ones fit in any). The company tables
// are gbk; the host's table of save keys keeps its replies in utf8mb4. Gbk where the table names none
// (or, which no table does, more than one), as every backup was read before.
std::string FileCharacterSet(MysqlConnection& connection, std::string_view table) {
  const auto sets = connection.Query(
      "select distinct CHARACTER_SET_NAME as cs from information_schema.COLUMNS where TABLE_SCHEMA = "
      "database() and TABLE_NAME = '" +
      connection.Escape(table) + "' and CHARACTER_SET_NAME is not null and CHARACTER_SET_NAME <> 'ascii'");
  if (!sets || sets->rows.size() != 1) return "gbk";
  const std::string set = std::string(sets->Get(0, "cs").value_or("gbk"));
  // A name of the server's own list, never typed: kept to plain characters all the same.
  for (char c : set) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return "gbk";
  }
  return set;
}

std::string LoadTables(MysqlConnection& connection, const fs::path& folder,
                       const std::vector<std::string>& tables) {
  std::string failures;
  for (const auto& table : tables) {
    (void)connection.Execute("TRUNCATE TABLE " + QuotedIdentifier(table));
    // Each file is read in the character set its table's columns were written in (a narrower set would
    // turn characters outside it into question marks, another one into other characters).
    const std::string load = "LOAD DATA INFILE " + TableFileLiteral(connection, folder, table) +
                             " INTO TABLE " + QuotedIdentifier(table) + " CHARACTER SET " +
                             FileCharacterSet(connection, table) + ";";
    if (!connection.Execute(load)) failures += table + "；" + connection.error() + "\r\n";
  }
  if (failures.empty()) return {};
  return "恢复失败！请重新起动再试。\r\n\r\n详细信息：\r\n" + failures;
}

// The archive's reads share one InnoDB snapshot: a transaction that began WITH CONSISTENT SNAPSHOT at
// REPEATABLE READ sees every table as it stood when it began, so saves that commit while the tables are
// written one by one reach either every file of the archive or none (the stock and the lines that moved
// it stay together). Ended by End() or when the object goes; it only read, so taking it back loses
// nothing.
class SnapshotRead {
 public:
  explicit SnapshotRead(MysqlConnection& connection) : connection_(connection) {
    // Both are the host's own session statements, which the connection's net refuses from clients.
    began_ = connection_.ExecuteOwn("set transaction isolation level repeatable read") &&
             connection_.ExecuteOwn("start transaction with consistent snapshot, read only");
  }
  ~SnapshotRead() { End(); }
  // Once every table is read: the server need keep no older row versions for it any longer.
  void End() {
    if (std::exchange(began_, false)) (void)connection_.Rollback();
  }
  SnapshotRead(const SnapshotRead&) = delete;
  SnapshotRead& operator=(const SnapshotRead&) = delete;
  bool began() const { return began_; }

 private:
  MysqlConnection& connection_;
  bool began_ = false;
};

// The host's table of save keys is never emptied by a restore: a key whose save came after the archive's
// moment must still be known, to answer that the restore took it back. The archive's own keys (written in
// the same moment as its rows) go into a temporary table of the connection, kArchiveSaveKeys, empty when
// the archive has none, and the keys the table lacks are added from it with their replies, in the order
// the archive made them.
std::string StageArchiveSaveKeys(MysqlConnection& connection, const fs::path& folder, bool has_file) {
  const std::string staged = QuotedIdentifier(kArchiveSaveKeys);
  const std::string keys = QuotedIdentifier(kSaveKeyTable);
  if (!connection.Execute("drop temporary table if exists " + staged) ||
      !connection.Execute("create temporary table " + staged + " like " + keys))
    return "恢复保存标识失败：" + connection.error();
  if (!has_file) return {};
  if (!connection.Execute("LOAD DATA INFILE " + TableFileLiteral(connection, folder, kSaveKeyTable) +
                          " INTO TABLE " + staged + " CHARACTER SET " +
                          FileCharacterSet(connection, kSaveKeyTable) + ";") ||
      !connection.Execute("insert ignore into " + keys +
                          " (SKEY, REPLY, SJ, DIGEST) select SKEY, REPLY, SJ, "
                          "DIGEST from " +
                          staged + " order by XH"))
    return "恢复保存标识失败：" + connection.error();
  return {};
}

bool IsSaveKeyTable(std::string_view table) {
  return table.size() == kSaveKeyTable.size() &&
         std::equal(table.begin(), table.end(), kSaveKeyTable.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::string WriteBackupArchive(MysqlConnection& connection, const std::string& archive_path,
                               std::string_view database_name, const fs::path& export_folder,
                               std::vector<FailedBackupTable>* failed_tables) {
  SnapshotRead snapshot(connection);
  if (!snapshot.began()) return connection.error();
  auto tables = ShowTables(connection);
  if (!tables) return connection.error();
  std::string version;
  if (database_name != kRegisterDatabase) {
    auto read = DatabaseVersion(connection);
    if (!read) return connection.error();
    if (read->empty()) return "备份失败，获取版本号失败！";
    if (tables->size() < kMinimumCompanyTables)
      return "需要备份的表太少了，可能数据库结构出现问题，请联系管理员修复！";
    version = *read;
  }
  auto folder = TakeNumberedWorkFolder(export_folder, 9999);
  if (!folder) return "创建临时备份目录失败！";
  ScopedFolderRemoval remover(*folder);

  for (const auto& table : *tables) {
    // A restore's hold belongs to the restore under way, never to an archive.
    if (table == kRestoreHoldTableName) continue;
    const std::string file = TableFileLiteral(connection, *folder, table);
    if (!connection.Execute("SELECT * INTO OUTFILE " + file + " FROM " + QuotedIdentifier(table) + ";")) {
      if (!failed_tables) return "备份表出现错误：" + file;
      failed_tables->push_back({table, connection.error()});
    }
  }
  snapshot.End();
  // The server writes binary columns byte by byte (and text whole), the format the mark names.
  if (!WriteBackupVersionFile(*folder, version, kBackupFormatBinaryBytes) ||
      !CompressFolder(*folder, archive_path))
    return "压缩文件失败！";
  return {};
}

std::string RestoreBackupArchive(const std::string& archive_path, std::string_view database_name,
                                 MysqlSettings root, const fs::path& export_folder,
                                 const AfterArchiveRestore& after_restore) {
  auto folder = TakeNumberedWorkFolder(export_folder, 999);
  if (!folder) return "创建目录失败！";
  ScopedFolderRemoval remover(*folder);
  if (!ExtractArchive(archive_path, *folder)) return "解压缩失败！";

  root.database = std::string(database_name);
  MysqlConnection connection;
  if (!connection.Connect(root)) return "连接Mysql失败！";
  if (database_name != kRegisterDatabase) {
    auto version = DatabaseVersion(connection);
    if (!version) return connection.error();
    if (*version != ReadBackupVersionFile(*folder)) return "版本号错误，不能恢复！";
  }
  auto tables = ShowTables(connection);
  if (!tables) return connection.error();
  // A host's own table that the archive lacks (it was written before the table existed) keeps its rows:
  // they are not the company's data.
  std::vector<std::string> kept;
  std::erase_if(*tables, [&](const std::string& table) {
    const bool lacking = IsHostOwnTable(table) && !fs::is_regular_file(*folder / (table + ".txt"));
    if (lacking) kept.push_back(table);
    return lacking;
  });
  // A table a migration made after the archive was written is emptied: the migration, which the
  // archive's record lacks, makes its rows again from the archive's.
  std::vector<std::string> emptied;
  std::erase_if(*tables, [&](const std::string& table) {
    const bool lacking = MadeByMigration(table) && !fs::is_regular_file(*folder / (table + ".txt"));
    if (lacking) emptied.push_back(table);
    return lacking;
  });
  // Emptying starts only when every other table has its file: a partial archive must not destroy data.
  std::vector<std::string> missing;
  for (const auto& table : *tables) {
    if (!fs::is_regular_file(*folder / (table + ".txt"))) missing.push_back(table);
  }
  if (!missing.empty()) return "备份文件不完整，不能恢复！缺少表：" + JoinNames(missing);
  const bool keys_loaded = std::erase_if(*tables, IsSaveKeyTable) > 0;
  const bool keys_kept = std::any_of(kept.begin(), kept.end(), IsSaveKeyTable);
  for (const std::string& table : emptied) {
    if (!connection.Execute("TRUNCATE TABLE " + QuotedIdentifier(table)))
      return "恢复失败！请重新起动再试。\r\n\r\n详细信息：\r\n" + table + "；" + connection.error() + "\r\n";
  }
  if (std::string failure = LoadTables(connection, *folder, *tables); !failure.empty()) return failure;
  if (keys_loaded || keys_kept) {
    if (std::string failure = StageArchiveSaveKeys(connection, *folder, keys_loaded); !failure.empty())
      return failure;
  }
  return after_restore ? after_restore(connection, kept) : std::string();
}

std::string RestoreCompanyArchive(const std::string& archive_path, const std::string& database,
                                  const MysqlSettings& root, const fs::path& export_folder) {
  // The hold is written in the database, for every host sharing the server; its keeper is a link of the
  // console's own, open for the whole restore, so that a console that ends leaves a hold the next check
  // lets go of.
  // The restore's own links work beside its hold, and read it themselves.
  MysqlSettings login = root;
  login.database = database;
  login.client_link = false;
  login.restore_own = true;
  MysqlConnection restoring;
  if (!restoring.Connect(login)) return "连接Mysql失败！";
  constexpr CompanyReadiness::Holder kConsole = CompanyReadiness::kConsoleHolder;
  if (std::string refused = TakeRestoreHold(root, database, kConsole, restoring.server_connection_id());
      !refused.empty())
    return refused;
  Readiness().Hold(database, kConsole);
  const auto migrate = [&](MysqlConnection& connection, const std::vector<std::string>& kept) {
    if (std::string refused = MarkRestoreMigrating(root, database, kConsole); !refused.empty())
      return refused;
    // A database without the keys' table has no staged keys and made no key to take back.
    const auto staged = connection.Query("show tables like '" + std::string(kSaveKeyTable) + "'");
    if (staged && !staged->rows.empty()) {
      if (std::string refused = RevokeSavesAfterArchive(connection, kConsole, std::string(kArchiveSaveKeys));
          !refused.empty())
        return refused;
    }
    // The record came back with the archive's rows, unless the archive was written before it existed.
    const bool without_record = std::find(kept.begin(), kept.end(), kMigrationTable) != kept.end();
    return MigrateRestoredDatabase(root, database,
                                   without_record ? std::optional(std::vector<std::string>{}) : std::nullopt);
  };
  std::string answer = RestoreBackupArchive(archive_path, database, login, export_folder, migrate);
  restoring.Close();
  // The hold's keeper goes with the console's restore, whether or not a reader of holds is installed.
  LetGoRestoreHold(database, kConsole);
  Readiness().Release(database, kConsole);
  return answer;
}

}  // namespace vz
