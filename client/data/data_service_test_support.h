// For the data service tests: a fresh company database (schema, default rows, fixed data and its own
// MariaDB account) on the private test server, served by the built vidazuro-host, and DataClients
// linked to that host.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"
#include "server/request/host_process_test_support.h"

namespace vz::testing_support {

inline constexpr std::string_view kAdminCode = "000";
inline constexpr std::string_view kAdminPassword = "946";

class CompanyHost {
 public:
  explicit CompanyHost(std::string_view what)
      : database_(TestDatabaseServer::UniqueName(what)),
        folder_(std::filesystem::temp_directory_path() / database_) {
    MysqlConnection probe;
    if (!server_.ConnectRoot(probe)) {
      problem_ = server_.problem();
      return;
    }
    std::filesystem::create_directories(folder_);
    const std::filesystem::path accounts = folder_ / std::string(kCompanyAccountFileName);
    CompanyDataOptions options;
    options.program_folder = folder_;
    DatabaseCreator creator(server_.RootSettings(), CompanySchema(), CompanyDataHooks(options));
    creator.MakeOwnAccount(accounts.string());
    if (!creator.Create(database_)) {
      problem_ = "the company database was not created: " + creator.LastError();
      return;
    }
    host_ = std::make_unique<HostProcess>(database_);
    if (host_->port() == 0) {
      problem_ = "the host did not start";
      return;
    }
    std::filesystem::copy_file(accounts, host_->folder() / std::string(kCompanyAccountFileName));
    std::ofstream(folder_ / "sys_gsgl.ini") << "[odbc]\nserver=127.0.0.1\n";
  }
  ~CompanyHost() {
    host_.reset();
    MysqlConnection root;
    if (server_.ConnectRoot(root)) {
      (void)root.Execute("drop database if exists " + database_);
      (void)root.Execute("drop user if exists '" + CompanyAccountName(database_) + "'@'127.0.0.1'");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  CompanyHost(const CompanyHost&) = delete;
  CompanyHost& operator=(const CompanyHost&) = delete;

  // Empty when the database and the host are ready, else why not.
  const std::string& problem() const { return problem_; }
  const std::string& database() const { return database_; }

  // A client linked to the host (not logged in).
  std::unique_ptr<DataClient> Link() const {
    auto client = std::make_unique<DataClient>(folder_ / "sys_gsgl.ini", host_ ? host_->port() : 0);
    EXPECT_TRUE(client->Connect("")) << "no link to the host";
    return client;
  }
  // Root's own connection into the database, for setting up rows the test needs.
  [[nodiscard]] bool Connect(MysqlConnection& connection) {
    return server_.ConnectRoot(connection, database_);
  }

 private:
  TestDatabaseServer server_;
  std::string database_;
  std::filesystem::path folder_;
  std::unique_ptr<HostProcess> host_;
  std::string problem_;
};

}  // namespace vz::testing_support
