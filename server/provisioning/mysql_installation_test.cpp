// The host's own MariaDB server: its configuration, and a whole installation into a temporary program
// folder on a free port, with the company database loaded from qv.sql, started and stopped through
// the host's routines, and a client logging in with the company's account.
#include "server/provisioning/mysql_installation.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/ini_file.h"
#include "common/testing/temp_folder.h"
#include "platform/net/testing/port_holder.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/company_dump.h"
#include "server/provisioning/testing/creation.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/request/server_settings.h"

namespace vz {
namespace {
namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using testing_support::PortHolder;

TEST(ManagedMariadbTest, TheConfigurationIsTheOneEveryDatabaseOfTheSystemNeeds) {
  const fs::path folder = "/srv/repair shop#1/host";
  const ManagedMariadb server(folder, 3399);
  const std::string text = server.ConfigurationText();
  for (const std::string line : {"port=3399", "bind-address=127.0.0.1", "lower_case_table_names=1",
                                 "character-set-server=gbk", "max_allowed_packet=64M", "skip-name-resolve",
                                 // A "#" would start a comment: such paths are quoted.
                                 "datadir=\"/srv/repair shop#1/host/mysql/data\"",
                                 // Its own temporary files, apart from those of any other server.
                                 "tmpdir=\"/srv/repair shop#1/host/mysql/tmp\"",
                                 "secure_file_priv=\"/srv/repair shop#1/host/temp\""}) {
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
  }
  // A socket path longer than the system allows moves to the temporary folder.
  const ManagedMariadb deep(fs::path("/tmp") / std::string(120, 'd'), 3399);
  EXPECT_NE(deep.ConfigurationText().find(
                "socket=" + (fs::temp_directory_path() / "vidazuro-mariadbd-3399.sock").string()),
            std::string::npos);
}

TEST(ManagedMariadbTest, FoldersAreReadFromTheConfigurationAndAMissingOneIsNoError) {
  const testing_support::TempFolder temp("locate");
  const fs::path& folder = temp.path();
  EXPECT_EQ(LocateMySqlFolders(folder, "wx").error, "mysql的配置文件不存在！");
  const ManagedMariadb server(folder / "with #", 3399);
  std::string error;
  ASSERT_TRUE(server.WriteConfiguration(error)) << error;
  MysqlFolders found = LocateMySqlFolders(folder / "with #", "WX");
  EXPECT_EQ(found.error, "");
  EXPECT_EQ(found.server_folder, server.ServerFolder());
  EXPECT_TRUE(found.data_folder.empty());  // no data folder yet
  fs::create_directories(server.DataFolder() / "wx");
  found = LocateMySqlFolders(folder / "with #", "WX");
  EXPECT_EQ(found.data_folder, server.DataFolder());
  EXPECT_EQ(found.database_folder, server.DataFolder() / "wx");  // names are lower case on disk
  EXPECT_TRUE(LocateMySqlFolders(folder / "with #", "shop2").database_folder.empty());
}

TEST(ManagedMariadbTest, DoesNotStartOnAPortThatAnotherProgramHolds) {
  const testing_support::TempFolder temp("taken");
  const fs::path& folder = temp.path();
  PortHolder taken;
  ManagedMariadb server(folder, taken.port());
  std::string error;
  EXPECT_FALSE(server.Start(error));
  EXPECT_NE(error.find("已被其他程序占用"), std::string::npos) << error;
  EXPECT_FALSE(server.RunningPid());
}

TEST(ManagedMariadbTest, ADumpIsLoadedOnlyIntoAPlainDatabaseName) {
  const testing_support::TempFolder temp("names");
  const fs::path& folder = temp.path();
  std::ofstream(folder / "x.sql") << "select 1;\n";
  MysqlSettings login;
  std::string error;
  for (const char* name : {"-e", "--execute=drop database wx", "wx; drop", ""}) {
    EXPECT_FALSE(LoadSqlDump(login, folder / "x.sql", name, folder, error)) << name;
    EXPECT_NE(error.find("数据库名称"), std::string::npos) << name;
  }
}

class MysqlInstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    if (FindMariadbProgram("mariadb-install-db").empty() || FindMariadbProgram("mariadbd").empty()) {
      GTEST_FAIL() << "the MariaDB server programs are not installed (tools/install-deps.sh)";
    }
    installation_.program_folder = program_.path();
    PortHolder free_port;
    installation_.mysql_port = free_port.port();
    // Quotes, a backslash and a comment sign test every place the password is written.
    installation_.root_password = "p#w'q\"b\\x 1";
    installation_.install_when_missing = true;
    installation_.progress = [this](const std::string& step) { steps_.push_back(step); };
  }
  void TearDown() override {
    std::string error;
    ManagedMariadb server(installation_.program_folder, installation_.mysql_port);
    EXPECT_TRUE(server.Stop(error)) << error;
  }

