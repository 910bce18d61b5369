#include "server/request/server_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/testing/temp_folder.h"
#include "common/text.h"
#include "server/request/reply.h"

namespace vz {
namespace {

class ServerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {}
  void WriteFile(const std::string& text) { std::ofstream(SettingsFilePath(folder_)) << text; }
  IniFile File() const { return IniFile(SettingsFilePath(folder_).string()); }
  unsigned Mode() const {
    struct stat st {};
    stat(SettingsFilePath(folder_).c_str(), &st);
    return st.st_mode & 0777;
  }
  testing_support::TempFolder temp_{"settings"};
  std::filesystem::path folder_ = temp_.path();
};

TEST_F(ServerSettingsTest, MissingKeysTakeTheirDefaultsAndTheListenerIsFixed) {
  WriteFile("[odbc]\nserver=10.0.0.9\n");
  ServerSettings s = LoadOdbcSettings(File());
  EXPECT_EQ(s.mysql_user, "root");
  EXPECT_EQ(s.mysql_password, "907125kpQM");
  EXPECT_EQ(s.company_database, "wx");
  EXPECT_EQ(s.listener_address, "127.0.0.1");
  EXPECT_EQ(s.listener_port, 19735);
  EXPECT_EQ(s.relay_peers, std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(s.max_request_bytes, 32u << 20);
  EXPECT_EQ(s.dead_link_timeout, std::chrono::seconds(30)) << "the desk's own dead-link time";
  EXPECT_FALSE(s.install_mysql);
  EXPECT_EQ(s.unlogged_links, 256u);
  EXPECT_EQ(s.unlogged_links_per_address, 32u);
  EXPECT_EQ(s.login_time, std::chrono::seconds(60));
  EXPECT_EQ(s.max_reply_bytes, 256u << 20);
  EXPECT_EQ(s.company_reply_bytes, 512u << 20);
  EXPECT_EQ(s.company_request_bytes, 128u << 20);
}

TEST_F(ServerSettingsTest, ReadsTheKeysThatAreThere) {
  WriteFile(
      "[odbc]\nname=admin\npassword=s3cret\ndatabase=shop1\n"
      "[host]\nrelay_peers=127.0.0.1, 10.1.2.3 ,\nmax_request_bytes=1048576\ninstall_mysql=真\n"
      "dead_link_seconds=2\nunlogged_links=10\nunlogged_links_per_address=3\nlogin_seconds=5\n"
      "max_reply_bytes=2097152\ncompany_reply_bytes=5000000\ncompany_request_bytes=3000000\n");
  ServerSettings s = LoadOdbcSettings(File());
  EXPECT_TRUE(s.install_mysql);
  EXPECT_EQ(s.mysql_user, "admin");
  EXPECT_EQ(s.mysql_password, "s3cret");
  EXPECT_EQ(s.company_database, "shop1");
  EXPECT_EQ(s.relay_peers, (std::vector<std::string>{"127.0.0.1", "10.1.2.3"}));
  EXPECT_TRUE(s.IsRelayPeer("10.1.2.3"));
  EXPECT_FALSE(s.IsRelayPeer("10.1.2.33"));
  EXPECT_FALSE(s.IsRelayPeer(""));
  EXPECT_EQ(s.max_request_bytes, 1048576u);
  EXPECT_EQ(s.dead_link_timeout, std::chrono::seconds(2));
  EXPECT_EQ(s.unlogged_links, 10u);
  EXPECT_EQ(s.unlogged_links_per_address, 3u);
  EXPECT_EQ(s.login_time, std::chrono::seconds(5));
  EXPECT_EQ(s.max_reply_bytes, 2097152u);
  EXPECT_EQ(s.company_reply_bytes, 5000000u);
  EXPECT_EQ(s.company_request_bytes, 3000000u);
}

TEST_F(ServerSettingsTest, ARequestCapTooSmallToServeKeepsTheDefault) {
  WriteFile("[host]\nmax_request_bytes=100\ndead_link_seconds=0\n");
  EXPECT_EQ(LoadOdbcSettings(File()).max_request_bytes, 32u << 20);
  EXPECT_EQ(LoadOdbcSettings(File()).dead_link_timeout, std::chrono::seconds(30))
      << "no link is ended at once";
}

// A bound set to nothing would end every link or refuse every reply: such a value keeps the default, and
// a company's share is never below two replies' bound.
TEST_F(ServerSettingsTest, BulkheadBoundsTooSmallToServeKeepTheirDefaults) {
  WriteFile(
      "[host]\nunlogged_links=0\nunlogged_links_per_address=0\nlogin_seconds=0\nmax_reply_bytes=1000\n"
      "company_reply_bytes=1000\n");
  ServerSettings s = LoadOdbcSettings(File());
  EXPECT_EQ(s.unlogged_links, 256u);
  EXPECT_EQ(s.unlogged_links_per_address, 32u);
  EXPECT_EQ(s.login_time, std::chrono::seconds(60));
  EXPECT_EQ(s.max_reply_bytes, 256u << 20);
  EXPECT_EQ(s.company_reply_bytes, 512u << 20);
  WriteFile("[host]\nmax_reply_bytes=1073741824\ncompany_reply_bytes=1073741824\n");
  s = LoadOdbcSettings(File());
  EXPECT_EQ(s.company_reply_bytes, 2147483648u);
  // A company's requests always have room for one request of the largest size.
  WriteFile("[host]\ncompany_request_bytes=1000\n");
  EXPECT_EQ(LoadOdbcSettings(File()).company_request_bytes, 128u << 20);
  WriteFile("[host]\nmax_request_bytes=268435456\ncompany_request_bytes=134217728\n");
  EXPECT_EQ(LoadOdbcSettings(File()).company_request_bytes, 268435456u);
}

TEST_F(ServerSettingsTest, StartupAttemptsAreAtLeastTwo) {
  const std::pair<const char*, int> cases[] = {{"1", 2}, {"0", 2}, {"abc", 2}, {"", 2}, {"3", 3}, {"4", 4}};
  for (const auto& [text, attempts] : cases) {
    WriteFile(std::string("[sz]\n启动检测次数=") + text + "\n");
    EXPECT_EQ(StartupAttemptCount(File()), attempts) << text;
  }
  WriteFile("[sz]\n");
  EXPECT_EQ(StartupAttemptCount(File()), 2);
}

TEST_F(ServerSettingsTest, TheMysqlPortComesFromTheEnvironmentThenTheFileThen3306) {
  const char* saved = std::getenv("VIDAZURO_MYSQL_PORT");
  const std::string kept = saved ? saved : "";
  struct Case {
    const char* environment;  // nullptr: unset
    const char* file_value;
    unsigned port;
  };
  const Case cases[] = {{nullptr, "", 3306},    {nullptr, "3307", 3307},  {nullptr, "70000", 3306},
                        {nullptr, "33x", 3306}, {"34567", "3307", 34567}, {"nonsense", "3307", 3307},
                        {"0", "", 3306}};
  for (const Case& c : cases) {
    if (c.environment) {
      setenv("VIDAZURO_MYSQL_PORT", c.environment, 1);
    } else {
      unsetenv("VIDAZURO_MYSQL_PORT");
    }
    WriteFile(std::string("[host]\nmysql_port=") + c.file_value + "\n");
    EXPECT_EQ(MysqlPortSetting(File()), c.port)
        << (c.environment ? c.environment : "-") << " " << c.file_value;
    EXPECT_EQ(LoadOdbcSettings(File()).mysql_port, c.port);
  }
  if (saved) {
    setenv("VIDAZURO_MYSQL_PORT", kept.c_str(), 1);
  } else {
    unsetenv("VIDAZURO_MYSQL_PORT");
  }
}

TEST_F(ServerSettingsTest, WritesTheFileForItsOwnerOnly) {
  ASSERT_TRUE(WriteServerSetting(folder_, "sz", "在线数", "3"));
  EXPECT_EQ(Mode(), 0600u);
  EXPECT_EQ(File().Read("sz", "在线数"), "3");
  chmod(SettingsFilePath(folder_).c_str(), 0644);  // a file put there by hand
  ASSERT_TRUE(WriteServerSetting(folder_, "odbc", "password", "new"));
  EXPECT_EQ(Mode(), 0600u);
  EXPECT_EQ(File().Read("sz", "在线数"), "3");
  EXPECT_EQ(File().Read("odbc", "password"), "new");
}

// A write that fails (here: the program folder is a file) is reported in the error log, not dropped.
TEST_F(ServerSettingsTest, AFailedSaveIsWrittenToTheErrorLog) {
  const std::filesystem::path not_a_folder = folder_ / "plain-file";
  std::ofstream(not_a_folder) << "x";
  SetErrorLogFolder(folder_);
  EXPECT_FALSE(SaveServerSetting(not_a_folder, "sz", "在线数", "3"));
  SetErrorLogFolder({});
  std::ifstream in(folder_ / std::string(kErrorLogFileName), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(GbkToUtf8(log).find("设置保存失败！" + SettingsFilePath(not_a_folder).string() + " [sz] 在线数"),
            std::string::npos)
      << GbkToUtf8(log);
}

}  // namespace
}  // namespace vz
