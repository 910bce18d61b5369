#include "server/messaging/reminder_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/json_object.h"
#include "server/messaging/testing/company_tables.h"
#include "server/provisioning/restore_hold.h"
#include "server/request/company_readiness.h"
#include "server/request/output_log.h"
#include "server/request/request_server.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

using Rows = testing_support::TextRows;
using testing_support::SelectTexts;
using testing_support::TwoCompaniesTest;
using testing_support::Value;

// 2024-05-06 is a Monday.
constexpr LocalDateTime kStart{2024, 5, 6, 9, 0, 0};

// Two company databases; a connection table with staff of both; pushes caught per connection.
class ReminderCycleTest : public TwoCompaniesTest {
 protected:
  static void SetUpTestSuite() { MakeCompanies("remind"); }

  void SetUp() override {
    TwoCompaniesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(a_->Execute("delete from tctx"));
    ASSERT_TRUE(b_->Execute("delete from tctx"));
    context_.send_text = [this](std::uint32_t id, std::string text) {
      std::lock_guard lock(mutex_);
      sent_[id].push_back(std::move(text));
      return true;
    };
    Log(1, first_->name(), "12", 0);
    Log(2, first_->name(), "15", 1);
    Log(3, first_->name(), "20", 0);
    Log(4, first_->name(), "21", 1);
    Log(5, second_->name(), "12", 0);
    Log(6, first_->name(), "12", 0);  // staff 12 logged in twice
  }

  void Log(std::uint32_t id, std::string database, std::string user, int app) {
    ConnectionRecord record;
    record.connection_id = id;
    record.database_name = std::move(database);
    record.user_id = std::move(user);
    record.app_flag = app;
    context_.connections.Append(std::move(record));
  }

  ReminderCycleOptions Options() {
    ReminderCycleOptions options;
    options.mysql = TestDatabaseServer().RootSettings();
    options.clock = [this] { return now_; };
    options.after_reminders = [this](MysqlConnection&, const std::string& database) {
      visited_.push_back(database);
      return std::string();
    };
    return options;
  }
  void LogEveryoneOut() {
    for (const ConnectionRecord& record : context_.connections.Snapshot()) {
      (void)context_.connections.Remove(record.connection_id);
    }
  }
  static std::string Remind(MysqlConnection& db, std::string_view rule, std::string_view when,
                            std::string_view staff, std::string_view text = "提醒") {
    EXPECT_TRUE(db.Execute("insert into tctx set KID='预约',DJID='77',BH='全局_操作员',YDBZ='否',TXSZ='" +
                           db.Escape(rule) + "',TXRQ='" + db.Escape(when) + "',S1='" + db.Escape(staff) +
                           "',NR='" + db.Escape(text) + "'"))
        << db.error();
    return std::to_string(db.last_insert_id());
  }
  // The reminder ids each connection received.
  std::map<std::uint32_t, std::multiset<std::string>> Received() {
    std::lock_guard lock(mutex_);
    std::map<std::uint32_t, std::multiset<std::string>> out;
    for (auto& [id, texts] : sent_) {
      for (auto& text : texts) {
        JsonObject notice;
        EXPECT_TRUE(text.starts_with("tctx") && notice.Parse(text.substr(4))) << text;
        out[id].insert(notice.GetValue("ID"));
      }
    }
    return out;
  }
  // The ticks up to and with the next cycle's.
  static void RunNextCycle(ReminderPushCycle& cycle) {
    for (std::uint64_t tick = 0; tick < kTicksPerCycle; ++tick) cycle.RunReminderCycle();
  }
  // Whether the host's output holds a report of the database's timed work with the text.
  static bool Said(const std::string& database, std::string_view text) {
    for (const std::string& line : ProcessOutputLog().Lines()) {
      if (line.starts_with("定时任务出错，数据库：" + database + "，") &&
          line.find(text) != std::string::npos)
        return true;
    }
    return false;
  }
  std::string Due(MysqlConnection& db, const std::string& id) {
    return Value(db, "select TXRQ from tctx where ID=" + id);
  }

  // Settings whose dead-link time is `timeout`.
  static ServerSettings DeadLinkAfter(std::chrono::milliseconds timeout) {
    ServerSettings settings;
    settings.dead_link_timeout = timeout;
    return settings;
  }