  testing_support::TempFolder program_{"installation"};
  MysqlInstallation installation_;
  std::vector<std::string> steps_;
};

TEST_F(MysqlInstallationTest, AFreshFolderGetsARunningServerWithTheCompanyDatabase) {
  std::string error;
  ASSERT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kInstalled) << error;
  EXPECT_EQ(steps_, (std::vector<std::string>{"开始安装服务器文件...", "运行服务器...", "开始安装数据库...",
                                              "完成"}));
  ManagedMariadb server(installation_.program_folder, installation_.mysql_port);
  const auto pid = server.RunningPid();
  ASSERT_TRUE(pid);
  // The password reached the server through files only.
  const std::string command_line = FileText("/proc/" + std::to_string(*pid) + "/cmdline");
  EXPECT_EQ(command_line.find("p#w"), std::string::npos);
  EXPECT_FALSE(fs::exists(server.PidFile().parent_path() / "first-start.sql"));
  for (const auto& entry : fs::directory_iterator(server.ExportFolder())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".client-")) << "left behind: " << entry.path();
  }

  MysqlConnection root;
  ASSERT_TRUE(root.Connect(installation_.RootLogin())) << root.error();
  auto settings = root.Query(
      "select @@lower_case_table_names, @@character_set_server, @@max_allowed_packet >= 16777216, "
      "@@bind_address, @@secure_file_priv, @@port, @@local_infile");
  ASSERT_TRUE(settings) << root.error();
  EXPECT_EQ(settings->rows[0][0], "1");
  EXPECT_EQ(settings->rows[0][1], "gbk");
  EXPECT_EQ(settings->rows[0][2], "1");
  EXPECT_EQ(settings->rows[0][3], "127.0.0.1");
  EXPECT_EQ(fs::path(settings->rows[0][4].value_or("")).lexically_normal(),
            (server.ExportFolder() / "").lexically_normal());
  EXPECT_EQ(settings->rows[0][5], std::to_string(installation_.mysql_port));
  EXPECT_EQ(settings->rows[0][6], "0") << "the installed server takes LOAD DATA LOCAL";
  auto tables = root.Query("select count(*) from information_schema.TABLES where TABLE_SCHEMA='wx'");
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->rows[0][0], "57");  // the schema's 56 and the host's save keys
  EXPECT_TRUE(fs::exists(installation_.program_folder / std::string(kCompanyDumpFileName)));
  const MysqlFolders folders = LocateMySqlFolders(installation_.program_folder, "wx");
  EXPECT_TRUE(fs::exists(folders.database_folder / "wxsj.ibd"));

  // A client logs in to the company database with the company's own account, which reaches nothing else.
  const fs::path accounts = installation_.program_folder / std::string(kCompanyAccountFileName);
  struct stat st {};
  ASSERT_EQ(stat(accounts.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto account = CompanyAccountFile(accounts.string()).Find("wx");
  ASSERT_TRUE(account);
  MysqlSettings client = installation_.RootLogin("wx");
  client.user = account->user;
  client.password = account->password;
  MysqlConnection staff;
  ASSERT_TRUE(staff.Connect(client)) << staff.error();
  auto administrator = staff.Query("select ID from ygsj where BH = '000'");
  ASSERT_TRUE(administrator) << staff.error();
  EXPECT_EQ(administrator->rows.size(), 1u);
  EXPECT_FALSE(staff.Query("select count(*) from mysql.user"));
  client.password = "wrong";
  EXPECT_FALSE(MysqlConnection().Connect(client));

  // Stopped and started again through the host's routines.
  root.Close();
  staff.Close();
  ASSERT_TRUE(server.Stop(error)) << error;
  EXPECT_FALSE(server.RunningPid());
  EXPECT_FALSE(server.Answers());
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kStarted) << error;
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kAlreadyRunning) << error;
  ASSERT_TRUE(root.Connect(installation_.RootLogin("wx"))) << root.error();

  // Loading the dump again replaces what the company database holds.
  ASSERT_TRUE(root.Execute("insert into ygsj (BH) values ('901')")) << root.error();
  ASSERT_TRUE(InstallSqlFile(installation_, installation_.program_folder / "qv.sql", error)) << error;
  auto later = root.Query("select count(*) from ygsj where BH = '901'");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->rows[0][0], "0");
  EXPECT_FALSE(InstallSqlFile(installation_, installation_.program_folder / "missing.sql", error));
  EXPECT_EQ(error, "安装数据库文件丢失！");
}

