// The MariaDB set-ups a host serves and refuses, each on servers of the test's own: a primary with an
// asynchronous replica that holds every table and row the host wrote, the replica refused and then, once
// promoted, served; a server gone said as such at the login; a Galera node refused at the start with
// nothing written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json_object.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/extra_database_server.h"
#include "server/mysql/testing/query_rows.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_server_setup.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Ask;
using testing_support::ExtraDatabaseServer;
using testing_support::HostProcess;
using testing_support::LoginRequest;
using testing_support::Parsed;
using testing_support::Value;

std::string Password() {
  return TestDatabaseServer().RootSettings().password;
}

// Points the hosts started (or started again) while it lives at the server on `port`.
class HostsUseServer {
 public:
  explicit HostsUseServer(unsigned port) {
    if (const char* before = std::getenv("VIDAZURO_MYSQL_PORT")) kept_ = before;
    setenv("VIDAZURO_MYSQL_PORT", std::to_string(port).c_str(), 1);
  }
  ~HostsUseServer() {
    if (kept_) {
      setenv("VIDAZURO_MYSQL_PORT", kept_->c_str(), 1);
    } else {
      unsetenv("VIDAZURO_MYSQL_PORT");
    }
  }
  HostsUseServer(const HostsUseServer&) = delete;
  HostsUseServer& operator=(const HostsUseServer&) = delete;

 private:
  std::optional<std::string> kept_;
};

// A host started on the server at `port`, which creates the company `wx` there at its start when it
// holds none (the settings' install_mysql) and serves it.
std::unique_ptr<HostProcess> HostOn(unsigned port, const std::string& name) {
  const HostsUseServer server(port);
  return std::make_unique<HostProcess>(
      name, "[odbc]\nname=root\npassword=" + Password() + "\ndatabase=wx\n[host]\ninstall_mysql=真\n");
}

// A login as the default administrator, tried again while the host is still bringing the company up; the
// last answer.
JsonObject LogIn(HostProcess& host) {
  JsonObject answer;
  for (int i = 0; i < 60; ++i) {
    auto link = testing_support::ConnectTo(host.port());
    answer = Parsed(Ask(*link, LoginRequest("wx")));
    if (answer.GetValue("code") == "200" || answer.GetValue("message") != "正在升级数据库，请稍候…") break;
    std::this_thread::sleep_for(500ms);
  }
  return answer;
}

// Every base table of `wx` with its checksum.
std::map<std::string, std::string> Checksums(MysqlConnection& server) {
  std::map<std::string, std::string> sums;
  for (const auto& table : testing_support::SelectTexts(
           server,
           "select TABLE_NAME from information_schema.TABLES where TABLE_SCHEMA = 'wx' and "
           "TABLE_TYPE = 'BASE TABLE'"))
    sums[table[0]] = testing_support::SelectTexts(server, "checksum table wx.`" + table[0] + "`").at(0).at(1);
  return sums;
}

// The replica's applier: "Yes/0/" while it runs without error, else whether it runs, its error number and
// the error.
std::string Applier(MysqlConnection& replica) {
  const auto status = replica.Query("show slave status");
  if (!status || status->rows.empty()) return "no replication: " + replica.error();
  return status->Get(0, "Slave_SQL_Running").value_or("") + "/" +
         status->Get(0, "Last_SQL_Errno").value_or("") + "/" + status->Get(0, "Last_SQL_Error").value_or("");
}

// Waits until the replica has applied what the primary has logged so far; false after 60 s.
bool CaughtUp(MysqlConnection& primary, MysqlConnection& replica) {
  const auto logged = primary.Query("show master status");
  if (!logged || logged->rows.empty()) return false;
  return Value(replica, "select master_pos_wait('" + logged->rows[0][0].value_or("") + "', " +
                            logged->rows[0][1].value_or("0") + ", 60)") >= "0";
}

