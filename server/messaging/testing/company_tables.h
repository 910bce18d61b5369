// Shared by the messaging tests: company databases with the company tables that messaging writes (as
// the schema makes them, without default rows) on the private test server, dropped when the object
// goes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/request/connection_table.h"

namespace vz::testing_support {

class CompanyTables {
 public:
  explicit CompanyTables(std::string_view what) : name_(TestDatabaseServer::UniqueName(what)) {
    MysqlConnection probe;
    if (!server_.ConnectRoot(probe)) {
      problem_ = server_.problem();
      return;
    }
    for (const TableDefinition& table : CompanySchema()) {
      for (std::string_view wanted : {"dxsj", "tctx", "czjl", "wxsj"}) {
        if (table.name == wanted) tables_.push_back(table);
      }
    }
    DatabaseCreator creator(server_.RootSettings(), tables_);
    if (!creator.Create(name_)) problem_ = "the company database was not created: " + creator.LastError();
  }
  ~CompanyTables() {
    MysqlConnection root;
    if (server_.ConnectRoot(root)) (void)root.Execute("drop database if exists " + name_);
  }
  CompanyTables(const CompanyTables&) = delete;
  CompanyTables& operator=(const CompanyTables&) = delete;

  const std::string& name() const { return name_; }
  // Empty when the database is ready, else why not.
  const std::string& problem() const { return problem_; }
  MysqlSettings Login() const { return server_.RootSettings(name_); }

  // A new root connection into the database (null when it fails, with the reason in problem()).
  std::shared_ptr<MysqlConnection> Connect() {
    auto connection = std::make_shared<MysqlConnection>();
    if (server_.ConnectRoot(*connection, name_)) return connection;
    problem_ = server_.problem();
    return nullptr;
  }

 private:
  TestDatabaseServer server_;
  std::vector<TableDefinition> tables_;
  std::string name_;
  std::string problem_;
};

// Two company databases for a suite (made by MakeCompanies from SetUpTestSuite), and a root
// connection into each for every test.
class TwoCompaniesTest : public testing::Test {
 protected:
  static void MakeCompanies(const std::string& what) {
    first_ = new CompanyTables(what + "_a");
    second_ = new CompanyTables(what + "_b");
  }
  static void TearDownTestSuite() {
    delete first_;
    delete second_;
    first_ = second_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(first_->problem() + second_->problem(), "");
    a_ = first_->Connect();
    b_ = second_->Connect();
    ASSERT_TRUE(a_ && b_);
  }

  static inline CompanyTables* first_ = nullptr;
  static inline CompanyTables* second_ = nullptr;
  std::shared_ptr<MysqlConnection> a_;
  std::shared_ptr<MysqlConnection> b_;
};

}  // namespace vz::testing_support