  // The fake links of the table never end by themselves: a push is known to have arrived at the next
  // cycle.
  RequestContext context_{DeadLinkAfter(std::chrono::milliseconds(0)),
                          std::filesystem::temp_directory_path()};
  LocalDateTime now_ = kStart;
  std::mutex mutex_;
  std::map<std::uint32_t, std::vector<std::string>> sent_;
  std::vector<std::string> visited_;
};

TEST_F(ReminderCycleTest, DueRemindersReachTheirStaffOfTheirDatabaseOnly) {
  std::string everyone_pc = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  std::string two_staff = Remind(*a_, "指定{2024-05-06}", "2024-05-06 08:00", "12,15");
  std::string other_db = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:00", "");

  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();

  using Ids = std::multiset<std::string>;
  EXPECT_EQ(Received(), (std::map<std::uint32_t, Ids>{{1, {everyone_pc, two_staff}},
                                                      {2, {two_staff}},
                                                      {3, {everyone_pc}},
                                                      {5, {other_db}},
                                                      {6, {everyone_pc, two_staff}}}));
  EXPECT_EQ(visited_, (std::vector<std::string>{first_->name(), second_->name()}))
      << "each database once, in the order of login";
}

// A database that is not to be served (a restore holds it, or its migrations have not run) gets no visit
// of the timed work: its reminders stay due and are pushed only once it is served again; the other
// database's go out meanwhile.
TEST_F(ReminderCycleTest, ADatabaseNotServedIsLeftAloneUntilItIsServedAgain) {
  const std::string held = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  const std::string other_db = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  constexpr CompanyReadiness::Holder kRestore = 77;
  Readiness().Hold(first_->name(), kRestore);
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  Readiness().Release(first_->name(), kRestore);
  using Ids = std::multiset<std::string>;
  EXPECT_EQ(Received(), (std::map<std::uint32_t, Ids>{{5, {other_db}}}));
  EXPECT_EQ(visited_, std::vector<std::string>{second_->name()});
  EXPECT_EQ(Due(*a_, held), "2024-05-06 09:00");

  RunNextCycle(cycle);
  EXPECT_EQ(Received()[1], Ids{held});
  EXPECT_EQ(visited_, (std::vector<std::string>{second_->name(), first_->name(), second_->name()}));
}

// The restore's hold as the host installs it, for one test.
struct InstalledRestoreHolds {
  explicit InstalledRestoreHolds(const MysqlSettings& administrator) {
    InstallRestoreHolds(administrator.user, administrator.password);
  }
  ~InstalledRestoreHolds() {
    SetCompanyLinkAdmission({});
    Readiness().SetReadHold({});
    Readiness().SetLetGoHold({});
  }
};

