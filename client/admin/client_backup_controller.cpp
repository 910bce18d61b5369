#include "client/admin/client_backup_controller.h"

#include <algorithm>
#include <cctype>
#include <fstream>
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
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

namespace {

namespace fs = std::filesystem;

constexpr int kLastWorkFolderNumber = 10000;

bool IsPlainName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) != 0 || c == '_';
  });
}

std::string ReadFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every ".qvk" of the path (case-sensitive) marked with the number of failed tables.
std::string MarkFailedArchive(std::string path, int failed) {
  const std::string mark = "失败数" + std::to_string(failed) + ".qvk";
  for (std::size_t at = 0; (at = path.find(".qvk", at)) != std::string::npos; at += mark.size())
    path.replace(at, 4, mark);
  return path;
}

}  // namespace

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

std::string ClientBackupController::ExportTable(const std::string& table, const fs::path& folder,
                                                const std::string& quoted_path) {
  if (!IsPlainName(table)) return "表名不能导出：" + table;
  DataService& data = session_.data_service();
  const std::string reply =
      data.CallService("intofiles", "sql=SELECT * INTO OUTFILE " + quoted_path + " FROM `" + table + "`;");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  JsonObject answer;
  std::string bytes;
  if (!answer.Parse(reply) || !TryDecodeBase64(answer.GetValue("data[0].img"), bytes)) return "导出结果无法读取";
  std::ofstream out(folder / (table + ".txt"), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.flush() ? "" : "文件无法写入：" + table + ".txt";
}

bool ClientBackupController::WriteBackup(std::string& archive_path) {
  const std::optional<std::string> version = DatabaseVersion(kClientBackupNoVersionText);
  if (!version) return false;
  const std::optional<fs::path> folder = TakeWorkFolder();
  if (!folder) return false;
  ScopedFolderRemoval remover(*folder);
  const std::optional<std::vector<std::string>> tables = ShowTables();
  if (!tables) return false;
  view_.start_progress(static_cast<int>(tables->size()) + 5);
  const auto finish = [&](bool succeeded) {
    view_.hide_progress();
    return succeeded;
  };
  if (static_cast<int>(tables->size()) < kClientBackupMinimumTables) {
    view_.show(std::string(kClientBackupTooFewTablesText), "");
    return finish(false);
  }
  view_.step();
  int failed = 0;
  for (const std::string& table : *tables) {
    const std::string quoted_path = "'" + EscapeSqlText((*folder / (table + ".txt")).string()) + "'";
    const std::string error = ExportTable(table, *folder, quoted_path);
    if (!error.empty()) {
      ++failed;
      if (!view_.ask_continue("备份表出现错误：" + quoted_path + "\r\n\r\n  " + error +
                              "\r\n\r\n  是否继续备份操作？"))
        break;
    }
    view_.step();
  }
  // The host writes binary columns byte by byte; the mark tells the restore to read them so.
  const bool versioned = WriteBackupVersionFile(*folder, *version, kBackupFormatBinaryBytes);
  if (failed > 0) archive_path = MarkFailedArchive(archive_path, failed);
  const bool packed = versioned && CompressFolder(*folder, archive_path);
  view_.step();
  if (!packed || failed > 0) return finish(false);
  view_.step();
  (void)IniFile(session_.sys_ini_path().string()).Write("设置", "bf", archive_path);
  (void)WriteOperationLog(std::string(kClientBackupLogPrefix) + archive_path);
  return finish(true);
}

std::string ClientBackupController::LoadTable(const std::string& table, const fs::path& file,
                                              bool binary_bytes) {
  DataService& data = session_.data_service();
  std::vector<std::string> columns;
  std::vector<bool> binary_columns;
  const RowSet described = data.SelectRows("SHOW COLUMNS FROM `" + table + "`");
  if (std::string error = data.GetLastError(); !error.empty()) return error;
  for (int i = 1; i <= described.GetCount(); ++i) {
    const Row row = described.GetItem(i);
    const std::string column = row.Get("Field");
    if (!IsPlainName(column)) return "列名不能恢复：" + column;
    columns.push_back(column);
    binary_columns.push_back(binary_bytes && IsBinaryColumnType(row.Get("Type")));
  }
  // The file is read whole before the table is emptied: an unreadable file leaves the table as it is.
  const std::vector<BackupLine> lines = ReadBackupTableFile(ReadFileBytes(file), binary_columns);
  std::vector<std::string> inserts = BuildBackupInserts(table, columns, lines, kClientRestoreStatementBytes);
  // Its outcome is not examined: a table that could not be emptied refuses its rows below.
  (void)data.ExecuteBatch({"TRUNCATE TABLE `" + table + "`"});
  for (const auto& batch : GroupIntoBatches(std::move(inserts), kClientRestoreBatchBytes)) {
    (void)data.ExecuteBatch(batch);
    if (std::string error = data.GetLastError(); !error.empty()) return error;
  }
  return {};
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
  const std::optional<std::vector<std::string>> tables = ShowTables();
  if (!tables) return false;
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
  view_.start_progress(static_cast<int>(tables->size()) + 5);
  view_.step();
  std::string failures;
  for (const std::string& table : *tables) {
    if (const std::string error = LoadTable(table, *folder / (table + ".txt"), binary_bytes); !error.empty())
      failures += table + "；" + error + "\r\n";
    view_.step();
  }
  view_.hide_progress();
  if (!failures.empty()) {
    view_.show(std::string(kClientRestoreFailedText) + failures, "");
    return false;
  }
  view_.show(std::string(kClientRestoreSucceededText), "成功");
  return true;
}

}  // namespace vz
