// Creates the databases of the host: a company database with its tables and its own MariaDB account,
// and the register database `useradmin`. A creation is all or nothing, and it never replaces a
// database that exists already.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_own_tables.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/provisioning/database_schema.h"
#include "server/request/server_settings.h"

namespace vz {

// Work that fills a database while it is being created, run on the creator's connection inside the
// new database. A hook that answers false, with its reason in `error`, fails the whole creation.
struct CreationHooks {
  // Right after a table is made: that table's default rows.
  std::function<bool(MysqlConnection&, const TableDefinition&, std::string& error)> after_table;
  // After the last table: the fixed data.
  std::function<bool(MysqlConnection&, std::string& error)> after_tables;
};

// Creates one database (default character set gbk) with a list of tables, on a root connection of
// its own. A failure drops what this creation made.
class DatabaseCreator {
 public:
  DatabaseCreator(MysqlSettings root, std::span<const TableDefinition> tables, CreationHooks hooks = {});

  // Makes the database's own account as well (CompanyAccountName, the rights GrantCompanyRights gives
  // and none elsewhere), settled as the start settles every account (SettleCompanyAccount, with this
  // connection cap), and keeps its password in this file.
  void MakeOwnAccount(std::string account_file, unsigned connection_cap = kDefaultCompanyConnections) {
    own_account_ = true;
    account_file_ = std::move(account_file);
    connection_cap_ = connection_cap;
  }

  // Creates the database under the name with blanks at both ends cut off. The name must be a plain
  // identifier; a database of that name must not exist.
  [[nodiscard]] bool Create(std::string_view name);
  // The reason of the last failure: MariaDB's error text or the creator's own. Empty after a success,
  // and when the root login itself failed.
  const std::string& LastError() const { return last_error_; }

 private:
  bool Build(MysqlConnection& connection, const std::string& name, bool& made_account);
  void Undo(MysqlConnection& connection, const std::string& name, bool made_account);

  MysqlSettings root_;
  std::span<const TableDefinition> tables_;
  CreationHooks hooks_;
  bool own_account_ = false;
  std::string account_file_;
  unsigned connection_cap_ = kDefaultCompanyConnections;
  std::string last_error_;
};

// Gives a database that exists (one loaded from a dump) its own account, CompanyAccountName, with a
// new password, the rights GrantCompanyRights gives and none elsewhere, and keeps the password in the
// account file. An account of that name that exists already is replaced.
[[nodiscard]] bool ResetCompanyAccount(MysqlConnection& root, std::string_view database,
                                       const std::string& account_file, std::string& error);

// The record of migrations, one of the host's own tables (company_migrations.h names it too).
inline constexpr std::string_view kHostMigrationTable = kHostMigrationTableName;
// The tables of the host's own in a company database: no client reaches them.
std::vector<std::string_view> HostTables();

// The rights of a company account: SELECT, INSERT, UPDATE and DELETE on each table of its database
// but the host's own, LOCK TABLES on the database (which reaches only tables it may read), and EXECUTE
// on the save keys' routines where they exist. No ALTER, CREATE, DROP (so no TRUNCATE), routine,
// trigger or event: whatever a client's text says, MariaDB refuses those. A table added later is
// granted by the migration that adds it. False with root's error.
[[nodiscard]] bool GrantCompanyRights(MysqlConnection& root, std::string_view database, const std::string& who);
// Takes every right the account holds, everywhere. False with root's error.
[[nodiscard]] bool TakeCompanyRights(MysqlConnection& root, const std::string& who);

// Brings one company account to what the host keeps every account at: its password set to the one
// given (a client may have changed it), its connection cap (`max_user_connections`) set to
// `connection_cap`, and when it holds any right beyond those GrantCompanyRights gives (older versions
// granted every right on the database, and an account made by hand may hold more), every right it
// holds taken and those granted again. Each refusal is logged, prefixed with the database's name;
// false when there was one. A new account and the accounts at start-up are settled alike.
[[nodiscard]] bool SettleCompanyAccount(MysqlConnection& root, const std::string& database,
                                        const CompanyAccount& account, unsigned connection_cap,
                                        const std::function<void(const std::string&)>& log);

// At start-up, the account of every database the account file names is settled (SettleCompanyAccount)
// with the password the file keeps. Each refusal is logged; the other accounts still get theirs.
void SettleCompanyAccounts(const MysqlSettings& root, const std::string& account_file,
                           const std::function<void(const std::string&)>& log, unsigned connection_cap);

// What creating a company database needs.
struct CompanyDatabaseSetup {
  MysqlSettings root;        // root's login: host, port and the MySQL password of the server settings
  std::string account_file;  // the company account file (kCompanyAccountFileName in the program folder)
  CreationHooks hooks;       // default rows and fixed data
  std::string register_database{kRegisterDatabase};
  unsigned connection_cap = kDefaultCompanyConnections;  // the settings' `company_connections`
};

// A company database: the tables of CompanySchema, its own account, and the hooks' rows.
class SchemaCreator {
 public:
  explicit SchemaCreator(const CompanyDatabaseSetup& setup);

  [[nodiscard]] bool CreateDatabase(std::string_view name) { return creator_.Create(name); }
  const std::string& LastError() const { return creator_.LastError(); }

 private:
  DatabaseCreator creator_;
};

}  // namespace vz