// A replica started from the primary's binary log before any company exists, the company created through
// the host and a day's saves made through its verbs (keyed work orders moving stock, sales and an income
// settled to an account): once the replica applies the creation (a replica checking row sizes strictly
// stops at the widest table's creation, as docs/running.md says, and goes on once told not to), every table
// and row is equal on both and its applier runs without error. A host on the replica refuses it; a host
// whose server went says so at the login; the replica promoted serves the company with its rows.
TEST(DatabaseSetUpsTest, AReplicaHoldsEveryTableAndRowOfTheCompanysDayAndTakesOverWhenPromoted) {
  ExtraDatabaseServer primary("primary", {"log-bin=primary-bin", "server-id=1"});
  ExtraDatabaseServer replica("replica", {"server-id=2", "read_only=ON"});
  {
    auto replica_start = std::async(std::launch::async, [&] { return replica.Start(); });
    ASSERT_TRUE(primary.Start()) << primary.problem();
    ASSERT_TRUE(replica_start.get()) << replica.problem();
  }
  MysqlConnection on_primary, on_replica;
  ASSERT_TRUE(on_primary.Connect(primary.RootSettings())) << on_primary.error();
  ASSERT_TRUE(on_replica.Connect(replica.RootSettings())) << on_replica.error();
  ASSERT_EQ(Value(on_replica, "select @@global.innodb_strict_mode"), "1");
  ASSERT_TRUE(on_primary.Execute("create user 'repl'@'127.0.0.1' identified by 'repl'"));
  ASSERT_TRUE(on_primary.Execute("grant replication slave on *.* to 'repl'@'127.0.0.1'"));
  const auto logged = on_primary.Query("show master status");
  ASSERT_TRUE(logged && !logged->rows.empty()) << on_primary.error();
  ASSERT_TRUE(on_replica.Execute(
      "change master to master_host='127.0.0.1', master_port=" + std::to_string(primary.port()) +
      ", master_user='repl', master_password='repl', master_log_file='" + logged->rows[0][0].value_or("") +
      "', master_log_pos=" + logged->rows[0][1].value_or("")))
      << on_replica.error();
  ASSERT_TRUE(on_replica.Execute("start slave")) << on_replica.error();

  auto host = HostOn(primary.port(), "primary");
  ASSERT_NE(host->port(), 0) << "the host did not start";
  ASSERT_TRUE(host->WaitForOutput("MariaDB: using the server")) << host->Output();
  const JsonObject login = LogIn(*host);
  ASSERT_EQ(login.GetValue("code"), "200") << login.GetValue("message") << host->Output();

  // The widest table's creation carries its row size setting, which a replica's applier does not take.
  for (int i = 0; i < 300 && Applier(on_replica).starts_with("Yes"); ++i) std::this_thread::sleep_for(100ms);
  const std::string stopped = Applier(on_replica);
  EXPECT_TRUE(stopped.starts_with("No/1118/")) << stopped;
  EXPECT_NE(stopped.find("innodb_strict_mode=OFF FOR create table wxsj"), std::string::npos) << stopped;
  ASSERT_TRUE(on_replica.Execute("set global innodb_strict_mode=OFF")) << on_replica.error();
  ASSERT_TRUE(on_replica.Execute("start slave")) << on_replica.error();

  // The day: master data entered, then saves through the host.
  ASSERT_TRUE(on_primary.Execute("insert into wx.pjsj (MC) values ('复制配件')")) << on_primary.error();
  const std::string part = std::to_string(on_primary.last_insert_id());
  ASSERT_TRUE(on_primary.Execute("insert into wx.pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + part +
                                 "', '1', 100, 0, 5)"))
      << on_primary.error();
  ASSERT_TRUE(on_primary.Execute("insert into wx.khsj (MC) values ('复制客户')")) << on_primary.error();
  const std::string customer = std::to_string(on_primary.last_insert_id());
  auto desk = testing_support::LoggedIn(host->port(), LoginRequest("wx"));
  const auto save = [&](const std::string& key, const std::string& document) {
    const std::string reply = Ask(*desk, "sign=billsave&savekey=" + key + "&sql=" + document + "&0xfe=1");
    EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << key << ": " << reply;
  };
  const std::string line = R"("pjlist":[{"PJID":")" + part + R"(","SL":"1","DJ":"9","JE":"9"}])";
  for (int n = 1; n <= 3; ++n)
    save("order-" + std::to_string(n), R"({"H":{"ID":"0","BH":"[自动]","KID":"1","KFID":"1","KHXM":"复制)" +
                                           std::to_string(n) + R"("},)" + line +
                                           R"(,"B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}})");
  for (int n = 1; n <= 2; ++n)
    save("sale-" + std::to_string(n), R"({"H":{"ID":"0","BH":"[自动]","KID":"3","KFID":"1","DWID":")" +
                                          customer + R"(","HJJE":"9","ZHID":"7","BCJS":"5"},)" + line +
                                          R"(,"B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"1"}}})");
  save("income-1", R"({"H":{"ID":"0","BH":"[自动]","KID":"7","DWID":")" + customer +
                       R"(","HJJE":"100","ZHID":"7","BCJS":"100"},"szlist":[{"ZHID":"219","JE":"100"}],)"
                       R"("B":{"ip":"1","S1":{"d":"o,i"}}})");
  ASSERT_EQ(Value(on_primary, "select count(*) from wx.wxsj"), "6");

  ASSERT_TRUE(CaughtUp(on_primary, on_replica)) << Applier(on_replica);
  EXPECT_EQ(Applier(on_replica), "Yes/0/");
  const auto sums = Checksums(on_primary);
  EXPECT_GT(sums.size(), 50u);
  EXPECT_EQ(Checksums(on_replica), sums);

  // The replica, read-only and replicating, is no server a host writes to.
  {
    auto reader = HostOn(replica.port(), "replica");
    ASSERT_NE(reader->port(), 0) << "the host did not start";
    fs::copy_file(host->folder() / std::string(kCompanyAccountFileName),
                  reader->folder() / std::string(kCompanyAccountFileName));
    const JsonObject refused = LogIn(*reader);
    EXPECT_EQ(refused.GetValue("code"), "300");
    EXPECT_NE(refused.GetValue("message").find("read_only=ON"), std::string::npos)
        << refused.GetValue("message");
    EXPECT_NE(refused.GetValue("message").find(std::string(kServedSetUps)), std::string::npos);
  }

  // The primary goes: its host says the server is out of reach, not that it upgrades.
  desk.reset();
  ASSERT_TRUE(primary.Stop()) << primary.problem();
  const JsonObject gone = Parsed(Ask(*testing_support::ConnectTo(host->port()), LoginRequest("wx")));
  EXPECT_EQ(gone.GetValue("code"), "300");
  EXPECT_TRUE(gone.GetValue("message").starts_with("连接不上数据库服务器")) << gone.GetValue("message");

  // Promoted, the replica serves the company to a host holding its account, with the day's rows.
  ASSERT_TRUE(on_replica.Execute("stop slave")) << on_replica.error();
  ASSERT_TRUE(on_replica.Execute("reset slave all")) << on_replica.error();
  ASSERT_TRUE(on_replica.Execute("set global read_only=OFF")) << on_replica.error();
  auto standby = HostOn(replica.port(), "promoted");
  (void)standby->Stop();
  fs::copy_file(host->folder() / std::string(kCompanyAccountFileName),
                standby->folder() / std::string(kCompanyAccountFileName));
  {
    const HostsUseServer server(replica.port());
    ASSERT_TRUE(standby->StartAgain());
  }
  EXPECT_EQ(LogIn(*standby).GetValue("code"), "200");
  auto after = testing_support::LoggedIn(standby->port(), LoginRequest("wx"));
  const JsonObject orders = Parsed(Ask(*after, "sign=select&sql=select count(*) as n from wxsj&0xfe=1"));
  EXPECT_EQ(orders.GetValue("data[0].n"), "6");
}

