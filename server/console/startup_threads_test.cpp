#include "server/console/startup_threads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz {
namespace {

// Steps that answer from a script and write down what the thread did, waits included.
struct ScriptedStartup {
  int mysql_up_from_check = 1;  // the check that first finds MariaDB up; 0: never
  int listener_up_from_start = 1;
  bool ending = false;  // the program ends during the first wait
  int checks = 0;
  int starts = 0;
  bool connected = false;
  std::vector<std::string> done;

  StartupSteps Steps() {
    StartupSteps steps;
    steps.console_connected = [this] { return connected; };
    steps.check_mysql = [this] {
      ++checks;
      connected = mysql_up_from_check > 0 && checks >= mysql_up_from_check;
      done.push_back(connected ? "check:up" : "check:down");
    };
    steps.start_listener = [this] {
      ++starts;
      const bool up = listener_up_from_start > 0 && starts >= listener_up_from_start;
      done.push_back(up ? "listen:ok" : "listen:fail");
      return up;
    };
    steps.arm_sms_timer = [this] { done.push_back("sms"); };
    steps.wait = [this](std::chrono::milliseconds ms) {
      done.push_back("wait:" + std::to_string(ms.count()));
      return !ending;
    };
    return steps;
  }
};

TEST(StartupThreadTest, AttemptsAndWaitsFollowTheStartRule) {
  struct Case {
    const char* name;
    int attempts;
    int mysql_up_from_check;
    int listener_up_from_start;
    std::vector<std::string> done;
  };
  const Case cases[] = {
      {"MariaDB up and the port free: one attempt, no wait", 2, 1, 1, {"check:up", "listen:ok", "sms"}},
      {"MariaDB up only at the third check: the listener starts once",
       3,
       3,
       1,
       {"check:down", "listen:ok", "wait:6000", "check:down", "wait:6000", "check:up", "sms"}},
      {"the port in use: a start per attempt and a wait after each",
       2,
       1,
       0,
       {"check:up", "listen:fail", "wait:6000", "listen:fail", "wait:6000", "sms"}},
      {"MariaDB never up: checked on every attempt",
       2,
       0,
       1,
       {"check:down", "listen:ok", "wait:6000", "check:down", "wait:6000", "sms"}},
      {"one attempt, as the badge and the restart run it",
       1,
       0,
       0,
       {"check:down", "listen:fail", "wait:6000", "sms"}},
  };
  for (const Case& c : cases) {
    ScriptedStartup script;
    script.mysql_up_from_check = c.mysql_up_from_check;
    script.listener_up_from_start = c.listener_up_from_start;
    RunStartupThread(c.attempts, script.Steps());
    EXPECT_EQ(script.done, c.done) << c.name;
  }
}

TEST(StartupThreadTest, AnEndingProgramStopsTheThreadInItsWait) {
  ScriptedStartup script;
  script.mysql_up_from_check = 0;
  script.ending = true;
  RunStartupThread(3, script.Steps());
  EXPECT_EQ(script.done, (std::vector<std::string>{"check:down", "listen:ok", "wait:6000"}));
}

struct RecordedMonitor {
  MonitorReading reading;
  bool mysql = false;
  int mysql_asked = 0;
  std::vector<std::string> rows;
  std::vector<std::int64_t> saved;
  std::vector<std::string> lines;
  std::vector<int> badges;

  MonitorSteps Steps() {
    MonitorSteps steps;
    steps.read = [this] { return reading; };
    steps.mysql_answers = [this] {
      ++mysql_asked;
      return mysql;
    };
    steps.show_connections = [this](const std::string& text) { rows.push_back(text); };
    steps.save_maximum = [this](std::int64_t maximum) { saved.push_back(maximum); };
    steps.log = [this](const std::string& line) { lines.push_back(line); };
    steps.draw_badge = [this](int state) { badges.push_back(state); };
    steps.wait = [](std::chrono::milliseconds) { return false; };
    return steps;
  }
};

TEST(MonitorThreadTest, ANewHighestCountIsKeptAndLogged) {
  RecordedMonitor monitor;
  MonitorState state;
  state.maximum_online = 2;
  monitor.reading = {3, 4, true};
  MonitorRound(state, monitor.Steps());
  EXPECT_EQ(monitor.rows, std::vector<std::string>{" 3  ,  http数量：4"});
  EXPECT_EQ(monitor.saved, std::vector<std::int64_t>{3});
  EXPECT_EQ(monitor.lines, std::vector<std::string>{"全局最大在线数：3/在线数：3"});
  EXPECT_EQ(state.maximum_online, 3);
  // Fewer clients later change nothing that is kept.
  monitor.reading = {1, 1, true};
  MonitorRound(state, monitor.Steps());
  EXPECT_EQ(monitor.saved.size(), 1u);
  EXPECT_EQ(monitor.rows.back(), " 1  ,  http数量：1");
}

TEST(MonitorThreadTest, TheBadgeIsDrawnOnlyWhenTheStateChanges) {
  RecordedMonitor monitor;
  MonitorState state;
  state.drawn_state = 0;  // the console draws the grey badge at its start
  monitor.reading.listener_started = false;
  MonitorRound(state, monitor.Steps());
  EXPECT_EQ(monitor.mysql_asked, 0);  // MariaDB is asked only while the listener runs
  monitor.reading.listener_started = true;
  monitor.mysql = true;
  for (int round = 0; round < 5; ++round) MonitorRound(state, monitor.Steps());
  monitor.mysql = false;
  MonitorRound(state, monitor.Steps());
  MonitorRound(state, monitor.Steps());
  EXPECT_EQ(monitor.badges, (std::vector<int>{2, 1}));
  EXPECT_EQ(state.drawn_state, 1);
}

TEST(MonitorThreadTest, TheThreadRunsRoundsUntilTheProgramEnds) {
  RecordedMonitor monitor;
  MonitorState state;
  int waits = 0;
  MonitorSteps steps = monitor.Steps();
  steps.wait = [&waits](std::chrono::milliseconds ms) {
    EXPECT_EQ(ms, kMonitorInterval);
    return ++waits < 3;
  };
  RunMonitorThread(state, steps);
  EXPECT_EQ(monitor.rows.size(), 3u);
}

}  // namespace
}  // namespace vz
