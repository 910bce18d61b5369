// For the tests of database creation: the checks and clean-up of databases and accounts that the tests
// create on the test server.
#pragma once

#include <string>
#include <utility>

#include "common/testing/temp_folder.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/testing/company_database.h"

namespace vz::testing_support {

// Drops a database and its account when the test leaves the scope, however it leaves.
class DropAtExit {
 public:
  DropAtExit(MysqlConnection& root, std::string database) : root_(root), database_(std::move(database)) {}
  ~DropAtExit() { DropDatabaseAndAccount(root_, database_); }
  DropAtExit(const DropAtExit&) = delete;
  DropAtExit& operator=(const DropAtExit&) = delete;

 private:
  MysqlConnection& root_;
  std::string database_;
};

// Counts rows of an information query; -1 when it fails.
inline long Count(MysqlConnection& root, const std::string& sql) {
  auto result = root.Query(sql);
  if (!result || result->rows.empty() || !result->rows[0][0]) return -1;
  return std::stol(*result->rows[0][0]);
}

inline bool DatabaseExists(MysqlConnection& root, const std::string& database) {
  return Count(root, "select count(*) from information_schema.SCHEMATA where SCHEMA_NAME='" +
                         root.Escape(database) + "'") == 1;
}

inline bool AccountExists(MysqlConnection& root, const std::string& database) {
  return Count(root, "select count(*) from mysql.user where User='" +
                         root.Escape(CompanyAccountName(database)) + "'") > 0;
}

}  // namespace vz::testing_support
