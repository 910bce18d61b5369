#include "server/provisioning/restore_hold.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/mysql/testing/query_rows.h"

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

// The login of the company's own account into its database.
std::optional<MysqlSettings> AccountLogin(const TestCompanyDatabase& company, const MysqlSettings& root) {
  const std::optional<CompanyAccount> account =
      CompanyAccountFile(company.accounts().string()).Find(company.name());
  if (!account) return std::nullopt;
  MysqlSettings login = root;
  login.user = account->user;
  login.password = account->password;
  login.database = company.name();
  return login;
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
// follow. A hold whose keeper let go (its desk went) is let go of by the next run.
TEST(RestoreHoldTest, TheHoldTellsEachReaderWhoseItIsAndEndsWithTheRestoresMigrations) {
  TestCompanyDatabase company("holdrows", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  const std::optional<MysqlSettings> account_login = AccountLogin(company, root);
  ASSERT_TRUE(account_login.has_value());
  const MysqlSettings& login = *account_login;
  MysqlConnection desk;
  MysqlConnection other;
  ASSERT_TRUE(desk.Connect(login)) << desk.error();
  ASSERT_TRUE(other.Connect(login)) << other.error();
  const auto migrate = [&] { return MigrateCompanyDatabase(root, name, [](const std::string&) {}); };
  ASSERT_EQ(migrate(), "");
  constexpr CompanyReadiness::Holder kDesk = 5;
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kNone);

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
    EXPECT_EQ(ReadRestoreHold(root, name, reader.holder), reader.found) << reader.holder;
  EXPECT_NE(TakeRestoreHold(root, name, kDesk + 1, 1).find("另一连接正在恢复"), std::string::npos);
  EXPECT_NE(migrate().find("数据库正在恢复"), std::string::npos);
  EXPECT_NE(MarkRestoreMigrating(root, name, kDesk + 1), "");
  ASSERT_EQ(MarkRestoreMigrating(root, name, kDesk), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kHeld);
  EXPECT_EQ(migrate(), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kNone);
  // A restoring link the server does not list could never be told gone: such a hold is not taken.
  EXPECT_NE(TakeRestoreHold(root, name, kDesk, 4000000000u).find("不能恢复"), std::string::npos);
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kNone);

  ASSERT_EQ(TakeRestoreHold(root, name, kDesk, desk.server_connection_id()), "");
  // The desk's own link dropping ends nothing: the hold lives while its keeper does.
  desk.Close();
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kHeld);
  LetGoRestoreHold(Upper(name), kDesk + 1);
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kHeld) << "another's let go";
  LetGoRestoreHold(Upper(name), kDesk);
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kAbandoned);
  EXPECT_EQ(ReadRestoreHold(root, name, kDesk), HoldFound::kAbandoned) << "a hold let go of is nobody's own";
  EXPECT_EQ(migrate(), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kNone);
}