// A restore that takes its hold in the database just after the cycle found the company served: the
// cycle's link reads the hold as it opens and is refused, so that no step of that company (reminders,
// the SMS bridge, key upkeep, the daily backup) reads or writes the tables being restored, and nothing
// is said of it; the other company's work goes on. Once the hold is gone, the next cycle does it all.
TEST_F(ReminderCycleTest, ARestoresHoldTakenAfterTheCheckKeepsEveryStepOutOfItsCompany) {
  const std::string held = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  const std::string other_db = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  const InstalledRestoreHolds installed(root);
  // The restoring desk's link, and the test's own reader, in no company's database: the hold ends every
  // link in the company's.
  MysqlConnection restoring;
  MysqlConnection watcher;
  ASSERT_TRUE(restoring.Connect(root) && watcher.Connect(root)) << restoring.error() << watcher.error();
  const std::string database = first_->name();
  const auto due = [&] {
    return Value(watcher, "select TXRQ from `" + database + "`.tctx where ID=" + held);
  };
  constexpr CompanyReadiness::Holder kDesk = 31;
  std::string taken = "not taken";
  Readiness().SetReadHold([&](const std::string& name, CompanyReadiness::Holder holder) {
    const CompanyReadiness::HoldFound found = ReadRestoreHold(root, name, holder);
    if (taken == "not taken" && DatabaseNameKey(name) == DatabaseNameKey(database))
      taken = TakeRestoreHold(root, name, kDesk, restoring.server_connection_id());
    return found;
  });
  std::vector<std::string> steps;
  context_.daily_backup = [&](MysqlConnection& connection, const std::string& name) {
    steps.push_back("backup " + name + (connection.Query("select count(*) from tctx") ? "" : " failed"));
  };
  ReminderCycleOptions options = Options();
  options.after_reminders = [&](MysqlConnection&, const std::string& name) {
    steps.push_back("bridge " + name);
    return std::string();
  };
  const std::size_t said = ProcessOutputLog().Lines().size();
  ReminderPushCycle cycle(context_, options);
  cycle.RunReminderCycle();
  ASSERT_EQ(taken, "");
  using Ids = std::multiset<std::string>;
  EXPECT_EQ(Received(), (std::map<std::uint32_t, Ids>{{5, {other_db}}}));
  EXPECT_EQ(steps, (std::vector<std::string>{"bridge " + second_->name(), "backup " + second_->name()}));
  EXPECT_EQ(due(), "2024-05-06 09:00");
  const std::vector<std::string> lines = ProcessOutputLog().Lines();
  for (std::size_t line = said; line < lines.size(); ++line)
    EXPECT_EQ(lines[line].find(database), std::string::npos) << lines[line];

  // The restore went without its migrations: its hold is let go of, and the database served again.
  LetGoRestoreHold(database, kDesk);
  steps.clear();
  RunNextCycle(cycle);
  EXPECT_EQ(Received()[1], Ids{held});
  EXPECT_EQ(steps, (std::vector<std::string>{"bridge " + database, "backup " + database,
                                             "bridge " + second_->name(), "backup " + second_->name()}));
  EXPECT_TRUE(watcher.Execute("drop table `" + database + "`.vzrestore")) << watcher.error();
}

// A restore that takes its hold while the cycle works in the company (here, in the SMS bridge's step)
// ends the cycle's link with the company's others: the link, opened again for the next step, reads the
// hold and is refused, so the company's later steps (key upkeep, the daily backup) wait for a later cycle
// and nothing is said of the step the hold cut short.
TEST_F(ReminderCycleTest, AHoldTakenDuringAStepLeavesTheCompanysLaterStepsForALaterCycle) {
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  const InstalledRestoreHolds installed(root);
  MysqlConnection restoring;
  MysqlConnection watcher;
  ASSERT_TRUE(restoring.Connect(root) && watcher.Connect(root)) << restoring.error() << watcher.error();
  const std::string database = first_->name();
  constexpr CompanyReadiness::Holder kDesk = 32;
  std::string taken = "not taken";
  std::vector<std::string> steps;
  context_.daily_backup = [&](MysqlConnection& connection, const std::string& name) {
    steps.push_back("backup " + name + (connection.Query("select count(*) from tctx") ? "" : " failed"));
  };
  ReminderCycleOptions options = Options();
  options.after_reminders = [&](MysqlConnection& connection, const std::string& name) {
    steps.push_back("bridge " + name);
    if (name != database) return std::string();
    taken = TakeRestoreHold(root, name, kDesk, restoring.server_connection_id());
    return connection.Query("select count(*) from tctx") ? std::string() : connection.error();
  };
  const std::size_t said = ProcessOutputLog().Lines().size();
  ReminderPushCycle cycle(context_, options);
  cycle.RunReminderCycle();
  ASSERT_EQ(taken, "");
  EXPECT_EQ(steps, (std::vector<std::string>{"bridge " + database, "bridge " + second_->name(),
                                             "backup " + second_->name()}));
  const std::vector<std::string> lines = ProcessOutputLog().Lines();
  for (std::size_t line = said; line < lines.size(); ++line)
    EXPECT_EQ(lines[line].find(database), std::string::npos) << lines[line];
  LetGoRestoreHold(database, kDesk);
  EXPECT_TRUE(watcher.Execute("drop table `" + database + "`.vzrestore")) << watcher.error();
}

