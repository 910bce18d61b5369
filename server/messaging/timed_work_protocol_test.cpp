// The host's timed work across two companies on one running vidazuro-host, without output recording:
// one company's failure is said on the host's output and keeps nothing of the other's from running.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "common/testing/temp_folder.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

using testing_support::HostProcess;
using testing_support::TestCompanyDatabase;

// The daily archives of the database in the folder.
int ArchivesOf(const std::filesystem::path& folder, const std::string& database) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().ends_with("备份_" + database + ".qvk")) ++count;
  }
  return count;
}

// A client emptied the first company's version: at the host's cycles with the companies logged in (the
// backup time of the settings long past), the second company's daily archive is written and the first's
// failure is in the host's error log (and on its standard error), naming the company.
TEST(TimedWorkProtocolTest, OneCompanysFailedBackupLeavesTheOthersBackupToRun) {
  TestCompanyDatabase first("timed_a", true);
  TestCompanyDatabase second("timed_b", true);
  ASSERT_EQ(first.problem() + second.problem(), "");
  testing_support::TempFolder backups("timed_backups");
  const std::string settings =
      "[odbc]\nname=root\n信息推送=真\n"
      "[host]\ndead_link_seconds=600\n"  // the test's desks answer no ping while they wait
      "[sz]\nbf_time=2020-01-01 00:01\nbf_path=" +
      backups.path().string() + "\n";
  HostProcess host("timed_work", settings);
  ASSERT_NE(host.port(), 0) << "the host did not start";
  {
    std::ofstream accounts(host.folder() / std::string(kCompanyAccountFileName));
    for (const TestCompanyDatabase* company : {&first, &second})
      accounts << std::ifstream(company->accounts()).rdbuf() << "\n";
  }
  // Emptied before the desks log in, so that the cycle that runs as the host starts finds it so too.
  MysqlConnection client;
  ASSERT_TRUE(first.Connect(client)) << first.problem();
  ASSERT_TRUE(client.Execute("update xt set XTBB='' where 1=1")) << client.error();
  auto desk_a = testing_support::LoggedIn(host.port(), testing_support::LoginRequest(first.name()));
  auto desk_b = testing_support::LoggedIn(host.port(), testing_support::LoginRequest(second.name()));

  // A cycle with both logged in comes at the latest a minute after the one the host ran as it started.
  const std::string said = "定时任务出错，数据库：" + first.name() + "，自动备份：备份失败，获取版本号失败！";
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
       std::chrono::steady_clock::now() < end &&
       (host.ErrorLog().find(said) == std::string::npos || ArchivesOf(backups.path(), second.name()) == 0);) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_NE(host.ErrorLog().find(said), std::string::npos) << host.ErrorLog();
  EXPECT_EQ(ArchivesOf(backups.path(), second.name()), 1);
  EXPECT_EQ(ArchivesOf(backups.path(), first.name()), 0);
  EXPECT_EQ(host.Stop(), 0);
}

}  // namespace
}  // namespace vz