// A company link waiting inside a routine that runs with its maker's rights (a save key's claim, held up
// by another claim of the same key) is named by the server's process list with the maker's login, not the
// company account: the hold ends it all the same, and is answered only once it is gone, so that it never
// goes on into tables the restore has emptied.
TEST(RestoreHoldTest, ALinkInsideARoutineRunningWithItsMakersRightsIsEndedBeforeTheHoldIsAnswered) {
  TestCompanyDatabase company("holdroutine", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  ASSERT_EQ(MigrateCompanyDatabase(root, name, [](const std::string&) {}), "");
  const std::optional<MysqlSettings> account_login = AccountLogin(company, root);
  ASSERT_TRUE(account_login.has_value());
  const MysqlSettings& login = *account_login;
  MysqlSettings administrator = root;
  administrator.database = name;
  MysqlConnection first_claim;
  MysqlConnection desk;
  MysqlConnection saver;
  ASSERT_TRUE(first_claim.Connect(administrator)) << first_claim.error();
  ASSERT_TRUE(desk.Connect(login)) << desk.error();
  ASSERT_TRUE(saver.Connect(login)) << saver.error();
  const std::string claim = "call vz_claim_save_key('held-key', '" + std::string(64, 'a') + "')";
  ASSERT_TRUE(first_claim.Begin() && first_claim.Execute(claim)) << first_claim.error();
  const std::uint64_t saver_id = saver.server_connection_id();
  std::thread waiting([&] { (void)(saver.Begin() && saver.Execute(claim)); });
  struct Joined {
    std::thread& thread;
    MysqlConnection& first_claim;
    ~Joined() {
      (void)first_claim.Rollback();
      thread.join();
    }
  } joined{waiting, first_claim};
  MysqlConnection watcher;
  ASSERT_TRUE(watcher.Connect(root)) << watcher.error();
  const auto listed_as = [&] {
    return testing_support::Value(watcher, "select USER from information_schema.PROCESSLIST where ID = " +
                                               std::to_string(saver_id) + " and INFO like '%savekey%'");
  };
  std::string user;
  for (int i = 0; i < 500 && (user = listed_as()).empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_NE(user, "") << "the saving link never waited inside the routine";
  EXPECT_NE(user, login.user) << "the server names the link by its account inside the routine now";

  constexpr CompanyReadiness::Holder kDesk = 9;
  EXPECT_EQ(TakeRestoreHold(root, name, kDesk, desk.server_connection_id()), "");
  EXPECT_EQ(
      testing_support::Value(watcher, "select count(*) from information_schema.PROCESSLIST where ID = " +
                                          std::to_string(saver_id)),
      "0")
      << "the link inside the routine was left running under the hold";
  (void)first_claim.Rollback();
  for (int i = 0; i < 500 && saver.connected() && !saver.lost(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(
      testing_support::Value(watcher, "select count(*) from `" + name + "`.savekey where SKEY = 'held-key'"),
      "0");
  LetGoRestoreHold(name, kDesk);
  EXPECT_EQ(MigrateCompanyDatabase(root, name, [](const std::string&) {}), "");
}

// Every company link reads the hold as it opens, however it opens: a link ended by a KILL, opened again;
// a link that opens itself again after a client changed a session setting or left a transaction open in a
// read; a new link. While another desk's restore holds the database each is refused and stays closed; the
// restoring desk's own link opens; once the hold ends with its migrations, all open. The links stand in
// for another host's that the hold did not end (the hold ends the company account's links and every
// link in the company's database: these log in as the administrator and step into another database, so
// that the hold leaves them open). The hold is judged by its keeper, not by a connection
// ID: with its keeper's connection ended by the server (as a restart would), it is let go of.
TEST(RestoreHoldTest, EveryWayACompanyLinkOpensReadsTheHold) {
  TestCompanyDatabase company("holdlinks", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  InstallCompanyMigrations(root.user, root.password);
  InstallRestoreHolds(root.user, root.password);
  ASSERT_EQ(Readiness().AwaitServed(name, 30s), "");
  constexpr CompanyReadiness::Holder kDesk = 11;
  const auto client_link = [&](CompanyReadiness::Holder desk) {
    MysqlSettings login = root;
    login.database = name;
    login.client_link = true;
    login.desk = desk;
    return login;
  };
  MysqlConnection administrator;
  ASSERT_TRUE(administrator.Connect(root)) << administrator.error();
  struct Way {
    const char* what;
    // Opens the link again (or anew) as the host or the link itself does; false when it stays closed.
    bool (*open)(MysqlConnection& link, MysqlConnection& administrator);
  };
  const Way ways[] = {
      {"opened again after its KILL",
       [](MysqlConnection& link, MysqlConnection& administrator) {
         (void)administrator.Execute("KILL CONNECTION " + std::to_string(link.server_connection_id()));
         (void)link.Query("select 1");
         return link.lost() && link.Reconnect();
       }},
      {"opened again by itself after a client's SET",
       [](MysqlConnection& link, MysqlConnection&) {
         (void)link.Execute("set session sql_mode = 'ANSI'");
         return link.connected();
       }},
      {"opened again by itself after a read left a transaction open",
       [](MysqlConnection& link, MysqlConnection&) {
         (void)link.Execute("start transaction");
         return link.connected();
       }},
      {"a new link",
       [](MysqlConnection& link, MysqlConnection&) {
         const MysqlSettings settings = link.settings();
         return link.Connect(settings);
       }},
  };
  std::vector<MysqlConnection> others(std::size(ways));
  for (auto& other : others) ASSERT_TRUE(other.Connect(client_link(kDesk + 1))) << other.error();
  // Without a hold each way opens its link.
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    EXPECT_TRUE(ways[i].open(others[i], administrator)) << ways[i].what << ": " << others[i].error();
    if (!others[i].connected()) ASSERT_TRUE(others[i].Connect(client_link(kDesk + 1))) << others[i].error();
    ASSERT_TRUE(others[i].ExecuteOwn("use mysql")) << others[i].error();
  }
  MysqlConnection restoring;
  ASSERT_TRUE(restoring.Connect(client_link(kDesk))) << restoring.error();
  ASSERT_EQ(TakeRestoreHold(root, name, kDesk, restoring.server_connection_id()), "");
  for (std::size_t i = 0; i < std::size(ways); ++i) {
    EXPECT_FALSE(ways[i].open(others[i], administrator)) << ways[i].what;
    EXPECT_FALSE(others[i].connected()) << ways[i].what;
  }
  MysqlConnection refused;
  EXPECT_FALSE(refused.Connect(client_link(kDesk + 1)));
  EXPECT_EQ(refused.error_number(), MysqlConnection::kLinkRefused);
  EXPECT_EQ(refused.error(), kDatabaseUpgradingText);
  // The host's own link into the database (its timed work, a backup) is refused alike; a link of the
  // restore's own work, which reads the hold itself, is not asked.
  MysqlSettings host_own = root;
  host_own.database = name;
  MysqlConnection own;
  EXPECT_FALSE(own.Connect(host_own));
  EXPECT_EQ(own.error_number(), MysqlConnection::kLinkRefused);
  host_own.restore_own = true;
  EXPECT_TRUE(own.Connect(host_own)) << own.error();
  own.Close();
  // The restoring desk's own link, ended and opened again, goes on.
  restoring.CloseAsLost();
  EXPECT_TRUE(restoring.Reconnect()) << restoring.error();

  ASSERT_EQ(MarkRestoreMigrating(root, name, kDesk), "");
  ASSERT_EQ(MigrateCompanyDatabase(root, name, [](const std::string&) {}), "");
  LetGoRestoreHold(name, kDesk);
  for (std::size_t i = 0; i < std::size(ways); ++i)
    EXPECT_TRUE(others[i].Connect(client_link(kDesk + 1))) << ways[i].what << ": " << others[i].error();

  // A hold whose keeper's connection the server ended is let go of, whichever connection gets its ID.
  ASSERT_EQ(TakeRestoreHold(root, name, kDesk, restoring.server_connection_id()), "");
  ASSERT_TRUE(administrator.Execute("set session transaction isolation level read uncommitted"));
  const std::string keeper =
      testing_support::Value(administrator, "select LINK from `" + name + "`.vzrestore where ID = 2");
  ASSERT_NE(keeper, "");
  ASSERT_TRUE(administrator.Execute("KILL CONNECTION " + keeper)) << administrator.error();
  HoldFound found = HoldFound::kHeld;
  for (int i = 0; i < 50 && found == HoldFound::kHeld; ++i) {
    std::this_thread::sleep_for(20ms);
    found = ReadRestoreHold(root, name, CompanyReadiness::kNoHolder);
  }
  EXPECT_EQ(found, HoldFound::kAbandoned);
  EXPECT_EQ(ReadRestoreHold(root, name, kDesk), HoldFound::kAbandoned);
  LetGoRestoreHold(name, kDesk);
  EXPECT_EQ(MigrateCompanyDatabase(root, name, [](const std::string&) {}), "");
  EXPECT_EQ(ReadRestoreHold(root, name, CompanyReadiness::kNoHolder), HoldFound::kNone);
  SetCompanyLinkAdmission({});
}

}  // namespace
}  // namespace vz