TEST_F(ReminderCycleTest, NoticeCarriesTheRowWholeInItsOrder) {
  const std::string text = "\"号码\":\"138\",\"内容\":\"a=b&c'd\\\\\"";
  std::string id = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "20", text);
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  ASSERT_EQ(sent_[3].size(), 1u);
  JsonObject notice;
  ASSERT_TRUE(notice.Parse(sent_[3][0].substr(4)));
  EXPECT_EQ(notice.GetMemberNames(),
            (std::vector<std::string>{"tctx", "ID", "KID", "NR", "DJID", "BH", "TXSZ", "TXRQ"}));
  EXPECT_EQ(notice.GetValue("tctx"), "1");
  EXPECT_EQ(notice.GetValue("ID"), id);
  EXPECT_EQ(notice.GetValue("KID"), "预约");
  EXPECT_EQ(notice.GetValue("NR"), text);
  EXPECT_EQ(notice.GetValue("BH"), "全局_操作员");
  EXPECT_EQ(notice.GetValue("TXRQ"), "2024-05-06 09:00");
}

TEST_F(ReminderCycleTest, OnlyRemindersDueWithinFiveMinutesAreSelected) {
  Remind(*a_, "", "", "");
  Remind(*a_, "", "1999-12-31 10:00", "");
  Remind(*a_, "", "2000-01-01", "");
  std::string early = Remind(*a_, "按小时{1}", "2024-05-06 09:05", "");
  Remind(*a_, "", "2024-05-06 09:06", "");
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  EXPECT_EQ(Received()[1], (std::multiset<std::string>{early}));
  EXPECT_EQ(Value(*a_, "select count(*) from tctx"), "5");
}

TEST_F(ReminderCycleTest, PushedRemindersMoveOnOrGoAndArePushedOncePerDueTime) {
  std::string passed_fixed = Remind(*a_, "指定{2024-05-06}", "2024-05-06 08:59", "");
  std::string early_fixed = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:03", "");
  std::string hourly = Remind(*a_, "按小时{1}", "2024-05-06 09:00", "");
  std::string early_weekly = Remind(*a_, "按周{星期一}按周{星期三}时间{09:04}", "2024-05-06 09:04", "");
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  EXPECT_EQ(Received()[1], (std::multiset<std::string>{passed_fixed, early_fixed, hourly, early_weekly}));
  // Not known yet to have reached a live link: still due, and not pushed again meanwhile.
  EXPECT_EQ(Due(*a_, hourly), "2024-05-06 09:00");
  EXPECT_EQ(Value(*a_, "select count(*) from tctx"), "4");
  // The next cycle finds the links open: the reminders move on or go.
  sent_.clear();
  now_ = AddMinutes(kStart, 1);
  RunNextCycle(cycle);
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(Due(*a_, passed_fixed), "");
  EXPECT_EQ(Due(*a_, early_fixed), "") << "a fixed time pushed early is not pushed again";
  EXPECT_EQ(Due(*a_, hourly), "2024-05-06 10:00");
  EXPECT_EQ(Due(*a_, early_weekly), "2024-05-08 09:04");
  EXPECT_EQ(Value(*a_, "select YDBZ from tctx where ID=" + hourly), "否");

  // The next cycles, a minute apart, find nothing due again.
  for (int minute = 2; minute <= 5; ++minute) {
    now_ = AddMinutes(kStart, minute);
    for (std::uint64_t tick = 0; tick < kTicksPerCycle; ++tick) cycle.RunReminderCycle();
  }
  EXPECT_TRUE(Received().empty());
}

