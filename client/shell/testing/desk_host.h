// For the shell's tests: the built host serving a fresh company database (with its own MariaDB
// account), and desk program folders of their own whose sys_gsgl.ini names that host.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/data/testing/company_host.h"
#include "client/data/testing/cutting_proxy.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "common/ini_file.h"
#include "common/testing/temp_folder.h"
#include "platform/net/testing/port_holder.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/testing/host_process.h"

namespace vz::testing_support {

class DeskHost {
 public:
  // `host_settings`: the host's sys_gsgl.ini text when the suite needs more than the default.
  explicit DeskHost(std::string_view what, const std::string& host_settings = {}) : database_(what, true) {
    if (!database_.problem().empty()) {
      problem_ = database_.problem();
      return;
    }
    host_ = host_settings.empty() ? std::make_unique<HostProcess>(database_.name())
                                  : std::make_unique<HostProcess>(database_.name(), host_settings);
    if (host_->port() == 0) {
      problem_ = "the host did not start";
      return;
    }
    std::filesystem::copy_file(database_.accounts(), host_->folder() / std::string(kCompanyAccountFileName));
  }

  // Empty when the database and the host are ready, else why not.
  const std::string& problem() const { return problem_; }
  std::uint16_t port() const { return host_ ? host_->port() : 0; }
  const std::string& database() const { return database_.name(); }
  // The company account file the host reads (a second host over the same database takes a copy).
  std::filesystem::path accounts() const { return database_.accounts(); }
  // The host's program folder (its pictures and attachments lie below it).
  std::filesystem::path folder() const { return host_ ? host_->folder() : std::filesystem::path(); }
  [[nodiscard]] bool Connect(MysqlConnection& connection) { return database_.Connect(connection); }
  // Stops the host, as a server that goes down; StartAgain brings it back on the same port.
  void Stop() {
    if (host_) host_->Stop();
  }
  [[nodiscard]] bool StartAgain() { return host_ && host_->StartAgain(); }
  // Freezes the host: it keeps the links but answers nothing until it is resumed or stopped.
  [[nodiscard]] bool Pause() { return host_ && host_->Pause(); }
  [[nodiscard]] bool Resume() { return host_ && host_->Resume(); }

