// The built vidazuro-host with its own managed MariaDB server, headless, against database faults: a
// client's MySQL connection killed on the server, the server killed (kill -9) and the server stalled
// (SIGSTOP, SIGCONT) while clients save work orders. The host keeps every client connection, starts
// the server again, and the clients' requests work again with no order stored in part.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/json_object.h"
#include "common/testing/temp_folder.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/port_holder.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/request/server_settings.h"
#include "server/request/testing/host_child.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::WebSocketClient;
using testing_support::HostChild;
using testing_support::LoginRequest;
using testing_support::Parsed;
using testing_support::WaitFor;

std::string SelectRequest(const std::string& sql) {
  return "sign=select&sql=" + sql + "&0xfe=1";
}

// Work orders of a numbered kind with two part lines out of the main warehouse, saved by many
// clients at once while a fault is made halfway.
class WorkOrderLoad {
 public:
  static constexpr int kClients = 16;

  WorkOrderLoad(std::string kind, std::string part_a, std::string part_b)
      : kind_(std::move(kind)), part_a_(std::move(part_a)), part_b_(std::move(part_b)) {}

  std::string Document() const {
    return R"({"H":{"ID":"0","BH":"[自动]","KID":")" + kind_ + R"(","KFID":"1"},"pjlist":[{"PJID":")" +
           part_a_ + R"(","SL":"1","DJ":"9","JE":"9"},{"PJID":")" + part_b_ +
           R"(","SL":"2","DJ":"4","JE":"8"}],"B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}})";
  }
  std::string SaveRequest() const { return "sign=billsave&sql=" + Document() + "&0xfe=1"; }

  // Logs the clients in and starts them saving, one order after another.
  void Start(std::function<std::unique_ptr<WebSocketClient>()> log_in) {
    for (int i = 0; i < kClients; ++i) clients_.push_back(log_in());
    results_.resize(kClients);
    for (int i = 0; i < kClients; ++i) {
      threads_.emplace_back([this, i] { SaveUntilStopped(i); });
    }
  }
  // Saves that answered 200 so far.
  int Saved() const { return saved_; }
  // Marks now: from here on each client must see a save succeed again.
  void MarkFault() { fault_generation_ = ++generation_; }
  bool EveryClientSavedSinceTheFault() const {
    std::lock_guard lock(mutex_);
    for (const auto& result : results_) {
      if (result.last_success_generation < fault_generation_) return false;
    }
    return true;
  }
  void Stop() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

  // The ids answered with 200, and the clients whose WebSocket broke (none may).
  std::vector<std::string> SavedIds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& result : results_) ids.insert(ids.end(), result.ids.begin(), result.ids.end());
    return ids;
  }
  int BrokenClients() const {
    std::lock_guard lock(mutex_);
    int broken = 0;
    for (const auto& result : results_) broken += result.broken ? 1 : 0;
    return broken;
  }

 private:
  struct Result {
    std::vector<std::string> ids;
    int last_success_generation = -1;
    bool broken = false;
  };

  void SaveUntilStopped(int i) {
    while (!stop_) {
      const int generation = generation_;
      std::string reply;
      if (!clients_[i]->Request(SaveRequest(), reply, 120s)) {
        std::lock_guard lock(mutex_);
        results_[i].broken = true;
        return;
      }
      const JsonObject answer = Parsed(reply);
      if (answer.GetValue("code") == "200") {
        ++saved_;
        std::lock_guard lock(mutex_);
        results_[i].ids.push_back(answer.GetValue("data[0].id"));
        results_[i].last_success_generation = generation;
      } else {
        // The database is away: the answer came at once; ask again a little later.
        std::this_thread::sleep_for(50ms);
      }
    }
  }

  const std::string kind_, part_a_, part_b_;
  std::vector<std::unique_ptr<WebSocketClient>> clients_;
  std::vector<std::thread> threads_;
  mutable std::mutex mutex_;
  std::vector<Result> results_;
  std::atomic<bool> stop_{false};
  std::atomic<int> saved_{0};
  std::atomic<int> generation_{0};
  std::atomic<int> fault_generation_{0};
};