// An operator marks a reminder read, or moves it, while the cycle pushes it: the cycle moves on only the
// reminder it read, so the operator's change stays and a moved one-off reminder is not removed.
TEST_F(ReminderCycleTest, AReminderChangedWhileItIsPushedKeepsTheChange) {
  const struct {
    const char* what;
    const char* rule;
    const char* change;
    const char* after;  // YDBZ/TXRQ afterwards
  } cases[] = {
      {"marked read", "按小时{1}", "YDBZ='是'", "是/2024-05-06 10:00"},
      {"an hourly one moved", "按小时{1}", "TXRQ='2024-05-07 08:00'", "否/2024-05-07 08:00"},
      {"a one-off moved", "指定{2024-05-06}", "TXRQ='2024-05-07 08:00'", "否/2024-05-07 08:00"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(a_->Execute("delete from tctx"));
    ReminderPushCycle cycle(context_, Options());
    const std::string id = Remind(*a_, c.rule, "2024-05-06 09:00", "12");
    context_.send_text = [&](std::uint32_t, std::string) {
      return a_->Execute(std::string("update tctx set ") + c.change + " where ID=" + id);  // the operator
    };
    cycle.RunReminderCycle();
    RunNextCycle(cycle);
    EXPECT_EQ(Value(*a_, "select concat_ws('/', YDBZ, left(TXRQ, 16)) from tctx where ID=" + id), c.after)
        << c.what;
  }
}

TEST_F(ReminderCycleTest, TenPerCycleAndTheCycleRunsOnEverySixtiethTick) {
  std::vector<std::string> ids;
  for (int i = 0; i < 11; ++i) ids.push_back(Remind(*a_, "按小时{24}", "2024-05-06 08:00", "20"));
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  EXPECT_EQ(Received()[3].size(), 10u);
  EXPECT_EQ(Received()[3].count(ids[10]), 0u);

  for (std::uint64_t tick = 1; tick < kTicksPerCycle; ++tick) cycle.RunReminderCycle();
  EXPECT_EQ(Received()[3].size(), 10u) << "no cycle between the sixtieth ticks";
  EXPECT_EQ(visited_.size(), 2u);
  cycle.RunReminderCycle();
  EXPECT_EQ(Received()[3].size(), 11u);
  EXPECT_EQ(Received()[3].count(ids[10]), 1u);
}

// At 07:30 only the technicians' phones are logged in: the follow-up for staff 15 and the one for every
// desk reach no desk, so both stay due; when staff 15's desk logs in, the next cycle pushes both to it
// (and the one for staff 15 to that staff's phone too), and only then are they done.
TEST_F(ReminderCycleTest, AReminderNoDeskTakesStaysDueUntilADeskItIsForLogsIn) {
  LogEveryoneOut();
  Log(2, first_->name(), "15", 1);
  Log(4, first_->name(), "21", 1);
  now_ = {2024, 5, 6, 7, 30, 0};
  const std::string follow_up = Remind(*a_, "指定{2024-05-06}", "2024-05-06 07:30", "15");
  const std::string every_desk = Remind(*a_, "指定{2024-05-06}", "2024-05-06 07:30", "");
  const std::string weekly = Remind(*a_, "按周{星期一}时间{07:30}", "2024-05-06 07:30", "15");
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  EXPECT_TRUE(Received().empty());
  for (const std::string& id : {follow_up, every_desk, weekly})
    EXPECT_EQ(Due(*a_, id), "2024-05-06 07:30") << id;
  EXPECT_EQ(visited_, std::vector<std::string>{first_->name()})
      << "the database's other timed work still runs";

  Log(7, first_->name(), "15", 0);
  now_ = {2024, 5, 6, 8, 12, 0};
  for (std::uint64_t tick = 0; tick < kTicksPerCycle; ++tick) cycle.RunReminderCycle();
  using Ids = std::multiset<std::string>;
  EXPECT_EQ(Received(),
            (std::map<std::uint32_t, Ids>{{2, {follow_up, weekly}}, {7, {follow_up, every_desk, weekly}}}));
  RunNextCycle(cycle);
  EXPECT_EQ(Due(*a_, follow_up), "");
  EXPECT_EQ(Due(*a_, every_desk), "");
  EXPECT_EQ(Due(*a_, weekly), "2024-05-13 07:30") << "pushed late, it keeps its day and time";
}

// A desk whose link froze right after its login (it reads nothing and answers no ping) still counts as
// logged in when its reminder falls due, and the link takes the push. The host ends the silent link,
// and the reminder stays due until a desk that is there has it.
TEST_F(ReminderCycleTest, AReminderPushedIntoALinkThatThenEndsStaysDueForTheNextDesk) {
  RequestContext desks(DeadLinkAfter(std::chrono::seconds(1)), std::filesystem::temp_directory_path());
  RequestServer server(desks);
  ASSERT_TRUE(server.Start(0));
  const auto link_of_new_desk = [&](std::unique_ptr<net::WebSocketClient>& client) {
    const std::vector<std::uint32_t> before = server.network().GetAllConnectionIDs();
    client = testing_support::ConnectTo(server.ListenPort());
    for (std::uint32_t id : server.network().GetAllConnectionIDs()) {
      if (std::find(before.begin(), before.end(), id) == before.end()) {
        ConnectionRecord record;  // as its login makes it
        record.connection_id = id;
        record.database_name = first_->name();
        record.user_id = "12";
        desks.connections.Append(std::move(record));
        return id;
      }
    }
    ADD_FAILURE() << "the desk's link was not taken";
    return 0u;
  };
  const auto wait_for = [](const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return done();
  };
  std::unique_ptr<net::WebSocketClient> frozen;
  const std::uint32_t frozen_link = link_of_new_desk(frozen);
  const std::string id = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "12");
  ReminderPushCycle cycle(desks, Options());
  cycle.RunReminderCycle();
  ASSERT_TRUE(wait_for([&] { return !desks.connections.Find(frozen_link); }))
      << "the silent link was not ended";
  RunNextCycle(cycle);
  EXPECT_EQ(Due(*a_, id), "2024-05-06 09:00") << "the reminder was lost with the link";

  // A desk that answers: it has the reminder at the next cycle, which is gone once a cycle finds its
  // link still open a dead-link time later.
  std::unique_ptr<net::WebSocketClient> live;
  const std::uint32_t live_link = link_of_new_desk(live);
  std::string notice, last;
  std::thread reading([&] {
    (void)(live->Receive(notice, std::chrono::seconds(20)) && live->Receive(last, std::chrono::seconds(20)));
  });
  RunNextCycle(cycle);
  EXPECT_EQ(Due(*a_, id), "2024-05-06 09:00") << "gone before it was known to have arrived";
  std::this_thread::sleep_for(desks.settings.dead_link_timeout);
  RunNextCycle(cycle);
  EXPECT_EQ(Due(*a_, id), "");
  ASSERT_TRUE(desks.send_text(live_link, "done"));
  reading.join();
  JsonObject pushed;
  ASSERT_TRUE(notice.starts_with("tctx") && pushed.Parse(notice.substr(4))) << notice;
  EXPECT_EQ(pushed.GetValue("ID"), id);
  EXPECT_EQ(last, "done");
  server.Stop();
}

