#include "server/provisioning/template_database.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "server/provisioning/template_print_forms.h"

namespace vz {
namespace {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementCloser {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

FixedDataOutcome Failure(std::string last_error) {
  return {false, std::move(last_error), {}};
}
FixedDataOutcome Message(std::string message) {
  return {false, {}, std::move(message)};
}

bool WriteTemplateFile(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code ignored;  // a folder that can't be made shows up as a file that can't be written
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good();
}

SqliteStatement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return SqliteStatement(stmt);
}

// The table names in the order SQLite lists them; nothing when the file is no SQLite database.
std::optional<std::vector<std::string>> TableNames(sqlite3* db) {
  auto stmt = Prepare(db, "select name from sqlite_master where type='table' order by rowid");
  if (!stmt) return std::nullopt;
  std::vector<std::string> names;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    names.emplace_back(name ? name : "");
  }
  if (step != SQLITE_DONE) return std::nullopt;
  return names;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

std::string HexLiteral(const void* data, int size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex = "0x";
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

// The `dylb` extras of one copied row: its print template, then its bytes when it has any.
std::string UpdatePrintForm(MysqlConnection& connection, sqlite3_stmt* row, int mc_column, int bz_column,
                            const std::string& id) {
  const std::string form(BuiltInPrintTemplate(mc_column >= 0 ? ColumnText(row, mc_column) : ""));
  if (!connection.Execute("update dylb set BBWB ='" + connection.Escape(form) + "' where ID ='" + id + "'")) {
    return "dylb|" + connection.error();
  }
  if (bz_column < 0 || sqlite3_column_type(row, bz_column) == SQLITE_NULL) return {};
  const int size = sqlite3_column_bytes(row, bz_column);
  if (size == 0) return {};
  const void* bytes = sqlite3_column_blob(row, bz_column);
  if (!connection.Execute("update dylb set BZ =" + HexLiteral(bytes, size) + " where ID='" + id + "'")) {
    return connection.error();
  }
  return {};
}

// Copies one template table; the empty text on success, else the last error.
std::string CopyTable(MysqlConnection& connection, sqlite3* db, const std::string& name) {
  // Names reach SQL unquoted, so only plain identifiers pass (the template is ours, the file is not
  // beyond change on disk).
  auto rows = IsPlainIdentifier(name) ? Prepare(db, "select * from " + name + " order by ID") : nullptr;
  if (!rows) return name + "|未能正常打开";
  const int count = sqlite3_column_count(rows.get());
  if (count == 0) return name + "|未查出字段";
  std::vector<std::string> columns;
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(rows.get(), i);
    columns.emplace_back(column ? column : "");
    if (!IsPlainIdentifier(columns.back())) return name + "|未能正常打开";
  }
  const bool print_forms = name == "dylb";
  int id_column = -1, mc_column = -1, bz_column = -1;
  for (int i = 0; i < count; ++i) {
    if (columns[i] == "ID") id_column = i;
    if (columns[i] == "MC") mc_column = i;
    if (columns[i] == "BZ") bz_column = i;
  }

  if (!connection.Execute("TRUNCATE TABLE " + name)) return name + "|" + connection.error();
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    std::string list;
    for (int i = 0; i < count; ++i) {
      if (print_forms && i == bz_column) continue;
      if (!list.empty()) list += ',';
      // NULL arrives as the empty text and numbers as their decimal text.
      list += columns[i] + " ='" + connection.Escape(ColumnText(rows.get(), i)) + "'";
    }
    if (!connection.Execute("insert into " + name + " set " + list + ";"))
      return name + "|" + connection.error();
    if (print_forms) {
      const std::string id = connection.Escape(id_column >= 0 ? ColumnText(rows.get(), id_column) : "");
      if (auto error = UpdatePrintForm(connection, rows.get(), mc_column, bz_column, id); !error.empty()) {
        return error;
      }
    }
  }
  if (step != SQLITE_DONE) return name + "|" + sqlite3_errmsg(db);
  return {};
}

}  // namespace

FixedDataOutcome LoadFixedData(MysqlConnection& connection, const std::filesystem::path& program_folder,
                               std::string_view template_bytes) {
  const auto file = program_folder / kTemplateFileName;
  if (!WriteTemplateFile(file, template_bytes)) return Failure("没有找到恢复固定数据文件！");

  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  SqliteDatabase db(handle);
  if (opened != SQLITE_OK) return Message("模板文件连接失败！");
  // SQLite reads the file lazily: bytes that are no database show up at the first query.
  const auto tables = TableNames(db.get());
  if (!tables) return Message("模板文件连接失败！");
  if (tables->empty()) return Message("没有找到固定表");

  for (const auto& name : *tables) {
    if (name.empty()) continue;
    if (auto error = CopyTable(connection, db.get(), name); !error.empty()) return Failure(std::move(error));
  }
  return {true, {}, {}};
}

}  // namespace vz