 private:
  TestCompanyDatabase database_;
  std::unique_ptr<HostProcess> host_;
  std::string problem_;
};

// A desk program folder of its own; removed with the object.
class DeskFolder {
 public:
  explicit DeskFolder(std::string_view what) : folder_("desk_" + std::string(what)) {}

  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path File(std::string_view name) const { return path() / std::string(name); }
  // Writes sys_gsgl.ini as the installation ships it.
  void WriteConnectionSettings(const std::string& text) const { std::ofstream(File("sys_gsgl.ini")) << text; }
  // sys_gsgl.ini naming the local host on a port.
  void NameHost(std::uint16_t port) const {
    WriteConnectionSettings("[odbc]\nserver=127.0.0.1\nport=" + std::to_string(port) +
                            "\nname=root\ndatabase=wx\npassword=secret12\n");
  }
  std::string Read(std::string_view file, std::string_view section, std::string_view key) const {
    return IniFile(File(file).string()).Read(section, key);
  }
  bool Exists(std::string_view file) const { return std::filesystem::exists(File(file)); }
  std::string Text(std::string_view file) const {
    std::ifstream in(File(file), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  unsigned Mode(std::string_view file) const {
    struct stat info {};
    return ::stat(File(file).c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
  }

 private:
  TempFolder folder_;
};

// The reply to the next request that starts with `start` ("sign=begin") is lost: the relay cuts it
// after the host's commit, or (`freeze`) the host is frozen as the request reaches it and woken 4 s later
// by the caller's event loop (a desk whose links are found dead after 1.5 s has given the link up by
// then).
inline void LoseReplyTo(CuttingProxy& proxy, DeskHost& host, std::string start, bool freeze) {
  if (!freeze) return proxy.CutReplyTo(std::move(start));
  proxy.ActOn(std::move(start), [&host] { (void)host.Pause(); });
  QTimer::singleShot(4000, [&host] { (void)host.Resume(); });
}

// A session on the folder whose logins go to the host's database; an unusable port setting means the
// host's own port, as it means 19735 for the running desk. Ending the program is only recorded.
inline std::unique_ptr<DeskSession> MakeSession(const DeskFolder& folder, const DeskHost& host,
                                                int* ended = nullptr) {
  auto session = std::make_unique<DeskSession>(folder.path(), host.port());
  session->login_database = host.database();
  session->end_program = [ended](int code) {
    if (ended) *ended = code == 0 ? -1 : code;
  };
  return session;
}

// A second desk on the same company: its own program folder and session, connected and logged in as
// the administrator; null (with the failure reported) when the login failed. The folder must outlive
// the session.
inline std::unique_ptr<DeskSession> LogInSecondDesk(const DeskFolder& folder, const DeskHost& host) {
  folder.NameHost(host.port());
  auto session = MakeSession(folder, host);
  LoginController login(*session);
  if (!login.Connect() || !login.LogIn("000", "946").logged_in) {
    ADD_FAILURE() << "the second desk did not log in: " << session->data_client().GetLastError();
    return nullptr;
  }
  return session;
}

// The shape the shell's suites share: one host serving a fresh company database for the suite, and a
// fresh desk folder and session for every test. Base is ::testing::Test or the window fixture.
template <typename Base>
class DeskHostTest : public Base {
 protected:
  static void SetUpTestSuite() {
    std::string what = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    std::transform(what.begin(), what.end(), what.begin(), [](unsigned char c) { return std::tolower(c); });
    host_ = new DeskHost(what);
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(host_->problem(), "");
    folder_.NameHost(host_->port());
    session_ = MakeSession(folder_, *host_, &ended_);
  }
  // The link ended and the program's session cleared, after the test's own tear-down has closed its
  // windows.
  void TearDown() override {
    if (session_) session_->data_client().Disconnect();
    if (HasSession() && &Session() == session_.get()) SetSession(nullptr);
  }
  // The test's session made the program's session, connected, and the administrator logged in; with
  // `company_settings` the company settings loaded as the login window loads them.
  void LogInAsAdministrator(bool company_settings = false) {
    SetSession(session_.get());
    LoginController login(*session_);
    ASSERT_TRUE(login.Connect());
    ASSERT_TRUE(login.LogIn("000", "946").logged_in) << session_->data_client().GetLastError();
    if (company_settings) login.LoadCompanySettings();
  }

  // Links again through a relay listening on `port`, with links found dead after 1.5 s of silence (as a
  // frozen host's are), and logs the administrator in.
  void LogInThrough(std::uint16_t port) {
    session_->data_client().SetDeadLinkTimeout(std::chrono::milliseconds(1500));
    folder_.NameHost(port);
    LogInAsAdministrator();
  }

  // The fixture's own set-up, then LogInAsAdministrator; false when either failed (the caller then
  // leaves its set-up).
  bool SetUpAsAdministrator(bool company_settings = false) {
    DeskHostTest::SetUp();
    if (Base::HasFatalFailure()) return false;
    LogInAsAdministrator(company_settings);
    return !Base::HasFatalFailure();
  }

  // Writes a suite's sample rows straight into its company database, in order; each statement that
  // fails is reported as a failure.
  static void SeedCompanyDatabase(const std::vector<std::string>& statements) {
    if (!host_->problem().empty()) return;
    MysqlConnection db;
    if (!host_->Connect(db)) return;
    for (const std::string& sql : statements) {
      if (!db.Execute(sql)) ADD_FAILURE() << sql << ": " << db.error();
    }
  }

  static inline DeskHost* host_ = nullptr;
  DeskFolder folder_{"desk"};
  std::unique_ptr<DeskSession> session_;
  int ended_ = 0;  // the exit code the program would have ended with (-1 for 0)
};

}  // namespace vz::testing_support
