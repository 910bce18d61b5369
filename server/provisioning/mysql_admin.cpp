#include "server/provisioning/mysql_admin.h"

namespace vz {

std::string ConsoleConnection::Reopen(const MysqlSettings& settings) {
  std::lock_guard lock(mutex_);
  connection_.Close();
  if (!connection_.Connect(settings)) return {};
  const auto version = connection_.Query("select version()");
  if (!version || version->rows.empty() || version->rows[0].empty()) return {};
  return version->rows[0][0].value_or("");
}

bool ConsoleConnection::connected() const {
  std::lock_guard lock(mutex_);
  return connection_.connected();
}

std::string ConsoleConnection::ServerVersion() {
  std::lock_guard lock(mutex_);
  if (!connection_.connected()) return {};
  const auto version = connection_.Query("select version()");
  if (!version || version->rows.empty() || version->rows[0].empty()) return {};
  return version->rows[0][0].value_or("");
}

std::optional<MysqlResult> ConsoleConnection::Query(std::string_view sql, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!connection_.connected()) {
    if (error) *error = "not connected";
    return std::nullopt;
  }
  auto result = connection_.Query(sql);
  if (!result && error) *error = connection_.error();
  return result;
}

void ConsoleConnection::Close() {
  std::lock_guard lock(mutex_);
  connection_.Close();
}

std::string TestMysqlConnection(const MysqlSettings& settings, std::string* error) {
  MysqlConnection connection;
  if (!connection.Connect(settings)) {
    if (error) *error = connection.error();
    return {};
  }
  const auto version = connection.Query("select version()");
  if (!version || version->rows.empty() || version->rows[0].empty()) {
    if (error) *error = connection.error();
    return {};
  }
  return version->rows[0][0].value_or("");
}

std::optional<std::vector<MysqlAccountRow>> ListMysqlAccounts(const MysqlSettings& settings) {
  MysqlSettings login = settings;
  login.database.clear();
  MysqlConnection connection;
  if (!connection.Connect(login)) return std::nullopt;
  const auto result =
      connection.Query("select Host, User, authentication_string <> '' or Password <> '' from mysql.user");
  if (!result) return std::nullopt;
  std::vector<MysqlAccountRow> accounts;
  for (const auto& row : result->rows) {
    accounts.push_back({row[0].value_or(""), row[1].value_or(""), row[2].value_or("0") == "1"});
  }
  return accounts;
}

std::optional<std::vector<MysqlProcessRow>> ListMysqlProcesses(ConsoleConnection& connection) {
  const auto result = connection.Query("SHOW PROCESSLIST ");
  if (!result) return std::nullopt;
  std::vector<MysqlProcessRow> processes;
  for (std::size_t i = 0; i < result->rows.size(); ++i) {
    processes.push_back({result->Get(i, "Id").value_or(""), result->Get(i, "Host").value_or(""),
                         result->Get(i, "User").value_or(""), result->Get(i, "db").value_or(""),
                         result->Get(i, "Time").value_or("")});
  }
  return processes;
}

bool DropCompanyDatabase(ConsoleConnection& connection, std::string_view database, std::string& error) {
  // The name comes from the settings file and is spliced into the statement.
  if (!IsPlainIdentifier(database)) {
    error = "数据库名称只能使用字母、数字和下划线：" + std::string(database);
    return false;
  }
  return connection.Query(" DROP DATABASE " + std::string(database), &error).has_value();
}

}  // namespace vz