// Reminders kept due for staff who never sit at a desk take none of the ten places a cycle reads.
TEST_F(ReminderCycleTest, RemindersKeptDueHoldNoPlaceOfTheCycle) {
  for (int i = 0; i < kRemindersPerCycle + 1; ++i) Remind(*a_, "指定{2024-05-06}", "2024-05-06 08:00", "15");
  const std::string later = Remind(*a_, "指定{2024-05-06}", "2024-05-06 08:30", "20");
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  EXPECT_EQ(Received(), (std::map<std::uint32_t, std::multiset<std::string>>{{3, {later}}}));
  EXPECT_EQ(Value(*a_, "select count(*) from tctx where S1='15'"), std::to_string(kRemindersPerCycle + 1));
}

TEST_F(ReminderCycleTest, WithoutClientsNoDatabaseIsVisited) {
  LogEveryoneOut();
  Remind(*a_, "", "2024-05-06 09:00", "");
  ReminderPushCycle cycle(context_, Options());
  cycle.RunReminderCycle();
  EXPECT_TRUE(visited_.empty());
  EXPECT_EQ(Value(*a_, "select count(*) from tctx"), "1");
}

// A database the cycle cannot reach is reported, naming it and why, whether or not output recording is
// on; the cycle goes on with the next database and tries it again at the next cycle, where a step that
// fails leaves the database's other steps to run.
TEST_F(ReminderCycleTest, AFailingDatabaseIsReportedAndTheOthersGoOn) {
  ASSERT_FALSE(ProcessOutputLog().recording());
  LogEveryoneOut();
  const std::string missing = TestDatabaseServer::UniqueName("missing");
  Log(9, missing, "3", 0);
  Log(1, first_->name(), "12", 0);
  const std::string id = Remind(*a_, "", "2024-05-06 09:00", "");
  ReminderPushCycle cycle(context_, Options());
  cycle.OnReminderTimer(kPushRunning);
  EXPECT_EQ(Received()[1], (std::multiset<std::string>{id})) << "the database after the failing one waited";
  EXPECT_TRUE(Said(missing, "信息推送：连接mysql失败"));

  ASSERT_TRUE(a_->Execute("create database " + missing));  // still without its tables
  for (std::uint64_t tick = 1; tick <= kTicksPerCycle; ++tick) cycle.OnReminderTimer(kPushRunning);
  ASSERT_TRUE(a_->Execute("drop database " + missing));
  EXPECT_TRUE(Said(missing, "tctx")) << "the failing statement's text";
  EXPECT_EQ(visited_, (std::vector<std::string>{first_->name(), missing, first_->name()}))
      << "the bridge of a database whose reminders failed still runs";
}

