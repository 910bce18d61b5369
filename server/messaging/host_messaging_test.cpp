#include "server/messaging/host_messaging.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/testing/wait_for.h"
#include "server/messaging/modem/testing/modem_simulator.h"
#include "server/messaging/testing/company_tables.h"
#include "server/request/output_log.h"
#include "server/request/server_settings.h"

namespace vz {
namespace {

using testing_support::CompanyTables;
using testing_support::ModemSimulator;
using testing_support::Value;
using testing_support::WaitFor;

// A company database with a PC client of staff 12 logged in, and the pushes the clients receive.
class HostMessagingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { tables_ = new CompanyTables("host_msg"); }
  static void TearDownTestSuite() { delete tables_; }

  void SetUp() override {
    ASSERT_EQ(tables_->problem(), "");
    db_ = tables_->Connect();
    ASSERT_TRUE(db_);
    ASSERT_TRUE(db_->Execute("delete from dxsj"));
    ASSERT_TRUE(db_->Execute("delete from tctx"));
    context_.send_text = [this](std::uint32_t id, std::string text) {
      std::lock_guard lock(mutex_);
      pushed_.emplace_back(id, std::move(text));
      return true;
    };
    ConnectionRecord record;
    record.connection_id = 1;
    record.database_name = tables_->name();
    record.user_id = "12";
    context_.connections.Append(std::move(record));
  }

  static ServerSettings RootLogin() {
    ServerSettings settings;
    const MysqlSettings root = TestDatabaseServer().RootSettings();
    settings.mysql_password = root.password;
    settings.mysql_port = root.port;
    // The fake link never ends by itself: a push is known to have arrived at the next cycle.
    settings.dead_link_timeout = std::chrono::milliseconds(0);
    return settings;
  }

  // The KID of each notice pushed so far.
  std::vector<std::string> PushedKinds() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> kinds;
    for (const auto& [id, text] : pushed_) {
      JsonObject notice;
      EXPECT_TRUE(text.starts_with("tctx") && notice.Parse(text.substr(4))) << text;
      kinds.push_back(notice.GetValue("KID"));
    }
    return kinds;
  }

  static CompanyTables* tables_;
  std::shared_ptr<MysqlConnection> db_;
  RequestContext context_{RootLogin(), std::filesystem::temp_directory_path()};
  std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, std::string>> pushed_;
};

CompanyTables* HostMessagingTest::tables_ = nullptr;

TEST_F(HostMessagingTest, TheCycleStoresAReceivedSmsAndPushesItsReminderNextTime) {
  ModemSimulator sim;
  sim.StoreMessage(1, 0, testing_support::DeliverUcs2Pdu("4F60597D"));
  GsmModem modem(testing_support::FastModemTimings());
  std::atomic<int> received{0};
  ModemListener listener;
  listener.on_message = [&](const ModemSms&) { ++received; };
  modem.SetListener(listener);
  modem.SetPortMap(testing_support::SimulatorPorts(sim));

  ReminderCycleOptions options;
  options.mysql = TestDatabaseServer().RootSettings();
  options.clock = [] { return LocalDateTime{2024, 5, 6, 9, 0, 0}; };
  std::vector<std::string> after;  // what the caller's hook saw: the bridge had run before it
  options.after_reminders = [&](MysqlConnection& connection, const std::string& database) {
    after.push_back(database + ":" + Value(connection, "select count(*) from dxsj"));
    return std::string();
  };
  HostMessaging messaging(context_, modem, std::move(options));
  ASSERT_EQ(messaging.StartSmsDevice(true), "启动成功");
  ASSERT_TRUE(WaitFor([&] { return received == 1; }));

  messaging.cycle().RunReminderCycle();
  EXPECT_EQ(Value(*db_, "select NR from dxsj where ZT='5'"), "你好");
  EXPECT_EQ(after, std::vector<std::string>{tables_->name() + ":1"});
  EXPECT_TRUE(PushedKinds().empty());

  // A minute later the arrival reminder reaches the PC client, once.
  for (int tick = 1; tick <= 60; ++tick) messaging.OnReminderTimer("1");
  EXPECT_EQ(PushedKinds(), std::vector<std::string>{"收到短信"});
  // The cycle after finds the link still open: the reminder has arrived and goes.
  for (int tick = 0; tick < 60; ++tick) messaging.OnReminderTimer("1");
  EXPECT_EQ(PushedKinds(), std::vector<std::string>{"收到短信"});
  EXPECT_EQ(Value(*db_, "select count(*) from tctx"), "0");
  messaging.StopModem();
}

