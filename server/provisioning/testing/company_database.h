// For tests that need a real company database: one made through the creation path (tables, default
// rows, fixed data) on the private test server, dropped with its folder when the object goes; and the
// making and dropping that suites with databases of their own share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"

namespace vz::testing_support {

// Makes company database `name` through the creation path with `program_folder` as the program
// folder; with `accounts_file` it gets its own MariaDB account, written there. Empty when made, else
// why not (the server's own explanation when there is no server to reach).
inline std::string MakeTestCompanyDatabase(TestDatabaseServer& server, const std::string& name,
                                           const std::filesystem::path& program_folder,
                                           const std::filesystem::path& accounts_file = {}) {
  MysqlConnection probe;
  if (!server.ConnectRoot(probe)) return server.problem();
  std::filesystem::create_directories(program_folder);
  CompanyDataOptions options;
  options.program_folder = program_folder;
  DatabaseCreator creator(server.RootSettings(), CompanySchema(), CompanyDataHooks(options));
  if (!accounts_file.empty()) creator.MakeOwnAccount(accounts_file.string());
  if (!creator.Create(name)) return "company database not created: " + creator.LastError();
  return "";
}

// The account of a company database as MariaDB names it: 'vz_...'@'127.0.0.1'.
inline std::string AccountText(const std::string& database) {
  return "'" + CompanyAccountName(database) + "'@'" + std::string(kCompanyAccountHost) + "'";
}

// The account's grants as SHOW GRANTS gives them, one line each, sorted, the password's hash and the
// connection cap left out of the USAGE line (set back at every start).
inline std::vector<std::string> AccountGrants(MysqlConnection& root, const std::string& database) {
  std::vector<std::string> lines;
  const std::optional<MysqlResult> shown = root.Query("show grants for " + AccountText(database));
  if (!shown) return {"(no grants: " + root.error() + ")"};
  for (const auto& row : shown->rows) {
    std::string line = row[0].value_or("");
    if (line.starts_with("GRANT USAGE ON *.* TO ")) line = line.substr(0, line.find(" IDENTIFIED BY"));
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The grants a company account of today holds (GrantCompanyRights), in AccountGrants' form.
inline std::vector<std::string> CompanyAccountGrants(const std::string& database) {
  const std::string to = " TO `" + CompanyAccountName(database) + "`@`" + std::string(kCompanyAccountHost) + "`";
  std::string pattern;
  for (char c : database) pattern += c == '_' ? std::string("\\_") : std::string(1, c);
  std::vector<std::string> lines = {"GRANT USAGE ON *.*" + to, "GRANT LOCK TABLES ON `" + pattern + "`.*" + to};
  for (const TableDefinition& table : CompanySchema())
    lines.push_back("GRANT SELECT, INSERT, UPDATE, DELETE ON `" + database + "`.`" + std::string(table.name) + "`" + to);
  for (const char* routine : {"vz_claim_save_key", "vz_read_save_key", "vz_store_save_reply"})
    lines.push_back("GRANT EXECUTE ON PROCEDURE `" + database + "`.`" + routine + "`" + to);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Drops a database made by the tests and the account of its own, if it has one. Clean-up: what is not
// there is no failure.
inline void DropDatabaseAndAccount(MysqlConnection& root, const std::string& database) {
  (void)root.Execute("drop database if exists " + database);
  (void)root.Execute("drop user if exists " + AccountText(database));
}

class TestCompanyDatabase {
 public:
  // With `own_account` the database gets a MariaDB account of its own, written to accounts().
  explicit TestCompanyDatabase(std::string_view what, bool own_account = false)
      : name_(TestDatabaseServer::UniqueName(what)), folder_(std::filesystem::temp_directory_path() / name_) {
    problem_ =
        MakeTestCompanyDatabase(server_, name_, folder_, own_account ? accounts() : std::filesystem::path());
  }
  ~TestCompanyDatabase() {
    MysqlConnection root;
    if (server_.ConnectRoot(root)) DropDatabaseAndAccount(root, name_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TestCompanyDatabase(const TestCompanyDatabase&) = delete;
  TestCompanyDatabase& operator=(const TestCompanyDatabase&) = delete;

  // Empty when the database is ready, else why not.
  const std::string& problem() const { return problem_; }
  const std::string& name() const { return name_; }
  // The program folder the database was made with; removed with the database.
  const std::filesystem::path& folder() const { return folder_; }
  // The company account file of a database with an account of its own.
  std::filesystem::path accounts() const { return folder_ / std::string(kCompanyAccountFileName); }
  // A new connection into the database; false with the server's reason in `problem()`.
  [[nodiscard]] bool Connect(MysqlConnection& connection) {
    if (server_.ConnectRoot(connection, name_)) return true;
    problem_ = server_.problem();
    return false;
  }

 private:
  TestDatabaseServer server_;
  std::string name_;
  std::filesystem::path folder_;
  std::string problem_;
};

// A test suite on one company database made for the suite; each test gets a connection of its own
// into it. `Suite::kDatabase` is the word in the database's unique name; a suite with
// `Suite::kOwnAccount` true gets a database with an account of its own.
template <class Suite>
class CompanyDatabaseSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bool own_account = false;
    if constexpr (requires { Suite::kOwnAccount; }) own_account = Suite::kOwnAccount;
    database_ = new TestCompanyDatabase(Suite::kDatabase, own_account);
  }
  static void TearDownTestSuite() {
    delete database_;
    database_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(database_->problem(), "");
    ASSERT_TRUE(database_->Connect(db_)) << database_->problem();
  }

  void Run(const std::string& sql) { ASSERT_TRUE(db_.Execute(sql)) << sql << ": " << db_.error(); }

  static inline TestCompanyDatabase* database_ = nullptr;
  MysqlConnection db_;
};

}  // namespace vz::testing_support
