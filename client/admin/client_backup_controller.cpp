#include "client/admin/client_backup_controller.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "client/admin/backup_table_file.h"
#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "client/shell/operation_log.h"
#include "common/backup_folder.h"
#include "common/base64.h"
#include "common/company_schema.h"
#include "common/ini_file.h"
#include "common/host_own_tables.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr int kLastWorkFolderNumber = 10000;

bool IsPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

// The migrations the archive's record names: the first field of each line of its file, a plain name
// only. None when the archive has no record (it was written before the record existed).
std::vector<std::string> ArchiveMigrationRecord(const fs::path& folder) {
  std::vector<std::string> names;
  std::ifstream in(folder / (std::string(kHostMigrationTableName) + ".txt"), std::ios::binary);
  if (!in) return names;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  for (const BackupLine& line : ReadBackupTableFile(bytes.str())) {
    if (line.empty() || !line[0]) continue;
    const std::string& name = *line[0];
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
          return std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.';
        }))
      names.push_back(name);
  }
  return names;
}

// Reads a table's file through as the restore will, a piece at a time: "" when it is whole, else what
// is wrong. A file cut short (an archive damaged after it was written) ends inside a line: its last line
// has no line end, or fewer fields than the lines before it; the server's export ends every line.
std::string CheckTableFile(const fs::path& file, const std::vector<bool>& binary_columns) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "不能读取";
  ServerExportReader reader(binary_columns);
  std::vector<ServerExportLine> lines;
  std::optional<std::size_t> width;
  std::uintmax_t line_number = 0;
  const auto check = [&]() -> std::string {
    for (const ServerExportLine& line : lines) {
      ++line_number;
      if (!width) width = line.size();
      if (line.size() != *width) return "第 " + std::to_string(line_number) + " 行不完整";
    }
    lines.clear();
    return {};
  };
  std::string piece(kClientRestoreReadBytes, '\0');
  char last = '\n';
  while (in) {
    in.read(piece.data(), std::streamsize(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    last = piece[got - 1];
    reader.Feed(std::string_view(piece.data(), got), lines);
    if (std::string error = check(); !error.empty()) return error;
  }
  if (in.bad()) return "不能读取";
  if (last != '\n') return "第 " + std::to_string(line_number + 1) + " 行不完整（文件在行中结束）";
  reader.Finish(lines);
  return check();
}

// The save keys the archive holds (the first field of each line of the host's table of keys): the saves of
// the archive's moment, whose keys keep their replies after the restore. None when it has no such file.
std::vector<std::string> ArchiveSaveKeys(const fs::path& folder) {
  std::vector<std::string> keys;
  std::ifstream in(folder / (std::string(kSaveKeyTableName) + ".txt"), std::ios::binary);
  if (!in) return keys;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  for (const BackupLine& line : ReadBackupTableFile(bytes.str()))
    if (!line.empty() && line[0] && !line[0]->empty()) keys.push_back(*line[0]);
  return keys;
}

// Every ".qvk" of the path (case-sensitive) marked with the number of failed tables.
std::string MarkFailedArchive(std::string path, int failed) {
  const std::string mark = "失败数" + std::to_string(failed) + ".qvk";
  for (std::size_t at = 0; (at = path.find(".qvk", at)) != std::string::npos; at += mark.size())
    path.replace(at, 4, mark);
  return path;
}

}  // namespace

ClientBackupController::ClientBackupController(DeskSession& session, ClientBackupView view,
                                               ClientAfterRestore after_restore)
    : session_(session), view_(std::move(view)), after_restore_(std::move(after_restore)) {
  if (!after_restore_) {
    after_restore_ = [&session](const std::vector<std::string>& archive_record,
                                const std::vector<std::string>& archive_keys) {
      return session.data_service().MigrateRestored(archive_record, archive_keys);
    };
  }
}

std::string ClientExitArchivePath(const std::string& folder, const DateTime& today) {
  return (fs::path(folder) / ("_" + std::to_string(today.year) + "年" + std::to_string(today.month) + "月" +
                              std::to_string(today.day) + "日rire.qvk"))
      .string();
}

