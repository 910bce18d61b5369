// For the data service tests: a fresh company database (schema, default rows, fixed data and its own
// MariaDB account) on the private test server, served by the built vidazuro-host, DataClients
// linked to that host, and the suite fixture that keeps one such link logged in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/data/write_holds.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/testing/host_process.h"

namespace vz::testing_support {

inline constexpr std::string_view kAdminCode = "000";
inline constexpr std::string_view kAdminPassword = "946";

// A test that reaches a write the desk refuses as unheld fails, wherever the refusal is then shown.
inline const bool g_unheld_writes_fail_the_test = [] {
  SetUnheldWriteHook([](const std::string& refusal) { ADD_FAILURE() << refusal; });
  return true;
}();

class CompanyHost {
 public:
  explicit CompanyHost(std::string_view what)
      : database_(TestDatabaseServer::UniqueName(what)),
        folder_(std::filesystem::temp_directory_path() / database_) {
    const std::filesystem::path accounts = folder_ / std::string(kCompanyAccountFileName);
    problem_ = MakeTestCompanyDatabase(server_, database_, folder_, accounts);
    if (!problem_.empty()) return;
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
    if (server_.ConnectRoot(root)) DropDatabaseAndAccount(root, database_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  CompanyHost(const CompanyHost&) = delete;
  CompanyHost& operator=(const CompanyHost&) = delete;

  // Empty when the database and the host are ready, else why not.
  const std::string& problem() const { return problem_; }
  const std::string& database() const { return database_; }

  // Freezes the host: it keeps the links but answers nothing until it is resumed.
  [[nodiscard]] bool Pause() { return host_ && host_->Pause(); }
  [[nodiscard]] bool Resume() { return host_ && host_->Resume(); }

  // A client linked to the host (not logged in).
  std::unique_ptr<DataClient> Link() const { return LinkThrough(port()); }
  // A client linked through a relay listening on `port` (not logged in).
  std::unique_ptr<DataClient> LinkThrough(std::uint16_t port) const {
    auto client = std::make_unique<DataClient>(folder_ / "sys_gsgl.ini", port);
    EXPECT_TRUE(client->Connect("")) << "no link to the host";
    return client;
  }
  // Stops the host, once whatever its start began (the upgrade of the company databases) has ended.
  void StopHost() {
    if (host_) host_->Stop();
  }
  // Ends the host at once, as a crash or a power cut would.
  void KillHost() {
    if (host_) host_->Kill();
  }
  // What the host printed since it was last started, as read so far.
  std::string HostOutput() const { return host_ ? host_->Output() : std::string(); }
  // Reads what the host prints until `text` is among it; false when the host stopped printing first.
  [[nodiscard]] bool WaitForHostOutput(std::string_view text) { return host_ && host_->WaitForOutput(text); }
  // The host's program folder.
  std::filesystem::path HostFolder() const { return host_ ? host_->folder() : std::filesystem::path(); }
  // Starts the stopped host again on its port, as a restarted server would, and waits until it printed
  // `awaited` (a line of its start's upgrade of the company database): "" then, else what it printed.
  [[nodiscard]] std::string StartHostAgain(std::string_view awaited) {
    if (!host_) return "no host";
    if (host_->StartAgain() && host_->WaitForOutput(awaited)) return {};
    return "the host printed: " + host_->Output();
  }
  // The host's listener port.
  std::uint16_t port() const { return host_ ? host_->port() : 0; }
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

// A suite's CompanyHost, a link to it and the administrator's login row, with the service the suite
// tests on that link; the suite's SetUpTestSuite calls OpenLink, then makes `service_` and `login_`.
template <class Service, class Base = ::testing::Test>
class CompanyLinkTest : public Base {
 protected:
  // False when the host is not ready (SetUp then fails with the reason).
  static bool OpenLink(std::string_view what) {
    host_ = new CompanyHost(what);
    if (!host_->problem().empty()) return false;
    client_ = host_->Link().release();
    return true;
  }
  static void TearDownTestSuite() {
    delete service_;
    delete client_;
    delete host_;
    service_ = nullptr;
    client_ = nullptr;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(host_->problem(), "");
    ASSERT_FALSE(login_.Get("ID").empty()) << "the administrator did not log in: " << client_->GetLastError();
  }

  static inline CompanyHost* host_ = nullptr;
  static inline DataClient* client_ = nullptr;
  static inline Service* service_ = nullptr;
  static inline Row login_;
};

// A test with a company database and host of its own, and root's connection into the database for the
// rows it sets up and reads (an older form of the database included, made while the host is stopped).
class CompanyRowsTest : public ::testing::Test {
 protected:
  explicit CompanyRowsTest(std::string_view what) : host_(what) {}
  void SetUp() override {
    ASSERT_EQ(host_.problem(), "");
    ASSERT_TRUE(host_.Connect(db_));
  }
  // Runs an insert; the new row's ID.
  std::string Insert(const std::string& sql) {
    EXPECT_TRUE(db_.Execute(sql)) << sql << ": " << db_.error();
    return std::to_string(db_.last_insert_id());
  }
  // The first value of the first row; "" for NULL and when no row came.
  std::string Value(const std::string& sql) {
    const auto result = db_.Query(sql);
    EXPECT_TRUE(result) << sql << ": " << db_.error();
    return result && !result->rows.empty() ? result->rows[0][0].value_or("") : std::string();
  }

  CompanyHost host_;
  MysqlConnection db_;
};

}  // namespace vz::testing_support
