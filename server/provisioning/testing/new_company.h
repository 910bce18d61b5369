// Shared by the tests of the default rows, the fixed data and the dump: a company database made
// through the creation path (schema, default rows, fixed data) once per test suite.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/testing/temp_folder.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"

namespace vz::testing_support {

// Creates a company database as the console does, with the data hooks; false with the reason.
inline bool CreateCompanyDatabase(const std::string& name, const CompanyDataOptions& options,
                                  std::string& error) {
  DatabaseCreator creator(Server().RootSettings(), CompanySchema(), CompanyDataHooks(options));
  if (creator.Create(name)) return true;
  error = "创建数据库失败！" + creator.LastError();
  return false;
}

// One new company database per test suite, created through the creation path.
class NewCompanyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder("company_data");
    name_ = new std::string(TestDatabaseServer::UniqueName("rows"));
    error_ = new std::string;
    MysqlConnection probe;
    if (!Server().ConnectRoot(probe)) {
      *error_ = Server().problem();
      return;
    }
    CompanyDataOptions options;
    options.program_folder = folder_->path();
    created_ = CreateCompanyDatabase(*name_, options, *error_);
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (Server().ConnectRoot(root)) (void)root.Execute("drop database if exists " + *name_);
    delete folder_;
    delete name_;
    delete error_;
    created_ = false;
  }
  void SetUp() override {
    ASSERT_TRUE(created_) << *error_;
    ASSERT_TRUE(Server().ConnectRoot(db_, *name_)) << Server().problem();
  }

  static const std::string& database() { return *name_; }
  static const std::filesystem::path& program_folder() { return folder_->path(); }

  MysqlConnection db_;

 private:
  static inline TempFolder* folder_ = nullptr;
  static inline std::string* name_ = nullptr;
  static inline std::string* error_ = nullptr;
  static inline bool created_ = false;
};

}  // namespace vz::testing_support