std::string ClientBackupController::StartFolder() const {
  const std::string last = IniFile(session_.sys_ini_path().string()).Read("设置", "bf");
  if (!last.empty()) {
    const fs::path folder = fs::path(last).parent_path();
    std::error_code error;
    if (!folder.empty() && fs::is_directory(folder, error)) return folder.string();
  }
  return (session_.program_folder() / "backup").string();
}

std::optional<fs::path> ClientBackupController::TakeWorkFolder() const {
  return TakeNumberedWorkFolder(session_.program_folder() / "temp", kLastWorkFolderNumber);
}

std::optional<std::string> ClientBackupController::DatabaseVersion(std::string_view no_version_text) {
  DataService& data = session_.data_service();
  const Row system = DocumentService(session_.data_client()).GetSystemRow("");
  if (const std::string error = data.GetLastError(); !error.empty()) {
    view_.show(error, "");
    return std::nullopt;
  }
  if (system.GetID() < 1) {
    view_.show(std::string(no_version_text), "");
    return std::nullopt;
  }
  return system.Get("XTBB");
}

std::optional<std::vector<std::string>> ClientBackupController::ShowTables() {
  DataService& data = session_.data_service();
  const RowSet rows = data.SelectRows("SHOW TABLES");
  if (const std::string error = data.GetLastError(); !error.empty()) {
    view_.show(error, "");
    return std::nullopt;
  }
  std::string database = session_.login_database;
  std::transform(database.begin(), database.end(), database.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (database.empty()) database = "wx";
  std::vector<std::string> tables;
  for (int i = 1; i <= rows.GetCount(); ++i) tables.push_back(rows.GetItem(i).Get("Tables_in_" + database));
  return tables;
}

std::string ClientBackupController::FetchArchive(std::string& bytes, std::vector<FailedTable>& failed) {
  DataService& data = session_.data_service();
  const std::string reply = data.CallService("dbbackup", "");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  JsonObject answer;
  if (!answer.Parse(reply) || !TryDecodeBase64(answer.GetValue("data[0].img"), bytes) || bytes.empty())
    return "备份结果无法读取";
  for (int i = 0; i < answer.GetArrayLength("data[0].failed"); ++i) {
    const std::string at = "data[0].failed[" + std::to_string(i) + "].";
    failed.push_back({answer.GetValue(at + "table"), answer.GetValue(at + "reason")});
  }
  return {};
}

bool ClientBackupController::WriteBackup(std::string& archive_path) {
  const std::optional<std::string> version = DatabaseVersion(kClientBackupNoVersionText);
  if (!version) return false;
  const std::optional<std::vector<std::string>> tables = ShowTables();
  if (!tables) return false;
  // A step once the tables are counted, once the host's archive came and once it was written.
  view_.start_progress(5);
  const auto finish = [&](bool succeeded) {
    view_.hide_progress();
    return succeeded;
  };
  if (static_cast<int>(tables->size()) < kClientBackupMinimumTables) {
    view_.show(std::string(kClientBackupTooFewTablesText), "");
    return finish(false);
  }
  view_.step();
  // The host writes every table of one moment of the database into its archive; tables sent one by one
  // would each be of another moment, and saves made meanwhile would reach some files and not others.
  std::string bytes;
  std::vector<FailedTable> failed;
  if (const std::string error = FetchArchive(bytes, failed); !error.empty()) {
    view_.show("备份出现错误：\r\n\r\n  " + error, "");
    return finish(false);
  }
  view_.step();
  // The archive holds every other table: each failed one is shown, until the operator says enough.
  for (const FailedTable& table : failed) {
    if (!view_.ask_continue("备份表出现错误：'" + table.table + ".txt'\r\n\r\n  " + table.reason +
                            "\r\n\r\n  是否继续备份操作？"))
      break;
  }
  if (!failed.empty()) archive_path = MarkFailedArchive(archive_path, static_cast<int>(failed.size()));
  std::ofstream out(archive_path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const bool written = static_cast<bool>(out.flush());
  view_.step();
  if (!written || !failed.empty()) return finish(false);
  view_.step();
  (void)IniFile(session_.sys_ini_path().string()).Write("设置", "bf", archive_path);
  (void)WriteOperationLog(std::string(kClientBackupLogPrefix) + archive_path);
  return finish(true);
}

std::string ClientBackupController::DescribeTable(const std::string& table, bool binary_bytes,
                                                  TableColumns& columns) {
  DataService& data = session_.data_service();
  const RowSet described = data.SelectRows("SHOW COLUMNS FROM `" + table + "`");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  for (int i = 1; i <= described.GetCount(); ++i) {
    const Row row = described.GetItem(i);
    const std::string column = row.Get("Field");
    if (!IsPlainName(column)) return "列名不能恢复：" + column;
    columns.names.push_back(column);
    columns.binary.push_back(binary_bytes && IsBinaryColumnType(row.Get("Type")));
  }
  return {};
}

std::string ClientBackupController::LoadTable(const std::string& table, const fs::path& file,
                                              const TableColumns& table_columns) {
  DataService& data = session_.data_service();
  const std::vector<std::string>& columns = table_columns.names;
  const std::vector<bool>& binary_columns = table_columns.binary;
  // The file is opened before the table is emptied: a file that cannot be read leaves the table as it
  // is. It is then read a piece at a time, each piece's rows sent as soon as they make a batch, so a
  // large table never sits whole in memory and the progress moves with what was sent.
  std::ifstream in(file, std::ios::binary);
  if (!in) return "不能读取文件：" + file.string();
  // A table of the host's own (its save keys) is the host's to keep: its rows are not restored. Any other
  // refusal leaves the table as it is, and its rows are refused below.
  bool hosts_own = false;
  (void)data.EmptyTables({table}, &hosts_own);
  if (hosts_own) return {};
  ServerExportReader reader(binary_columns);
  std::vector<BackupLine> lines;
  std::vector<std::string> batch;
  std::size_t batch_bytes = 0;
  const auto send = [&]() -> std::string {
    if (batch.empty()) return {};
    (void)data.ExecuteBatch(batch);
    batch.clear();
    batch_bytes = 0;
    return data.GetLastError();
  };
  // The rows read so far become inserts; a batch is sent whenever the next insert would overflow it.
  const auto take_lines = [&]() -> std::string {
    for (std::string& insert : BuildBackupInserts(table, columns, lines, kClientRestoreStatementBytes)) {
      if (!batch.empty() && batch_bytes + insert.size() > kClientRestoreBatchBytes) {
        if (std::string error = send(); !error.empty()) return error;
      }
      batch_bytes += insert.size();
      batch.push_back(std::move(insert));
    }
    lines.clear();
    return {};
  };
  std::string piece(kClientRestoreReadBytes, '\0');
  std::uintmax_t read_since_step = 0;
  while (in) {
    in.read(piece.data(), std::streamsize(piece.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) break;
    reader.Feed(std::string_view(piece.data(), got), lines);
    if (std::string error = take_lines(); !error.empty()) return error;
    for (read_since_step += got; read_since_step >= kClientRestoreProgressBytes;
         read_since_step -= kClientRestoreProgressBytes)
      view_.step();
  }
  if (in.bad()) return "不能读取文件：" + file.string();
  reader.Finish(lines);
  if (std::string error = take_lines(); !error.empty()) return error;
  return send();
}

bool ClientBackupController::Restore() {
  const std::optional<std::string> version = DatabaseVersion(kClientRestoreNoVersionText);
  if (!version) return false;
  const std::optional<std::string> archive = view_.choose_archive(StartFolder());
  if (!archive) return false;
  const std::optional<fs::path> folder = TakeWorkFolder();
  if (!folder) return false;
  ScopedFolderRemoval remover(*folder);
  if (!ExtractArchive(*archive, *folder)) {
    view_.show(std::string(kClientRestoreUnpackFailedText), "错误");
    return false;
  }
  if (ReadBackupVersionFile(*folder) != *version) {
    view_.show(std::string(kClientRestoreWrongVersionText), "");
    return false;
  }
  std::optional<std::vector<std::string>> tables = ShowTables();
  if (!tables) return false;
  // A host's own table that the archive lacks (it was written before the table existed) keeps its rows:
  // they are not the company's data. Any other table without its file refuses the archive.
  std::erase_if(*tables, [&](const std::string& table) {
    std::error_code error;
    return IsHostOwnTable(table) && !fs::is_regular_file(*folder / (table + ".txt"), error);
  });
  // A table a migration made after the archive was written is emptied: the migration, which the archive's
  // record lacks, makes its rows again from the archive's.
  std::vector<std::string> emptied;
  std::erase_if(*tables, [&](const std::string& table) {
    std::error_code error;
    const bool lacking = MadeByMigration(table) && !fs::is_regular_file(*folder / (table + ".txt"), error);
    if (lacking) emptied.push_back(table);
    return lacking;
  });
  std::string missing;
  for (const std::string& table : *tables) {
    std::error_code error;
    if (!IsPlainName(table) || !fs::is_regular_file(*folder / (table + ".txt"), error))
      missing += (missing.empty() ? "" : ",") + table;
  }
  if (!missing.empty()) {
    view_.show(std::string(kClientRestoreIncompleteText) + missing, "");
    return false;
  }
  // Archives without the mark were written with every column as GBK text, and are read so.
  const bool binary_bytes = ReadBackupVersionFile(*folder, kBackupFormatKey) == kBackupFormatBinaryBytes;
  // Every file is read through before any table is emptied: a damaged archive changes nothing.
  std::map<std::string, TableColumns> columns;
  std::string damaged;
  for (const std::string& table : *tables) {
    if (const std::string error = DescribeTable(table, binary_bytes, columns[table]); !error.empty()) {
      view_.show(std::string(kClientRestoreFailedText) + table + "；" + error, "");
      return false;
    }
    if (const std::string error = CheckTableFile(*folder / (table + ".txt"), columns[table].binary);
        !error.empty())
      damaged += (damaged.empty() ? "" : "，") + table + ".txt（" + error + "）";
  }
  if (!damaged.empty()) {
    view_.show(std::string(kClientRestoreDamagedText) + damaged, "");
    return false;
  }
  // A step for each table, and one for every kClientRestoreProgressBytes of its file as they are loaded.
  std::uintmax_t steps = tables->size() + 5;
  for (const std::string& table : *tables) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(*folder / (table + ".txt"), error);
    if (!error) steps += size / kClientRestoreProgressBytes;
  }
  // From here until the restored rows are brought up to date no host serves the database to anyone
  // else: rows half put back, or still under older rules, must not be worked on. A restore that fails
  // keeps it so until this desk goes; the database is then checked before anyone is served again.
  if (const std::string refused = session_.data_service().HoldForRestore(); !refused.empty()) {
    view_.show(std::string(kClientRestoreFailedText) + refused, "");
    return false;
  }
  view_.start_progress(static_cast<int>(std::min<std::uintmax_t>(steps, 1u << 30)));
  view_.step();
  std::string failures;
  if (!emptied.empty()) {
    DataService& data = session_.data_service();
    if (std::string error = data.EmptyTables(emptied); !error.empty()) failures += error + "\r\n";
  }
  for (const std::string& table : *tables) {
    if (const std::string error = LoadTable(table, *folder / (table + ".txt"), columns[table]);
        !error.empty())
      failures += table + "；" + error + "\r\n";
    view_.step();
  }
  view_.hide_progress();
  if (!failures.empty()) {
    view_.show(std::string(kClientRestoreFailedText) + failures, "");
    return false;
  }
  if (const std::string error = after_restore_(ArchiveMigrationRecord(*folder), ArchiveSaveKeys(*folder));
      !error.empty()) {
    view_.show(error, "");
    return false;
  }
  view_.show(std::string(kClientRestoreSucceededText), "成功");
  return true;
}

}  // namespace vz
