/*
 * Builds a throw-away server side for the tour and removes it again. The constructor checks the
 * database server, creates a company database under a unique name, starts the host process and
 * gives it the account file; a step that reports failure leaves its reason in problem_ and ends
 * the constructor early. The destructor stops the host before it drops the database and its
 * account.
 */
#include "apps/screenshots/tour_host.h"

#include "common/testing/sms_service_stand_in.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"
#include "server/request/testing/host_process.h"

namespace vz {

struct TourHost::Process {
  // The cloud SMS service stands in on loopback, so that the SMS window shows a balance.
  explicit Process(const std::string& name)
      : cloud(Cloud()), host(name, "[odbc]\nname=root\n[sms]\nservice_b_host=" + cloud->BaseUrl() + "\n") {}
  static std::unique_ptr<testing_support::SmsServiceStandIn> Cloud() {
    auto cloud = std::make_unique<testing_support::SmsServiceStandIn>();
    cloud->Answer("/msg/send", {"20240506,0"});
    cloud->Answer("/msg/balance", {"20240506,0\n1260"});
    return cloud;
  }
  std::unique_ptr<testing_support::SmsServiceStandIn> cloud;
  testing_support::HostProcess host;
};

TourHost::TourHost()
    : database_(TestDatabaseServer::UniqueName("tour")),
      folder_(std::filesystem::temp_directory_path() / database_) {
  TestDatabaseServer server;
  MysqlConnection probe;
  if (!server.ConnectRoot(probe)) {
    problem_ = server.problem();
    return;
  }
  std::filesystem::create_directories(folder_);
  const std::filesystem::path accounts = folder_ / std::string(kCompanyAccountFileName);
  CompanyDataOptions options;
  options.program_folder = folder_;
  DatabaseCreator creator(server.RootSettings(), CompanySchema(), CompanyDataHooks(options));
  creator.MakeOwnAccount(accounts.string());
  if (!creator.Create(database_)) {
    problem_ = "company database not created: " + creator.LastError();
    return;
  }
  process_ = std::make_unique<Process>(database_);
  if (process_->host.port() == 0) {
    problem_ = "the host did not start";
    return;
  }
  // Copied only now because the target folder belongs to the host process just started.
  std::filesystem::copy_file(accounts, process_->host.folder() / std::string(kCompanyAccountFileName));
}

TourHost::~TourHost() {
  process_.reset();
  TestDatabaseServer server;
  MysqlConnection root;
  // This also runs after a constructor that stopped early, hence "if exists" in both statements.
  if (server.ConnectRoot(root)) {
    (void)root.Execute("drop database if exists " + database_);
    (void)root.Execute("drop user if exists '" + CompanyAccountName(database_) + "'@'127.0.0.1'");
  }
  // With an error code, remove_all reports a failure without throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::uint16_t TourHost::port() const {
  return process_ ? process_->host.port() : 0;
}

}  // namespace vz