// A fresh program folder whose host installs its own server with the company database "wx", shared
// by the tests of this file.
class DatabaseFaultTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    program_ = new testing_support::TempFolder("db_fault");
    mysql_port_ = testing_support::UnusedPort();
    std::ofstream(Folder() / "sys_gsgl.ini")
        << "[odbc]\ndatabase=wx\n[host]\ninstall_mysql=真\nmysql_port=" << mysql_port_ << "\n";
    host_ = new HostChild(Folder());
    std::smatch match;
    if (!host_->WaitFor(std::regex("listening on port (\\d+)"), match, 60s)) return;
    listener_ = static_cast<std::uint16_t>(std::stoi(match[1]));
    // The installation's outcome: the first line of the host about its server that is no step.
    const std::regex outcome("MariaDB: (?!开始安装服务器文件|运行服务器|开始安装数据库|完成)(.*)");
    ready_ = host_->WaitFor(outcome, match, 300s) && match[1].str().starts_with("started on port");
  }
  static void TearDownTestSuite() {
    if (host_ != nullptr) {
      // SIGTERM is a stop asked for: the host ends its server and says nothing of an unexpected exit.
      const std::size_t before = host_->Output().size();
      EXPECT_EQ(host_->Stop(120s), 0);
      EXPECT_EQ(host_->Output().find("ended unexpectedly", before), std::string::npos) << host_->Output();
      // A server that hangs in its own shutdown must not outlive the test.
      if (const auto pid = Server().RunningPid()) {
        ADD_FAILURE() << "the host left its server running\n" << host_->Output();
        kill(*pid, SIGKILL);
      }
    }
    delete host_;
    host_ = nullptr;
    delete program_;
    program_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(ready_) << (host_ ? host_->Output() : "");
    ASSERT_TRUE(WaitFor([] { return Server().RunningPid().has_value(); }, 120s)) << host_->Output();
    ASSERT_TRUE(WaitFor([this] { return root_.Connect(RootLogin()); }, 120s)) << root_.error();
  }

  static const fs::path& Folder() { return program_->path(); }
  static ManagedMariadb Server() { return ManagedMariadb(Folder(), mysql_port_); }
  static MysqlSettings RootLogin() {
    MysqlSettings login;
    login.port = mysql_port_;
    login.password = ServerSettings{}.mysql_password;
    login.database = "wx";
    return login;
  }
  static std::unique_ptr<WebSocketClient> LoggedIn() {
    return testing_support::LoggedIn(listener_, LoginRequest("wx"), 60s);
  }

  std::string Value(const std::string& sql) {
    auto result = root_.Query(sql);
    EXPECT_TRUE(result && !result->rows.empty()) << sql << ": " << root_.error();
    if (!result || result->rows.empty()) return "";
    return result->rows[0][0].value_or("NULL");
  }
  std::string Insert(const std::string& sql) {
    EXPECT_TRUE(root_.Execute(sql)) << sql << ": " << root_.error();
    return std::to_string(root_.last_insert_id());
  }

  // Runs the load, makes the fault once some orders are stored, waits until every client saves
  // again, then checks that the database holds only whole orders.
  // The kind's number prefix is the test's own: numbers are unique across kinds.
  void SaveAroundAFault(const std::string& prefix, const std::function<void(pid_t server)>& fault) {
    const std::string kind =
        Insert("insert into klb (MC, KMC, DM, BMFS, CD, XT) values ('故障测试单', 'wxsj', '" + prefix +
               "', '[00000]', '0', '1')");
    const std::string part_a = Insert("insert into pjsj (MC) values ('故障测试配件A')");
    const std::string part_b = Insert("insert into pjsj (MC) values ('故障测试配件B')");
    for (const std::string& part : {part_a, part_b}) {
      Insert("insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('" + part + "', '1', 100000, 0, 3)");
    }
    WorkOrderLoad load(kind, part_a, part_b);

    // One order saved with the server up gives the lines every stored order must have.
    auto reference = LoggedIn();
    const JsonObject first = Parsed(testing_support::Ask(*reference, load.SaveRequest(), 60s));
    ASSERT_EQ(first.GetValue("code"), "200") << first.ToJson();
    const std::string lines =
        Value("select count(*) from wxmx where DJID='" + first.GetValue("data[0].id") + "'");
    ASSERT_NE(lines, "0");

    load.Start([] { return LoggedIn(); });
    ASSERT_TRUE(WaitFor([&] { return load.Saved() >= 3 * WorkOrderLoad::kClients; }, 300s));
    const std::optional<pid_t> server = Server().RunningPid();
    ASSERT_TRUE(server);
    load.MarkFault();
    fault(*server);
    const bool recovered = WaitFor([&] { return load.EveryClientSavedSinceTheFault(); }, 300s);
    load.Stop();
    EXPECT_TRUE(recovered) << host_->Output();
    EXPECT_EQ(load.BrokenClients(), 0);

    ASSERT_TRUE(WaitFor([this] { return root_.Connect(RootLogin()); }, 120s)) << root_.error();
    const std::string orders = " from wxsj where KID='" + kind + "'";
    const int stored = std::stoi(Value("select count(*)" + orders));
    EXPECT_GE(stored, static_cast<int>(load.SavedIds().size()) + 1);
    // Unique numbers, each stored order with all its lines, every answered save stored.
    EXPECT_EQ(Value("select concat(count(distinct NO), '/', count(distinct BH))" + orders),
              std::to_string(stored) + "/" + std::to_string(stored));
    EXPECT_EQ(Value("select count(*)" + orders +
                    " and ID not in (select DJID from wxmx group by DJID having "
                    "count(*) = " +
                    lines + ")"),
              "0");
    for (const std::string& id : load.SavedIds()) {
      EXPECT_EQ(Value("select count(*) from wxmx where DJID='" + id + "'"), lines) << id;
    }
    // Stock moved once per stored order: one of part A and two of part B each.
    EXPECT_EQ(Value("select Qty from pjkc where KFID='1' and PJID='" + part_a + "'"),
              std::to_string(100000 - stored));
    EXPECT_EQ(Value("select Qty from pjkc where KFID='1' and PJID='" + part_b + "'"),
              std::to_string(100000 - 2 * stored));
    // The reference client, idle through the fault, is served as well.
    const JsonObject again = Parsed(testing_support::Ask(*reference, SelectRequest("select 1 as one"), 60s));
    EXPECT_EQ(again.GetValue("code"), "200") << again.ToJson();
  }

  static testing_support::TempFolder* program_;
  static unsigned mysql_port_;
  static HostChild* host_;
  static std::uint16_t listener_;
  static bool ready_;
  MysqlConnection root_;
};
testing_support::TempFolder* DatabaseFaultTest::program_ = nullptr;
unsigned DatabaseFaultTest::mysql_port_ = 0;
HostChild* DatabaseFaultTest::host_ = nullptr;
std::uint16_t DatabaseFaultTest::listener_ = 0;
bool DatabaseFaultTest::ready_ = false;