// MariaDB's clock behind the host machine's by years (the host's test clock file pins the cycle's
// sessions): without a clock of its own the cycle pushes what is due by MariaDB's time, the clock the
// desks stamp reminders by, and the modem's result is stamped with it.
TEST_F(HostMessagingTest, WithoutAClockTheCycleAndTheBridgeTakeMariadbsTime) {
  const std::filesystem::path clock_file =
      std::filesystem::temp_directory_path() / (TestDatabaseServer::UniqueName("host_msg_clock") + ".txt");
  std::ofstream(clock_file) << "2020-01-01 08:00:00\n";
  context_.test_clock_file = clock_file;
  ASSERT_TRUE(
      db_->Execute("insert into tctx set KID='已到',TXSZ='指定{2019-12-31}',TXRQ='2019-12-31 09:00',S1=''"));
  ASSERT_TRUE(
      db_->Execute("insert into tctx set KID='未到',TXSZ='指定{2024-01-01}',TXRQ='2024-01-01 08:00',S1=''"));
  ASSERT_TRUE(db_->Execute("insert into dxsj set HM='13800138000',NR='时钟',ZT='1',SF='2',S1='8',DQ='0'"));
  const std::string sms = std::to_string(db_->last_insert_id());

  ModemSimulator sim;
  sim.SetSendModes(
      {ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError, ModemSimulator::SendMode::kError});
  GsmModem modem(testing_support::FastModemTimings());
  std::atomic<int> results{0};
  ModemListener listener;
  listener.on_send_result = [&](const ModemSms&) { ++results; };
  modem.SetListener(listener);
  modem.SetPortMap(testing_support::SimulatorPorts(sim));
  ReminderCycleOptions options;
  options.mysql = TestDatabaseServer().RootSettings();
  HostMessaging messaging(context_, modem, std::move(options));
  ASSERT_EQ(messaging.StartSmsDevice(true), "启动成功");
  ASSERT_EQ(modem.QueueModemSms("13800138000", "时钟", sms, tables_->name()), "add sms ok");
  ASSERT_TRUE(WaitFor([&] { return results == 1; }));

  messaging.cycle().RunReminderCycle();
  std::filesystem::remove(clock_file);
  messaging.StopModem();
  EXPECT_EQ(PushedKinds(), std::vector<std::string>{"已到"}) << "pushed by another clock than MariaDB's";
  EXPECT_EQ(Value(*db_, "select concat(ZT, '/', RQ) from dxsj where ID=" + sms), "4/2020-01-01 08:00");
  EXPECT_EQ(Value(*db_, "select concat(TXRQ, '/', TXSZ, '/', RQ) from tctx where KID='发送短信失败'"),
            "2020-01-01 08:00/指定{2020-01-01}/2020-01-01 08:00");
}

TEST_F(HostMessagingTest, StopClearsTheDeviceStatusAndTellsTheListener) {
  ModemSimulator sim;
  GsmModem modem(testing_support::FastModemTimings());
  modem.SetPortMap(testing_support::SimulatorPorts(sim));
  HostMessaging messaging(context_, modem, {});
  int stops = 0;
  messaging.SetStopListener([&] { ++stops; });

  EXPECT_EQ(messaging.StartSmsDevice(false), "");
  EXPECT_EQ(messaging.StartSmsDevice(true), "启动成功");
  EXPECT_EQ(messaging.DeviceStatus(), "启动成功");
  messaging.StopModem();
  EXPECT_EQ(messaging.DeviceStatus(), "");
  EXPECT_FALSE(modem.started());
  EXPECT_EQ(stops, 1);
}

TEST_F(HostMessagingTest, HeadlessRunPushesDueRemindersWhenTheSettingsSwitchPushOn) {
  ASSERT_TRUE(
      db_->Execute("insert into tctx set KID='预约',TXSZ='指定{2024-01-01}',TXRQ='2024-01-01 08:00',S1=''"));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / (TestDatabaseServer::UniqueName("headless") + ".ini");
  std::ofstream(file) << "[odbc]\n信息推送=真\n";
  HostOptions options;
  AddHeadlessMessaging(options);
  options.prepare_context(context_, IniFile(file.string()));
  options.on_serving();
  // The first tick runs the cycle.
  EXPECT_TRUE(WaitFor([&] { return !PushedKinds().empty(); }));
  options.on_stopping();
  std::filesystem::remove(file);
  EXPECT_EQ(PushedKinds(), std::vector<std::string>{"预约"});
  // Pushed, not yet known to have arrived: it stays until a later cycle finds the link still open.
  EXPECT_EQ(Value(*db_, "select count(*) from tctx"), "1");
}

// A database the headless run cannot reach, logged in first: its failure is reported, push stays on,
// and the next database's reminder goes out at the same cycle.
TEST_F(HostMessagingTest, HeadlessRunReportsAFailedDatabaseAndKeepsPushing) {
  ASSERT_TRUE(
      db_->Execute("insert into tctx set KID='预约',TXSZ='指定{2024-01-01}',TXRQ='2024-01-01 08:00',S1=''"));
  const std::string missing = TestDatabaseServer::UniqueName("headless_missing");
  const std::vector<ConnectionRecord> logged_in = context_.connections.Snapshot();
  for (const ConnectionRecord& record : logged_in) (void)context_.connections.Remove(record.connection_id);
  ConnectionRecord first;
  first.connection_id = 9;
  first.database_name = missing;
  first.user_id = "3";
  context_.connections.Append(std::move(first));
  for (ConnectionRecord record : logged_in) context_.connections.Append(std::move(record));

  GsmModem modem(testing_support::FastModemTimings());
  ReminderCycleOptions options;
  options.mysql = TestDatabaseServer().RootSettings();
  HostMessaging messaging(context_, modem, std::move(options));
  HeadlessMessaging::Options ticking;
  ticking.push_on = true;
  ticking.tick = std::chrono::milliseconds(1);
  HeadlessMessaging run(messaging, ticking);
  run.Start();
  EXPECT_TRUE(WaitFor([&] { return !PushedKinds().empty(); }));
  run.Stop();
  EXPECT_EQ(run.PushState(), "1");
  EXPECT_EQ(PushedKinds(), std::vector<std::string>{"预约"});
  const std::vector<std::string> lines = ProcessOutputLog().Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with("定时任务出错，数据库：" + missing + "，信息推送：连接mysql失败");
  }));
}

}  // namespace
}  // namespace vz