// A one-node Galera cluster: the host's start says what it serves and creates nothing there (no company
// database, account or lock database); a company that exists there already is refused at the login with
// the same words.
TEST(DatabaseSetUpsTest, AGaleraNodeIsRefusedAtTheStartWithNothingWrittenThere) {
  const unsigned group_port = ExtraDatabaseServer::FreePort();
  ExtraDatabaseServer node(
      "galera",
      {"wsrep_on=ON", "wsrep_provider=/usr/lib/galera/libgalera_smm.so", "wsrep_cluster_address=gcomm://",
       "wsrep_provider_options=gmcast.listen_addr=tcp://127.0.0.1:" + std::to_string(group_port) +
           ";gcache.size=16M",
       "wsrep_node_address=127.0.0.1", "binlog_format=ROW", "innodb_autoinc_lock_mode=2"});
  ASSERT_TRUE(node.Start()) << node.problem();
  MysqlConnection root;
  ASSERT_TRUE(root.Connect(node.RootSettings())) << root.error();
  ASSERT_EQ(Value(root, "select @@global.wsrep_on"), "1");

  auto host = HostOn(node.port(), "galera");
  ASSERT_NE(host->port(), 0) << "the host did not start";
  ASSERT_TRUE(host->WaitForOutput(kServedSetUps)) << host->Output();
  EXPECT_NE(host->Output().find("wsrep_on=ON"), std::string::npos) << host->Output();
  EXPECT_NE(host->ErrorLog().find("wsrep_on=ON"), std::string::npos);
  EXPECT_EQ(
      Value(root, "select count(*) from information_schema.SCHEMATA where SCHEMA_NAME in ('wx', 'vzhost')"),
      "0");
  EXPECT_EQ(Value(root, "select count(*) from mysql.user where User = '" + CompanyAccountName("wx") + "'"),
            "0");

  // A company made there by hand, with its account in the host's file.
  ASSERT_TRUE(root.Execute("create database wx")) << root.error();
  ASSERT_TRUE(root.Execute("create user '" + CompanyAccountName("wx") + "'@'127.0.0.1' identified by 'pw'"));
  ASSERT_TRUE(root.Execute("grant select on wx.* to '" + CompanyAccountName("wx") + "'@'127.0.0.1'"));
  (void)host->Stop();
  ASSERT_TRUE(CompanyAccountFile((host->folder() / std::string(kCompanyAccountFileName)).string())
                  .Save("wx", {CompanyAccountName("wx"), "pw"}));
  {
    const HostsUseServer server(node.port());
    ASSERT_TRUE(host->StartAgain());
  }
  const JsonObject refused = LogIn(*host);
  EXPECT_EQ(refused.GetValue("code"), "300");
  EXPECT_NE(refused.GetValue("message").find("wsrep_on=ON"), std::string::npos)
      << refused.GetValue("message") << host->Output();
  EXPECT_NE(refused.GetValue("message").find(std::string(kServedSetUps)), std::string::npos);
  EXPECT_EQ(Value(root, "select count(*) from information_schema.SCHEMATA where SCHEMA_NAME = 'vzhost'"),
            "0");
}

}  // namespace
}  // namespace vz
