// Build step: makes the SQLite template database from template/tables.sql and the CSV files beside it,
// then writes a C++ source that carries that database and the files of default_rows/ and
// print_forms/, so the host needs no data files at run time.
//
//   template_generator DATA_FOLDER OUT_SQLITE OUT_CPP

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "server/provisioning/template_csv.h"

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return true;
}

bool Fail(const std::string& message) {
  std::cerr << "template_generator: " << message << "\n";
  return false;
}

struct Column {
  std::string name;
  std::string type;  // declared type in upper case: INTEGER, BLOB or TEXT(n)
};

std::vector<Column> TableColumns(sqlite3* db, const std::string& table) {
  std::vector<Column> columns;
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "PRAGMA table_info(" + table + ")";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return columns;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Column c;
    c.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    c.type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    std::transform(c.type.begin(), c.type.end(), c.type.begin(), ::toupper);
    columns.push_back(std::move(c));
  }
  sqlite3_finalize(stmt);
  return columns;
}

std::vector<std::string> TableNames(sqlite3* db) {
  std::vector<std::string> names;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' order by rowid", -1, &stmt,
                     nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  return names;
}

bool BindValue(sqlite3_stmt* stmt, int index, const Column& column, const vz::CsvTable::Value& value,
               std::string& error) {
  if (!value) return sqlite3_bind_null(stmt, index) == SQLITE_OK;
  if (column.type == "INTEGER") {
    if (value->empty()) return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    long long number = 0;
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (ec != std::errc() || end != value->data() + value->size()) {
      error = column.name + ": \"" + *value + "\" is not a whole number";
      return false;
    }
    return sqlite3_bind_int64(stmt, index, number) == SQLITE_OK;
  }
  if (column.type == "BLOB") {
    return sqlite3_bind_blob(stmt, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
  }
  return sqlite3_bind_text(stmt, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

bool FillTable(sqlite3* db, const fs::path& csv_path, const std::string& table) {
  std::string text;
  if (!ReadFile(csv_path, text)) return Fail("cannot read " + csv_path.string());
  std::string error;
  auto csv = vz::ParseCsv(text, error);
  if (!csv) return Fail(csv_path.string() + ": " + error);
  const auto columns = TableColumns(db, table);
  if (columns.size() != csv->columns.size())
    return Fail(csv_path.string() + ": columns differ from tables.sql");
  std::string sql = "insert into " + table + " values (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name != csv->columns[i]) {
      return Fail(csv_path.string() + ": column " + csv->columns[i] + " where tables.sql has " +
                  columns[i].name);
    }
    sql += i == 0 ? "?" : ",?";
  }
  sql += ")";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return Fail(sqlite3_errmsg(db));
  std::size_t line = 1;
  for (const auto& row : csv->rows) {
    ++line;
    sqlite3_reset(stmt);
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!BindValue(stmt, static_cast<int>(i + 1), columns[i], row[i], error)) {
        sqlite3_finalize(stmt);
        return Fail(csv_path.string() + " record " + std::to_string(line) + ": " + error);
      }
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      error = sqlite3_errmsg(db);
      sqlite3_finalize(stmt);
      return Fail(csv_path.string() + " record " + std::to_string(line) + ": " + error);
    }
  }
  sqlite3_finalize(stmt);
  return true;
}

bool BuildDatabase(const fs::path& data, const fs::path& out) {
  std::error_code ignored;
  fs::remove(out, ignored);
  std::string schema;
  if (!ReadFile(data / "template" / "tables.sql", schema)) return Fail("cannot read template/tables.sql");
  sqlite3* db = nullptr;
  if (sqlite3_open(out.string().c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return Fail("cannot create " + out.string());
  }
  bool ok = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ||
            Fail(std::string("tables.sql: ") + sqlite3_errmsg(db));
  ok = ok && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok) {
    for (const auto& table : TableNames(db)) {
      if (!FillTable(db, data / "template" / (table + ".csv"), table)) {
        ok = false;
        break;
      }
    }
  }
  ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_exec(db, "vacuum", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

void WriteArray(std::ostream& out, const std::string& name, const std::string& bytes) {
  out << "const unsigned char " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n   ";
    out << ' ' << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
  }
  out << " 0};\n";  // the extra 0 keeps an empty file a valid array; sizes leave it out
}

bool WriteSource(const fs::path& data, const fs::path& database, const fs::path& out_path) {
  std::string database_bytes;
  if (!ReadFile(database, database_bytes)) return Fail("cannot read " + database.string());
  std::vector<std::string> paths;
  for (const char* folder : {"default_rows", "print_forms"}) {
    for (const auto& entry : fs::directory_iterator(data / folder)) {
      if (entry.is_regular_file())
        paths.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(paths.begin(), paths.end());

  std::ostringstream out;
  out << "// Generated by server/provisioning/data/template_generator.cpp from server/provisioning/data.\n"
         "#include \"server/provisioning/template_data.h\"\n\n#include <cstddef>\n\n"
         "namespace vz {\nnamespace {\n\n";
  WriteArray(out, "kTemplateDatabase", database_bytes);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string bytes;
    if (!ReadFile(data / paths[i], bytes)) return Fail("cannot read " + paths[i]);
    WriteArray(out, "kFile" + std::to_string(i), bytes);
    out << "constexpr std::size_t kFile" << i << "Size = " << bytes.size() << ";\n";
  }
  out << "\nstruct EmbeddedFile {\n  std::string_view path;\n  const unsigned char* bytes;\n"
         "  std::size_t size;\n};\n\nconst EmbeddedFile kFiles[] = {\n";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    out << "    {\"" << paths[i] << "\", kFile" << i << ", kFile" << i << "Size},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::string_view TemplateDatabaseBytes() {\n"
         "  return {reinterpret_cast<const char*>(kTemplateDatabase), "
      << database_bytes.size()
      << "};\n}\n\n"
         "std::optional<std::string_view> EmbeddedDataFile(std::string_view path) {\n"
         "  for (const auto& file : kFiles) {\n"
         "    if (file.path == path) return std::string_view(reinterpret_cast<const char*>(file.bytes), "
         "file.size);\n"
         "  }\n  return std::nullopt;\n}\n\n}  // namespace vz\n";

  std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
  file << out.str();
  return file.good() || Fail("cannot write " + out_path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: template_generator DATA_FOLDER OUT_SQLITE OUT_CPP\n";
    return 2;
  }
  const fs::path data = argv[1];
  if (!BuildDatabase(data, argv[2])) return 1;
  if (!WriteSource(data, argv[2], argv[3])) return 1;
  return 0;
}