TEST_F(MysqlInstallationTest, NothingIsInstalledUnlessTheSettingsAskForIt) {
  installation_.install_when_missing = false;
  std::string error;
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kNotInstalled);
  EXPECT_FALSE(fs::exists(installation_.program_folder / "mysql"));
}

TEST_F(MysqlInstallationTest, AFolderWithoutAServerUsesAServerThatAnswersOnThePort) {
  PortHolder other;
  installation_.mysql_port = other.port();
  installation_.install_when_missing = false;
  std::string error;
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kOtherServer);
  EXPECT_FALSE(fs::exists(installation_.program_folder / "mysql"));
  // Its company database cannot be reached there: the one line says what to set, and where.
  EXPECT_NE(error.find("set mysql_port in section host of " +
                       SettingsFilePath(installation_.program_folder).string()),
            std::string::npos)
      << error;
}

TEST_F(MysqlInstallationTest, OnAnotherServerTheCompanyDatabaseIsMadeWhenItsRootLoginIsAccepted) {
  TestDatabaseServer server;
  MysqlConnection root;
  ASSERT_TRUE(server.ConnectRoot(root)) << server.problem();
  installation_.mysql_port = server.RootSettings().port;
  installation_.company_database = TestDatabaseServer::UniqueName("other");
  testing_support::DropAtExit drop(root, installation_.company_database);

  installation_.root_password = "not the password";
  std::string error;
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kOtherServer);
  EXPECT_NE(error.find("Access denied"), std::string::npos) << error;
  EXPECT_NE(error.find("set mysql_port in section host of"), std::string::npos) << error;
  EXPECT_FALSE(testing_support::DatabaseExists(root, installation_.company_database));

  installation_.root_password = server.RootSettings().password;
  error.clear();
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kOtherServer);
  EXPECT_EQ(error, "");
  EXPECT_EQ(steps_, (std::vector<std::string>{"开始安装数据库...", "完成"}));
  // The company's own account reaches the administrator's row, as a client's login does.
  const auto account =
      CompanyAccountFile((installation_.program_folder / std::string(kCompanyAccountFileName)).string())
          .Find(installation_.company_database);
  ASSERT_TRUE(account);
  MysqlSettings login = installation_.RootLogin(installation_.company_database);
  login.user = account->user;
  login.password = account->password;
  MysqlConnection company;
  ASSERT_TRUE(company.Connect(login)) << company.error();
  auto administrator = company.Query("select count(*) from ygsj where BH = '000'");
  ASSERT_TRUE(administrator) << company.error();
  EXPECT_EQ(administrator->rows[0][0], "1");

  // The next start finds the database as it is and makes nothing.
  steps_.clear();
  EXPECT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kOtherServer);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(steps_.empty());
  EXPECT_FALSE(fs::exists(installation_.program_folder / "mysql"));
}