TEST_F(DatabaseFaultTest, AKilledClientConnectionIsOpenedAgainWithItsSessionForTheNextSelect) {
  auto client = LoggedIn();
  const std::string session_query =
      "select connection_id() as id, @@session.sql_mode as m, @@character_set_client as c, database() as d";
  const JsonObject before = Parsed(testing_support::Ask(*client, SelectRequest(session_query)));
  ASSERT_EQ(before.GetValue("code"), "200");
  ASSERT_TRUE(root_.Execute("KILL " + before.GetValue("data[0].id"))) << root_.error();

  // The select finds its link gone and runs once more on a new one with the same session.
  const JsonObject after = Parsed(testing_support::Ask(*client, SelectRequest(session_query)));
  ASSERT_EQ(after.GetValue("code"), "200") << after.ToJson();
  EXPECT_NE(after.GetValue("data[0].id"), before.GetValue("data[0].id"));
  EXPECT_EQ(after.GetValue("data[0].m"), "");
  EXPECT_EQ(after.GetValue("data[0].c"), "utf8mb4");
  EXPECT_EQ(after.GetValue("data[0].d"), "wx");
}

TEST_F(DatabaseFaultTest, AWriteOrABatchInFlightOnAKilledLinkAnswersItsFailureAndIsNotRunAgain) {
  Insert("create table if not exists fault_marks (ID int auto_increment primary key, MC varchar(20))");
  // A company table, granted as a migration that adds one grants it.
  Insert("grant select, insert, update, delete on fault_marks to '" + CompanyAccountName("wx") + "'@'" +
         std::string(kCompanyAccountHost) + "'");
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"upd", "sign=upd&sql=insert into fault_marks (MC) values ('upd')&0xfe=1"},
      {"begin", "sign=begin&sql1=insert into fault_marks (MC) values ('batch')&0xfe=1"},
      {"select that writes", "sign=select&sql=insert into fault_marks (MC) select 'select' from dual&0xfe=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = LoggedIn();
    const JsonObject id =
        Parsed(testing_support::Ask(*client, SelectRequest("select connection_id() as id")));
    ASSERT_TRUE(root_.Execute("KILL " + id.GetValue("data[0].id"))) << root_.error();

    const JsonObject failed = Parsed(testing_support::Ask(*client, c.request));
    EXPECT_NE(failed.GetValue("code"), "200") << failed.ToJson();
    const JsonObject next =
        Parsed(testing_support::Ask(*client, SelectRequest("select count(*) as n from fault_marks")));
    EXPECT_EQ(next.GetValue("code"), "200") << next.ToJson();
    EXPECT_EQ(next.GetValue("data[0].n"), "0");
  }
}