// A client holds a pushed reminder's row locked for three minutes: the host's settling of it waits
// briefly, is reported and tried again at each cycle; meanwhile every other reminder of both databases
// is pushed and settled on time, and the locked one is settled once the lock goes, with no restart.
TEST_F(ReminderCycleTest, AClientsRowLockHoldsUpOnlyTheReminderItLocks) {
  LogEveryoneOut();
  Log(1, first_->name(), "12", 0);
  Log(5, second_->name(), "12", 0);
  const std::string locked = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  const std::string other = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  const std::string later = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:07", "");
  const std::string other_later = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:07", "");
  ReminderCycleOptions options = Options();
  options.lock_wait = std::chrono::seconds(1);
  ReminderPushCycle cycle(context_, options);
  cycle.OnReminderTimer(kPushRunning);

  std::shared_ptr<MysqlConnection> client = first_->Connect();
  ASSERT_TRUE(client && client->Begin());
  ASSERT_TRUE(client->Query("select ID from tctx where ID=" + locked + " for update"));
  const auto next_cycle = [&](int minute) {
    now_ = AddMinutes(kStart, minute);
    for (std::uint64_t tick = 0; tick < kTicksPerCycle; ++tick) cycle.OnReminderTimer(kPushRunning);
  };
  for (int minute = 1; minute <= 3; ++minute) next_cycle(minute);
  using Ids = std::multiset<std::string>;
  EXPECT_EQ(Received(), (std::map<std::uint32_t, Ids>{{1, {locked, later}}, {5, {other, other_later}}}));
  EXPECT_EQ(Due(*b_, other), "");
  EXPECT_EQ(Due(*b_, other_later), "");
  EXPECT_EQ(Due(*a_, later), "");
  EXPECT_EQ(Due(*a_, locked), "2024-05-06 09:00");
  EXPECT_FALSE(Said(first_->name(), "信息推送")) << "a row held is passed over, not waited for";

  ASSERT_TRUE(client->Commit());
  next_cycle(4);
  EXPECT_EQ(Due(*a_, locked), "") << "not settled once the lock went";
  EXPECT_EQ(Received()[1], (Ids{locked, later})) << "pushed again";
}

// A client holds its company's reminder table locked (LOCK TABLES): the host's statements on it wait
// briefly (not MariaDB's year) and the company's reminders are pushed once the lock goes; the other
// company's go out on time meanwhile.
TEST_F(ReminderCycleTest, AClientsTableLockHoldsUpOnlyItsCompany) {
  LogEveryoneOut();
  Log(1, first_->name(), "12", 0);
  Log(5, second_->name(), "12", 0);
  const std::string locked = Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  const std::string other = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:00", "");
  ReminderCycleOptions options = Options();
  options.lock_wait = std::chrono::seconds(1);
  ReminderPushCycle cycle(context_, options);
  std::shared_ptr<MysqlConnection> client = first_->Connect();
  ASSERT_TRUE(client && client->Execute("lock tables tctx write"));
  cycle.OnReminderTimer(kPushRunning);
  RunNextCycle(cycle);
  using Ids = std::multiset<std::string>;
  EXPECT_EQ(Received(), (std::map<std::uint32_t, Ids>{{5, {other}}}));
  EXPECT_EQ(Due(*b_, other), "");
  EXPECT_TRUE(Said(first_->name(), "信息推送：Lock wait timeout exceeded"));

  ASSERT_TRUE(client->Execute("unlock tables"));
  RunNextCycle(cycle);
  EXPECT_EQ(Received(), (std::map<std::uint32_t, Ids>{{1, {locked}}, {5, {other}}}));
}

