#include "server/provisioning/database_creator.h"

#include <optional>
#include <utility>
#include <vector>

#include "common/text.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_account.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

// The server's limit for a database name, which also applies to the escaped name in a GRANT.
constexpr std::size_t kMaxNameLength = 64;

// In a database-level GRANT, "_" and "%" are wildcards: unescaped, the account of rire_001 would also
// reach a database named rireX001.
std::string GrantDatabasePattern(std::string_view name) {
  std::string pattern;
  for (char c : name) {
    if (c == '_' || c == '%') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string AccountText(MysqlConnection& connection, const std::string& user) {
  return "'" + connection.Escape(user) + "'@'" + std::string(kCompanyAccountHost) + "'";
}

// A company account gets every right on its database but those of routines, triggers and events:
// their statements run where the host cannot read what they stored, and no client needs them.
bool GrantCompanyRights(MysqlConnection& root, std::string_view database, const std::string& who) {
  const std::string on = " on `" + GrantDatabasePattern(database) + "`.* ";
  return root.Execute("grant all privileges" + on + "to " + who) &&
         root.Execute("revoke " + std::string(kUnwatchedRights) + on + "from " + who);
}

// Whether the account holds a right beyond those GrantCompanyRights gives: one on the server, on
// another database or table, a role, the right to grant, or an unwatched one on its own database.
// MariaDB's SHOW GRANTS spells each right in capitals.
bool HoldsMoreThanItsOwn(MysqlConnection& root, std::string_view database, const std::string& who,
                         std::string& error) {
  const std::optional<MysqlResult> shown = root.Query("show grants for " + who);
  if (!shown) {
    error = root.error();
    return false;
  }
  const std::string own = " ON `" + GrantDatabasePattern(database) + "`.* TO ";
  for (const auto& row : shown->rows) {
    const std::string line = row.empty() ? std::string() : row[0].value_or("");
    if (line.find(" WITH GRANT OPTION") != std::string::npos) return true;
    if (line.starts_with("GRANT USAGE ON *.* TO ")) continue;
    const std::size_t on = line.find(own);
    if (on == std::string::npos || !line.starts_with("GRANT ")) return true;
    const std::string rights = line.substr(6, on - 6);
    for (std::string_view right :
         {"ALL PRIVILEGES", "CREATE ROUTINE", "ALTER ROUTINE", "EXECUTE", "EVENT", "TRIGGER"}) {
      if (rights.find(right) != std::string::npos) return true;
    }
  }
  return false;
}

}  // namespace

DatabaseCreator::DatabaseCreator(MysqlSettings root, std::span<const TableDefinition> tables,
                                 CreationHooks hooks)
    : root_(std::move(root)), tables_(tables), hooks_(std::move(hooks)) {
  root_.database.clear();
}

bool DatabaseCreator::Create(std::string_view typed_name) {
  last_error_.clear();
  const std::string name = Trim(typed_name);
  // The name is spliced into CREATE, GRANT and DROP statements.
  if (!IsPlainIdentifier(name)) {
    last_error_ = "数据库名称只能使用字母、数字和下划线：" + name;
    return false;
  }
  if (own_account_ && GrantDatabasePattern(name).size() > kMaxNameLength) {
    last_error_ = "数据库名称过长：" + name;
    return false;
  }
  MysqlConnection connection;
  if (!connection.Connect(root_)) return false;
  // The widest tables (wxsj) could in theory hold rows larger than an InnoDB page; the strict check
  // would refuse to create them. Real rows fit, as long texts move off the page.
  if (!connection.Execute("SET SESSION innodb_strict_mode=OFF")) {
    last_error_ = connection.error();
    return false;
  }
  // Without "if not exists" the server itself refuses an existing database, so its data stays.
  if (!connection.Execute(" create database " + name + " default character set gbk")) {
    last_error_ = connection.error();
    return false;
  }
  bool made_account = false;
  if (!Build(connection, name, made_account)) {
    Undo(connection, name, made_account);
    return false;
  }
  return true;
}

bool DatabaseCreator::Build(MysqlConnection& connection, const std::string& name, bool& made_account) {
  const auto fail = [&](std::string reason) {
    last_error_ = std::move(reason);
    return false;
  };
  CompanyAccount account;
  if (own_account_) {
    if (account_file_.empty()) return fail("没有指定保存数据库帐号的文件");
    account = {CompanyAccountName(name), NewAccountPassword()};
    if (account.password.empty()) return fail("无法生成数据库帐号的密码");
    const std::string who = AccountText(connection, account.user);
    if (!connection.Execute("create user " + who + " identified by '" + connection.Escape(account.password) +
                            "'")) {
      return fail(connection.error());
    }
    made_account = true;
    if (!GrantCompanyRights(connection, name, who)) return fail(connection.error());
  }
  if (!connection.Execute(" use " + name)) return fail(connection.error());
  for (const TableDefinition& table : tables_) {
    if (!connection.Execute(CreateTableStatement(table))) return fail(connection.error());
    const std::string index = CreateIndexStatement(table);
    if (!index.empty() && !connection.Execute(index)) return fail(connection.error());
    for (const SecondaryIndex& secondary : CompanySecondaryIndexes()) {
      if (secondary.table == table.name && !connection.Execute(AddSecondaryIndexStatement(secondary))) {
        return fail(connection.error());
      }
    }
    std::string reason;
    if (hooks_.after_table && !hooks_.after_table(connection, table, reason)) return fail(reason);
  }
  if (!EnsureSaveKeyTable(connection)) return fail(connection.error());
  std::string reason;
  if (hooks_.after_tables && !hooks_.after_tables(connection, reason)) return fail(reason);
  // The password is kept last, so that a database that exists always has a usable account.
  if (own_account_ && !CompanyAccountFile(account_file_).Save(name, account)) {
    return fail("无法保存数据库帐号：" + account_file_);
  }
  return true;
}

void DatabaseCreator::Undo(MysqlConnection& connection, const std::string& name, bool made_account) {
  if (!connection.Execute(" drop database if exists " + name)) last_error_ = connection.error();
  if (made_account &&
      !connection.Execute("drop user if exists " + AccountText(connection, CompanyAccountName(name)))) {
    last_error_ = connection.error();
  }
}

bool ResetCompanyAccount(MysqlConnection& root, std::string_view database, const std::string& account_file,
                         std::string& error) {
  if (!IsPlainIdentifier(database) || GrantDatabasePattern(database).size() > kMaxNameLength) {
    error = "数据库名称只能使用字母、数字和下划线：" + std::string(database);
    return false;
  }
  const CompanyAccount account{CompanyAccountName(database), NewAccountPassword()};
  if (account.password.empty()) {
    error = "无法生成数据库帐号的密码";
    return false;
  }
  const std::string who = AccountText(root, account.user);
  if (!root.Execute("create or replace user " + who + " identified by '" + root.Escape(account.password) +
                    "'") ||
      !GrantCompanyRights(root, database, who)) {
    error = root.error();
    return false;
  }
  if (!CompanyAccountFile(account_file).Save(database, account)) {
    error = "无法保存数据库帐号：" + account_file;
    return false;
  }
  return true;
}

void SettleCompanyAccounts(const MysqlSettings& root, const std::string& account_file,
                           const std::function<void(const std::string&)>& log) {
  const CompanyAccountFile accounts(account_file);
  const std::vector<std::string> databases = accounts.Databases();
  if (databases.empty()) return;
  MysqlConnection connection;
  MysqlSettings login = root;
  login.database.clear();
  if (!connection.Connect(login)) {
    if (log) log("未能以 root 连接，数据库帐号的密码和权限未检查：" + connection.error());
    return;
  }
  for (const std::string& database : databases) {
    const std::optional<CompanyAccount> account = accounts.Find(database);
    if (!account || !IsPlainIdentifier(database)) continue;
    std::string error;
    if (!RestoreCompanyAccountPassword(connection, *account, error)) {
      if (log) log("数据库 " + database + "：未能设置帐号的密码：" + error);
      continue;
    }
    // Whatever an older version granted (global rights, other databases, the right to grant) goes; the
    // account then holds exactly what a new one is made with. Only then: while its rights are granted
    // again, a login of the company is refused.
    const std::string who = AccountText(connection, account->user);
    if (!HoldsMoreThanItsOwn(connection, database, who, error)) {
      if (!error.empty() && log) log("数据库 " + database + "：未能读取帐号的权限：" + error);
      continue;
    }
    if (log) log("数据库 " + database + "：帐号持有它的数据库以外的权限，收回后重新授权");
    if ((!connection.Execute("revoke all privileges, grant option from " + who) ||
         !GrantCompanyRights(connection, database, who)) &&
        log)
      log("数据库 " + database + "：未能设置帐号的权限：" + connection.error());
  }
}

SchemaCreator::SchemaCreator(const CompanyDatabaseSetup& setup)
    : creator_(setup.root, CompanySchema(), setup.hooks) {
  creator_.MakeOwnAccount(setup.account_file);
}

}  // namespace vz