TEST_F(DatabaseFaultTest, AKilledServerIsStartedAgainAndNoOrderIsStoredInPart) {
  const std::size_t before = host_->Output().size();
  pid_t killed = 0;
  SaveAroundAFault("K", [&](pid_t server) {
    killed = server;
    ASSERT_EQ(kill(server, SIGKILL), 0);
  });
  std::smatch match;
  EXPECT_TRUE(host_->WaitFor(std::regex("MariaDB: the server ended unexpectedly \\(pid " +
                                        std::to_string(killed) + ", killed by signal 9"),
                             match, 60s, before))
      << host_->Output();
  EXPECT_TRUE(host_->WaitFor(std::regex("MariaDB: started again on port " + std::to_string(mysql_port_)),
                             match, 60s, before))
      << host_->Output();
  const std::optional<pid_t> now = Server().RunningPid();
  ASSERT_TRUE(now);
  EXPECT_NE(*now, killed);
}

TEST_F(DatabaseFaultTest, AStalledServerResumesAndNoOrderIsStoredInPart) {
  const std::size_t before = host_->Output().size();
  pid_t stalled = 0;
  SaveAroundAFault("S", [&](pid_t server) {
    stalled = server;
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    std::this_thread::sleep_for(4s);  // the stall itself, not a wait for a result
    ASSERT_EQ(kill(server, SIGCONT), 0);
  });
  // A stall is no exit: the same server runs on, and the host did not start another.
  EXPECT_EQ(Server().RunningPid(), stalled);
  EXPECT_EQ(host_->Output().find("ended unexpectedly", before), std::string::npos) << host_->Output();
}

}  // namespace
}  // namespace vz
