#include "server/provisioning/restore_hold.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "common/login_refusals.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/company_readiness.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using HoldFound = CompanyReadiness::HoldFound;
using testing_support::TestCompanyDatabase;

std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// A restore's hold let go of without a restore (its desk went) leaves the database to be checked: the
// timed work, asking whether it is served, has that check run and visits it again without waiting for a
// login. The database's name is compared as the server compares it, in any case.
TEST(RestoreHoldTest, AHoldLetGoWithoutARestoreIsServedToTheTimedWorkAgainWithoutALogin) {
  TestCompanyDatabase company("holdgone", true);
  ASSERT_EQ(company.problem(), "");
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  InstallCompanyMigrations(root.user, root.password);
  ASSERT_EQ(Readiness().AwaitServed(company.name(), 30s), "");
  constexpr CompanyReadiness::Holder kDesk = 7;
  Readiness().Hold(Upper(company.name()), kDesk);
  EXPECT_FALSE(Readiness().Served(company.name()));
  EXPECT_EQ(Readiness().AwaitServed(Upper(company.name()), 0ms), kDatabaseUpgradingText);
  EXPECT_FALSE(Readiness().ServedTo(company.name(), kDesk + 1));
  Readiness().Release(company.name(), kDesk);
  bool served = false;
  for (int i = 0; i < 100 && !(served = Readiness().Served(company.name())); ++i)
    std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(served);
}

// The hold in the database: taken for one desk, it ends every other link of the company's account,
// tells each reader whose it is, refuses a second restore and keeps the migrations from running on
// tables half put back; marked as migrating by its own desk alone, it ends with the migrations that
// follow. A hold whose restoring link is gone is let go of by the next run.
TEST(RestoreHoldTest, TheHoldTellsEachReaderWhoseItIsAndEndsWithTheRestoresMigrations) {
  TestCompanyDatabase company("holdrows", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  const std::optional<CompanyAccount> account = CompanyAccountFile(company.accounts().string()).Find(name);
  ASSERT_TRUE(account.has_value());
  MysqlSettings login = root;
  login.user = account->user;
  login.password = account->password;
  login.database = name;
  MysqlConnection desk;
  MysqlConnection other;
  ASSERT_TRUE(desk.Connect(login)) << desk.error();
  ASSERT_TRUE(other.Connect(login)) << other.error();
  const auto migrate = [&] { return MigrateCompanyDatabase(root, name, [](const std::string&) {}); };
  ASSERT_EQ(migrate(), "");
  constexpr CompanyReadiness::Holder kDesk = 5;
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder, 0), HoldFound::kNone);

  ASSERT_EQ(TakeRestoreHold(root, name, kDesk, desk.server_connection_id()), "");
  EXPECT_FALSE(other.Query("select 1").has_value()) << "another link of the company was left running";
  EXPECT_TRUE(desk.Query("select 1").has_value()) << desk.error();
  const struct {
    CompanyReadiness::Holder holder;
    HoldFound found;
  } readers[] = {{kDesk, HoldFound::kOwn},
                 {kDesk + 1, HoldFound::kHeld},
                 {CompanyReadiness::kNoHolder, HoldFound::kHeld}};
  for (const auto& reader : readers)
    EXPECT_EQ(ReadRestoreHold(root, name, reader.holder, 0), reader.found) << reader.holder;
  EXPECT_NE(TakeRestoreHold(root, name, kDesk + 1, 1).find("另一连接正在恢复"), std::string::npos);
  EXPECT_NE(migrate().find("数据库正在恢复"), std::string::npos);
  EXPECT_NE(MarkRestoreMigrating(root, name, kDesk + 1), "");
  ASSERT_EQ(MarkRestoreMigrating(root, name, kDesk), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder, 0), HoldFound::kHeld);
  EXPECT_EQ(migrate(), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder, 0), HoldFound::kNone);
  // A restoring link the server does not list could never be told gone: such a hold is not taken.
  EXPECT_NE(TakeRestoreHold(root, name, kDesk, 4000000000u).find("不能恢复"), std::string::npos);
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder, 0), HoldFound::kNone);

  ASSERT_EQ(TakeRestoreHold(root, name, kDesk, desk.server_connection_id()), "");
  desk.Close();
  HoldFound found = HoldFound::kHeld;
  for (int i = 0; i < 50 && found == HoldFound::kHeld; ++i) {
    std::this_thread::sleep_for(50ms);
    found = ReadRestoreHold(root, name, CompanyReadiness::kNoHolder, 0);
  }
  EXPECT_EQ(found, HoldFound::kAbandoned);
  EXPECT_EQ(migrate(), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder, 0), HoldFound::kNone);
}

}  // namespace
}  // namespace vz
