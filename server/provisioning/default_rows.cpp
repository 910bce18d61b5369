#include "server/provisioning/default_rows.h"

#include <array>

#include "server/provisioning/template_csv.h"
#include "server/provisioning/template_data.h"

namespace vz {
namespace {

constexpr std::array<std::string_view, 8> kTables = {"hfxx",    "jcxx", "kfsj", "mdxx",
                                                     "sysinfo", "xt",   "ygsj", "ztk"};

// "insert into T set A='a',B='b';": the columns the data file names, in its order.
std::string InsertStatement(MysqlConnection& connection, std::string_view table, const CsvTable& data,
                            const std::vector<CsvTable::Value>& row, const DefaultRowOptions& options) {
  std::string sql = "insert into " + std::string(table) + " set ";
  for (std::size_t i = 0; i < data.columns.size(); ++i) {
    std::string_view value = row[i] ? std::string_view(*row[i]) : std::string_view();
    if (table == "ygsj" && data.columns[i] == "MM" && !options.initial_password.empty()) {
      value = options.initial_password;
    }
    if (i > 0) sql += ',';
    sql += data.columns[i] + "='" + connection.Escape(value) + "'";
  }
  return sql + ";";
}

}  // namespace

std::span<const std::string_view> DefaultRowTables() {
  return kTables;
}

bool InsertDefaultRows(MysqlConnection& connection, std::string_view table, const DefaultRowOptions& options,
                       std::string& error) {
  error.clear();
  const auto text = EmbeddedDataFile("default_rows/" + std::string(table) + ".csv");
  if (!text) return true;
  auto data = ParseCsv(*text, error);
  if (!data) {
    error = "default_rows/" + std::string(table) + ".csv: " + error;
    return false;
  }
  for (const auto& column : data->columns) {
    if (!IsPlainIdentifier(column)) {
      error = "default_rows/" + std::string(table) + ".csv: bad column name " + column;
      return false;
    }
  }
  for (const auto& row : data->rows) {
    if (!connection.Execute(InsertStatement(connection, table, *data, row, options))) {
      error = connection.error();
      return false;
    }
  }
  return true;
}

}  // namespace vz
