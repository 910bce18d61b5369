// For tests that need a real company database: one made through the creation path (tables, default
// rows, fixed data) on the private test server, dropped with its folder when the object goes.
#pragma once

#include <filesystem>
#include <string>

#include "server/mysql/mysql_connection.h"
#include "server/mysql/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"

namespace vz::testing_support {

class TestCompanyDatabase {
 public:
  explicit TestCompanyDatabase(std::string_view what)
      : name_(TestDatabaseServer::UniqueName(what)), folder_(std::filesystem::temp_directory_path() / name_) {
    MysqlConnection probe;
    if (!server_.ConnectRoot(probe)) {
      problem_ = server_.problem();
      return;
    }
    std::filesystem::create_directories(folder_);
    CompanyDataOptions options;
    options.program_folder = folder_;
    DatabaseCreator creator(server_.RootSettings(), CompanySchema(), CompanyDataHooks(options));
    if (!creator.Create(name_)) problem_ = "the company database was not created: " + creator.LastError();
  }
  ~TestCompanyDatabase() {
    MysqlConnection root;
    if (server_.ConnectRoot(root)) (void)root.Execute("drop database if exists " + name_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TestCompanyDatabase(const TestCompanyDatabase&) = delete;
  TestCompanyDatabase& operator=(const TestCompanyDatabase&) = delete;

  // Empty when the database is ready, else why not.
  const std::string& problem() const { return problem_; }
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

}  // namespace vz::testing_support