// A client of the first company holds its 20 pushed reminders locked in a long batch: the cycle reaches
// the second company within one lock wait (the bound the README states is a few of them), not one wait
// for each held reminder; the held ones are moved on once the lock goes.
TEST_F(ReminderCycleTest, OneCompanysHeldRemindersDoNotDelayTheNextCompanys) {
  LogEveryoneOut();
  Log(1, first_->name(), "12", 0);
  Log(5, second_->name(), "12", 0);
  std::vector<std::string> held;
  for (int i = 0; i < 20; ++i) held.push_back(Remind(*a_, "指定{2024-05-06}", "2024-05-06 09:00", ""));
  const std::string other = Remind(*b_, "指定{2024-05-06}", "2024-05-06 09:07", "");
  ReminderCycleOptions options = Options();
  options.lock_wait = std::chrono::seconds(1);
  ReminderPushCycle cycle(context_, options);
  // Ten a cycle: the first ten pushed, then held with the other ten; the next cycle pushes those.
  RunNextCycle(cycle);
  std::shared_ptr<MysqlConnection> client = first_->Connect();
  ASSERT_TRUE(client && client->Begin());
  ASSERT_TRUE(client->Query("select ID from tctx where KID='预约' for update"));
  now_ = AddMinutes(kStart, 1);
  RunNextCycle(cycle);
  ASSERT_EQ(Received()[1].size(), 20u);
  EXPECT_TRUE(Received()[5].empty()) << "the other company's reminder came early";

  // Each of the twenty is known to have arrived: the cycle would move them all on.
  now_ = AddMinutes(kStart, 2);
  const auto start = std::chrono::steady_clock::now();
  RunNextCycle(cycle);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(Received()[5], (std::multiset<std::string>{other}));
  EXPECT_LT(took, options.lock_wait) << "the held reminders delayed the other company";
  for (const std::string& id : held) EXPECT_EQ(Due(*a_, id), "2024-05-06 09:00");

  ASSERT_TRUE(client->Commit());
  now_ = AddMinutes(kStart, 3);
  RunNextCycle(cycle);
  EXPECT_EQ(Value(*a_, "select count(*) from tctx"), "0") << "not moved on once the lock went";
}

TEST_F(ReminderCycleTest, TicksStandStillWhilePushIsOff) {
  Remind(*a_, "", "2024-05-06 09:00", "");
  ReminderPushCycle cycle(context_, Options());
  for (std::string_view state : {"0", ""}) {
    for (int tick = 0; tick < 90; ++tick) cycle.OnReminderTimer(state);
  }
  EXPECT_EQ(cycle.tick_count(), 0u);
  EXPECT_TRUE(visited_.empty());
  EXPECT_TRUE(Received().empty());
}

TEST(SwitchPushTest, StatesOfTheMenuItem) {
  struct Case {
    std::string_view state;
    bool checked;
    std::optional<std::string> next;
  } cases[] = {
      {"", false, "1"},  // start with the key "真": the item is preset unchecked
      {"", true, "0"},   // start with the key "假"
      {"1", true, "0"}, {"0", false, "1"}, {"连接mysql失败，数据库名：x", true, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SwitchPush(c.state, c.checked, [](const std::string&) { return false; }), c.next) << c.state;
  }
}

TEST_F(ReminderCycleTest, TheDailyBackupCheckFollowsEachVisitedDatabasesOwnSteps) {
  std::vector<std::string> steps;
  context_.daily_backup = [&](MysqlConnection& connection, const std::string& database) {
    EXPECT_TRUE(connection.connected());
    steps.push_back("backup " + database);
  };
  ReminderCycleOptions options = Options();
  options.after_reminders = [&](MysqlConnection&, const std::string& database) {
    steps.push_back("bridge " + database);
    return std::string();
  };
  ReminderPushCycle cycle(context_, options);
  cycle.RunReminderCycle();
  EXPECT_EQ(steps, (std::vector<std::string>{"bridge " + first_->name(), "backup " + first_->name(),
                                             "bridge " + second_->name(), "backup " + second_->name()}));
}

}  // namespace
}  // namespace vz
