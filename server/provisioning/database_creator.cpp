#include "server/provisioning/database_creator.h"

#include <cctype>
#include <optional>
#include <utility>
#include <vector>

#include "common/host_own_tables.h"
#include "common/text.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/database_server_setup.h"
#include "server/request/reply.h"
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

// The rights a company account holds on each company table: what its clients' statements need. ALTER,
// CREATE, DROP, TRUNCATE and every right on the host's own tables are MariaDB's to refuse.
constexpr std::string_view kTableRights = "SELECT, INSERT, UPDATE, DELETE";

std::string QuotedName(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) quoted += c == '`' ? std::string("``") : std::string(1, c);
  return quoted + "`";
}

bool IsHostTable(std::string_view table) { return IsHostOwnTable(table); }

}  // namespace

std::vector<std::string_view> HostTables() {
  return {std::begin(kHostOwnTables), std::end(kHostOwnTables)};
}

bool GrantCompanyRights(MysqlConnection& root, std::string_view database, const std::string& who) {
  const auto tables = root.Query(
      "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = '" + root.Escape(database) +
      "' and TABLE_TYPE = 'BASE TABLE' order by TABLE_NAME");
  const auto routines = tables ? root.Query("select ROUTINE_NAME from information_schema.ROUTINES where "
                                            "ROUTINE_SCHEMA = '" +
                                            root.Escape(database) + "' and ROUTINE_TYPE = 'PROCEDURE'")
                               : std::nullopt;
  if (!tables || !routines) return false;
  const std::string schema = QuotedName(database);
  for (const auto& row : tables->rows) {
    const std::string table = row[0].value_or("");
    if (IsHostTable(table)) continue;
    if (!root.Execute("grant " + std::string(kTableRights) + " on " + schema + "." + QuotedName(table) + " to " +
                      who))
      return false;
  }
  // LOCK TABLES is a right on a database; it reaches only the tables the account may read.
  if (!root.Execute("grant lock tables on `" + GrantDatabasePattern(database) + "`.* to " + who)) return false;
  for (const auto& row : routines->rows) {
    const std::string routine = row[0].value_or("");
    if (routine != kClaimSaveKeyRoutine && routine != kStoreSaveReplyRoutine && routine != kReadSaveKeyRoutine)
      continue;
    if (!root.Execute("grant execute on procedure " + schema + "." + QuotedName(routine) + " to " + who))
      return false;
  }
  return true;
}

bool TakeCompanyRights(MysqlConnection& root, const std::string& who) {
  return root.Execute("revoke all privileges, grant option from " + who);
}