// A new host without the account file, pointed at a server where the company database and its account
// exist (another host serves them), sets no password on the account: it says why and serves nothing,
// and the serving host's account still logs in.
TEST_F(MysqlInstallationTest, AHostWithoutTheAccountFileLeavesAnotherHostsAccountAlone) {
  TestDatabaseServer server;
  MysqlConnection root;
  ASSERT_TRUE(server.ConnectRoot(root)) << server.problem();
  installation_.mysql_port = server.RootSettings().port;
  installation_.root_password = server.RootSettings().password;
  installation_.company_database = TestDatabaseServer::UniqueName("served");
  testing_support::DropAtExit drop(root, installation_.company_database);
  std::string error;
  ASSERT_EQ(PrepareDatabaseServer(installation_, error), DatabaseServerStart::kOtherServer);
  ASSERT_EQ(error, "");
  const auto account =
      CompanyAccountFile((installation_.program_folder / std::string(kCompanyAccountFileName)).string())
          .Find(installation_.company_database);
  ASSERT_TRUE(account);

  testing_support::TempFolder newcomer{"newcomer"};
  MysqlInstallation second = installation_;
  second.program_folder = newcomer.path();
  EXPECT_EQ(PrepareDatabaseServer(second, error), DatabaseServerStart::kOtherServer);
  EXPECT_NE(error.find("本主机不改它的密码，也不服务这个数据库"), std::string::npos) << error;
  EXPECT_FALSE(CompanyAccountFile((second.program_folder / std::string(kCompanyAccountFileName)).string())
                   .Find(installation_.company_database));
  MysqlSettings login = installation_.RootLogin(installation_.company_database);
  login.user = account->user;
  login.password = account->password;
  MysqlConnection serving;
  EXPECT_TRUE(serving.Connect(login)) << "the serving host's desks lost the database: " << serving.error();
  (void)root.Execute("drop user if exists " + testing_support::AccountText(installation_.company_database));
}

TEST(ChooseMysqlPortTest, AHostStillToInstallItsServerMovesOffAPortAnotherServerHolds) {
  const char* saved = std::getenv("VIDAZURO_MYSQL_PORT");
  const std::string kept = saved ? saved : "";
  unsetenv("VIDAZURO_MYSQL_PORT");
  PortHolder other;
  const std::string held = std::to_string(other.port());
  struct Case {
    const char* what;
    const char* install;
    bool port_from_environment;
    bool own_data_folder;
    bool moves;
  };
  const Case cases[] = {
      {"an installation asked for", "真", false, false, true},
      {"no installation asked for", "假", false, false, false},
      {"the port given by VIDAZURO_MYSQL_PORT", "真", true, false, false},
      {"the host's own server made on that port earlier", "真", false, true, false},
  };
  for (const Case& c : cases) {
    const testing_support::TempFolder temp("port");
    const fs::path& folder = temp.path();
    std::ofstream(SettingsFilePath(folder))
        << "[host]\ninstall_mysql=" << c.install << "\nmysql_port=" << held << "\n";
    if (c.port_from_environment) setenv("VIDAZURO_MYSQL_PORT", held.c_str(), 1);
    if (c.own_data_folder)
      fs::create_directories(ManagedMariadb(folder, other.port()).DataFolder() / "mysql");
    const MysqlPortChoice choice = ChooseMysqlPort(folder);
    unsetenv("VIDAZURO_MYSQL_PORT");
    const unsigned recorded = MysqlPortSetting(IniFile(SettingsFilePath(folder).string()));
    if (c.moves) {
      EXPECT_GT(choice.port, other.port()) << c.what;
      EXPECT_EQ(recorded, choice.port) << c.what;
      EXPECT_FALSE(ManagedMariadb(folder, choice.port).Answers()) << c.what;
      EXPECT_NE(choice.note.find("another server holds port " + held + "; the host's own server takes port " +
                                 std::to_string(choice.port)),
                std::string::npos)
          << choice.note;
      struct stat status {};
      ASSERT_EQ(stat(SettingsFilePath(folder).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 0777, 0600u) << "the file holds the MariaDB password";
    } else {
      EXPECT_EQ(choice.port, other.port()) << c.what;
      EXPECT_EQ(recorded, other.port()) << c.what;
      EXPECT_EQ(choice.note, "") << c.what;
    }
    fs::remove_all(folder);
  }
  if (saved != nullptr) setenv("VIDAZURO_MYSQL_PORT", kept.c_str(), 1);
}

}  // namespace
}  // namespace vz
