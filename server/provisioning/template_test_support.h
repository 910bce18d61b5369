// Shared by the tests of the default rows, the fixed data and the dump: a company database made
// through the creation path (schema, default rows, fixed data) once per test suite, and reading rows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/mysql/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"

namespace vz::template_testing {

inline TestDatabaseServer& Server() {
  static TestDatabaseServer server;
  return server;
}

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& what)
      : path_(std::filesystem::temp_directory_path() / ("vzt_" + what + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Creates a company database as the console does, with the data hooks; false with the reason.
inline bool CreateCompanyDatabase(const std::string& name, const CompanyDataOptions& options,
                                  std::string& error) {
  DatabaseCreator creator(Server().RootSettings(), CompanySchema(), CompanyDataHooks(options));
  if (creator.Create(name)) return true;
  error = "创建数据库失败！" + creator.LastError();
  return false;
}

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// The rows of a query; a failed query fails the test that asked.
inline Rows Select(MysqlConnection& connection, const std::string& sql) {
  auto result = connection.Query(sql);
  EXPECT_TRUE(result) << sql << ": " << connection.error();
  return result ? result->rows : Rows{};
}

// The only value of a one-row, one-column query ("" for NULL or no row).
inline std::string Value(MysqlConnection& connection, const std::string& sql) {
  const Rows rows = Select(connection, sql);
  return rows.empty() || rows[0].empty() ? std::string() : rows[0][0].value_or("");
}

// One new company database per test suite, created through the creation path.
class NewCompanyTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new ScratchFolder("company_data");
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
  static inline ScratchFolder* folder_ = nullptr;
  static inline std::string* name_ = nullptr;
  static inline std::string* error_ = nullptr;
  static inline bool created_ = false;
};

}  // namespace vz::template_testing