namespace {

// Whether the account holds a right beyond those GrantCompanyRights gives: one on the server, on
// another database, on a table of the host's own, a right on a table beyond kTableRights, one on the
// whole database beyond LOCK TABLES, a routine other than the save keys', a role, or the right to grant.
// MariaDB's SHOW GRANTS spells each right in capitals.
bool HoldsMoreThanItsOwn(MysqlConnection& root, std::string_view database, const std::string& who,
                         std::string& error) {
  const std::optional<MysqlResult> shown = root.Query("show grants for " + who);
  if (!shown) {
    error = root.error();
    return false;
  }
  const std::string on_database = " ON `" + GrantDatabasePattern(database) + "`.* TO ";
  const std::string on_table = " ON " + QuotedName(database) + ".`";
  const std::string on_routine = " ON PROCEDURE " + QuotedName(database) + ".`";
  for (const auto& row : shown->rows) {
    const std::string line = row.empty() ? std::string() : row[0].value_or("");
    if (line.find(" WITH GRANT OPTION") != std::string::npos || !line.starts_with("GRANT ")) return true;
    if (line.starts_with("GRANT USAGE ON *.* TO ")) continue;
    if (const std::size_t on = line.find(on_database); on != std::string::npos) {
      if (line.substr(6, on - 6) != "LOCK TABLES") return true;
      continue;
    }
    if (const std::size_t on = line.find(on_routine); on != std::string::npos) {
      const std::size_t end = line.find("` TO ", on);
      if (line.substr(6, on - 6) != "EXECUTE" || end == std::string::npos) return true;
      const std::string routine = line.substr(on + on_routine.size(), end - on - on_routine.size());
      if (routine != kClaimSaveKeyRoutine && routine != kStoreSaveReplyRoutine && routine != kReadSaveKeyRoutine)
        return true;
      continue;
    }
    const std::size_t on = line.find(on_table);
    const std::size_t end = on == std::string::npos ? on : line.find("` TO ", on);
    if (end == std::string::npos) return true;
    if (IsHostTable(line.substr(on + on_table.size(), end - on - on_table.size()))) return true;
    // Each right named must be one of the table rights.
    std::string rights = line.substr(6, on - 6);
    for (std::size_t from = 0; from <= rights.size();) {
      const std::size_t comma = rights.find(", ", from);
      const std::string right = rights.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      if (right != "SELECT" && right != "INSERT" && right != "UPDATE" && right != "DELETE") return true;
      if (comma == std::string::npos) break;
      from = comma + 2;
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
  // Nothing is made on a server whose set-up the host does not serve.
  if (std::string refused = RefusedServerSetUp(connection); !refused.empty()) {
    last_error_ = std::move(refused);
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
  }
  if (!connection.Execute(" use " + name)) return fail(connection.error());
  for (const TableDefinition& table : tables_) {
    if (!connection.Execute(WideTableStatement(CreateTableStatement(table)))) return fail(connection.error());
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
  for (const std::string& routine : SaveKeyRoutineStatements())
    if (!connection.Execute(routine)) return fail(connection.error());
  std::string reason;
  if (hooks_.after_tables && !hooks_.after_tables(connection, reason)) return fail(reason);
  // What the server made is read back: a company whose table or column is missing is never served.
  if (const std::vector<std::string> missing = MissingSchemaParts(connection, name, tables_);
      !missing.empty())
    return fail(MissingSchemaText(name, missing));
  // Table by table, so the tables must be there.
  if (own_account_ && !GrantCompanyRights(connection, name, AccountText(connection, account.user)))
    return fail(connection.error());
  // Settled now as the start would settle it, not only at the host's next start.
  if (own_account_) {
    std::string refusal;
    if (!SettleCompanyAccount(connection, name, account, connection_cap_,
                              [&](const std::string& line) { refusal = line; }))
      return fail(refusal);
  }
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

bool SettleCompanyAccount(MysqlConnection& root, const std::string& database, const CompanyAccount& account,
                          unsigned connection_cap, const std::function<void(const std::string&)>& log) {
  const auto refused = [&](const std::string& what) {
    if (log) log("数据库 " + database + "：" + what);
    return false;
  };
  std::string error;
  if (!RestoreCompanyAccountPassword(root, account, error)) return refused("未能设置帐号的密码：" + error);
  const std::string who = AccountText(root, account.user);
  bool settled = true;
  // One company's links never fill the server for the others.
  if (!root.Execute("alter user " + who + " with max_user_connections " + std::to_string(connection_cap)))
    settled = refused("未能设置帐号的连接数上限：" + root.error());
  // Whatever an older version granted (every right on the database, global rights, other databases,
  // the right to grant) goes; the account then holds exactly what a new one is made with. Only then:
  // while its rights are granted again, a login of the company is refused.
  if (!HoldsMoreThanItsOwn(root, database, who, error)) {
    if (!error.empty()) return refused("未能读取帐号的权限：" + error);
    return settled;
  }
  if (log) log("数据库 " + database + "：帐号持有公司表的增删改查以外的权限，收回后重新授权");
  if (!TakeCompanyRights(root, who) || !GrantCompanyRights(root, database, who))
    return refused("未能设置帐号的权限：" + root.error());
  return settled;
}

void SettleCompanyAccounts(const MysqlSettings& root, const std::string& account_file,
                           const std::function<void(const std::string&)>& log, unsigned connection_cap) {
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
  // Nothing is written on a server whose set-up the host does not serve (a replica's accounts come from
  // its primary); the refusal is said once here, and each company's gate refuses it too.
  if (std::string refused = RefusedServerSetUp(connection); !refused.empty()) {
    if (log) log(refused);
    AppendErrorLog(refused);
    return;
  }
  for (const std::string& database : databases) {
    const std::optional<CompanyAccount> account = accounts.Find(database);
    if (!account || !IsPlainIdentifier(database)) continue;
    // A refusal is logged; the next account is settled all the same.
    (void)SettleCompanyAccount(connection, database, *account, connection_cap, log);
  }
}

SchemaCreator::SchemaCreator(const CompanyDatabaseSetup& setup)
    : creator_(setup.root, CompanySchema(), setup.hooks) {
  creator_.MakeOwnAccount(setup.account_file, setup.connection_cap);
}

}  // namespace vz
