#include "server/provisioning/company_dump.h"

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "server/provisioning/database_schema.h"

namespace vz {
namespace {

// Rows are grouped into INSERT statements of about this size, well below max_allowed_packet.
constexpr std::size_t kStatementBytes = 256 * 1024;

bool IsBinaryType(std::string_view type) {
  return type == "tinyblob" || type == "blob" || type == "mediumblob" || type == "longblob" ||
         type == "binary" || type == "varbinary";
}

struct DumpColumn {
  std::string name;
  bool binary = false;
};

class DumpWriter {
 public:
  DumpWriter(MysqlConnection& connection, std::string database, std::ostream& out)
      : connection_(connection), database_(std::move(database)), out_(out) {}

  bool WriteTables(std::string& error) {
    const auto tables = connection_.Query(
        "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA='" +
        connection_.Escape(database_) + "' and TABLE_TYPE='BASE TABLE' order by TABLE_NAME");
    if (!tables) return Fail(error, connection_.error());
    if (tables->rows.empty()) return Fail(error, "数据库 " + database_ + " 没有表");
    for (const auto& row : tables->rows) {
      if (!WriteTable(row[0].value_or(""), error)) return false;
    }
    return true;
  }

 private:
  static bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
  }

  bool WriteTable(const std::string& table, std::string& error) {
    // Names are spliced unquoted and between backticks: only plain identifiers pass.
    if (!IsPlainIdentifier(table)) return Fail(error, "不能导出的表名：" + table);
    const std::string qualified = "`" + database_ + "`.`" + table + "`";
    const auto create = connection_.Query("show create table " + qualified);
    if (!create || create->rows.empty() || create->fields.size() < 2) return Fail(error, connection_.error());
    std::vector<DumpColumn> columns;
    if (!ReadColumns(table, columns, error)) return false;

    // Each table is made with its setting in its own statement, not the session's, so that it means the
    // same in any client that loads the file (WideTableStatement).
    out_ << "\nDROP TABLE IF EXISTS `" << table << "`;\n"
         << WideTableStatement(create->rows[0][1].value_or("")) << ";\n";
    std::string select = "select ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) select += ',';
      select += columns[i].binary ? "HEX(`" + columns[i].name + "`)" : "`" + columns[i].name + "`";
    }
    const auto rows = connection_.Query(select + " from " + qualified + " order by 1");
    if (!rows) return Fail(error, connection_.error());
    WriteRows(table, columns, *rows);
    return true;
  }

  bool ReadColumns(const std::string& table, std::vector<DumpColumn>& columns, std::string& error) {
    const auto answer = connection_.Query(
        "select COLUMN_NAME, DATA_TYPE from information_schema.COLUMNS where TABLE_SCHEMA='" +
        connection_.Escape(database_) + "' and TABLE_NAME='" + connection_.Escape(table) +
        "' order by ORDINAL_POSITION");
    if (!answer) return Fail(error, connection_.error());
    for (const auto& row : answer->rows) {
      DumpColumn column{row[0].value_or(""), IsBinaryType(row[1].value_or(""))};
      if (!IsPlainIdentifier(column.name)) return Fail(error, "不能导出的列名：" + table + "." + column.name);
      columns.push_back(std::move(column));
    }
    return !columns.empty() || Fail(error, table + "|未查出字段");
  }

  void WriteRows(const std::string& table, const std::vector<DumpColumn>& columns, const MysqlResult& rows) {
    std::string head = "INSERT INTO `" + table + "` (";
    for (std::size_t i = 0; i < columns.size(); ++i) head += (i > 0 ? ",`" : "`") + columns[i].name + "`";
    head += ") VALUES\n";
    std::string statement;
    for (const auto& row : rows.rows) {
      std::string values = "(";
      for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) values += ',';
        if (!row[i]) {
          values += "NULL";
        } else if (columns[i].binary) {
          values += "X'" + *row[i] + "'";
        } else {
          values += "'" + connection_.Escape(*row[i]) + "'";
        }
      }
      values += ')';
      if (!statement.empty() && statement.size() + values.size() > kStatementBytes) {
        out_ << statement << ";\n";
        statement.clear();
      }
      statement += statement.empty() ? head + values : ",\n" + values;
    }
    if (!statement.empty()) out_ << statement << ";\n";
  }

  MysqlConnection& connection_;
  std::string database_;
  std::ostream& out_;
};

}  // namespace

bool WriteCompanyDump(MysqlConnection& connection, std::string_view database, std::string_view label,
                      const std::filesystem::path& path, std::string& error) {
  error.clear();
  if (!IsPlainIdentifier(database)) {
    error = "数据库名称只能使用字母、数字和下划线：" + std::string(database);
    return false;
  }
  // Written beside the target and renamed at the end, so a failed dump never leaves half a file.
  std::filesystem::path partial = path;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "无法写入文件：" + partial.string();
      return false;
    }
    out << "-- Company database " << label << ": the tables, default rows and fixed data of a new company.\n"
        << "-- Load it into the company database: mysql -h127.0.0.1 -uUSER -p DATABASE < "
        << path.filename().string() << "\n"
        << "SET NAMES utf8mb4;\nSET SESSION sql_mode='';\n";
    DumpWriter writer(connection, std::string(database), out);
    if (!writer.WriteTables(error)) {
      out.close();
      std::filesystem::remove(partial);
      return false;
    }
    out.close();
    if (!out) {
      error = "无法写入文件：" + partial.string();
      std::filesystem::remove(partial);
      return false;
    }
  }
  std::error_code failed;
  std::filesystem::rename(partial, path, failed);
  if (failed) {
    error = "无法写入文件：" + path.string() + " (" + failed.message() + ")";
    std::filesystem::remove(partial, failed);
    return false;
  }
  return true;
}

bool WriteFreshCompanyDump(const MysqlSettings& root, const CompanyDataOptions& options,
                           const std::filesystem::path& path, std::string& error) {
  // A scratch name: the server may well hold a live company database named "wx".
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string scratch =
      "vz_dump_" + std::to_string(::getpid()) + "_" + std::to_string(stamp % 1000000000);
  DatabaseCreator creator(root, CompanySchema(), CompanyDataHooks(options));
  if (!creator.Create(scratch)) {
    error = "创建数据库失败！" + creator.LastError();
    return false;
  }
  MysqlConnection connection;
  bool ok = connection.Connect(root);
  if (!ok) error = connection.error();
  ok = ok && WriteCompanyDump(connection, scratch, kCompanyDumpDatabase, path, error);
  MysqlConnection dropper;
  if (!dropper.Connect(root) || !dropper.Execute("drop database if exists " + scratch)) {
    if (ok) error = dropper.error();
    ok = false;
  }
  return ok;
}

}  // namespace vz
