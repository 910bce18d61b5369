// The rules of the console's two threads: the start-up thread, which waits for the MariaDB server and
// starts the listener in a few attempts, and the monitor thread, which shows the connection counts
// and the server state every second. The steps they take are handed in, so the rules run alike
// against the console's objects and against a test's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vz {

inline constexpr std::chrono::milliseconds kStartupRetryInterval{6000};
inline constexpr std::chrono::milliseconds kMonitorInterval{1000};

struct StartupSteps {
  // The console's MariaDB connection is open.
  std::function<bool()> console_connected;
  // Opens the console's connection again (CheckMySqlConnection with no database).
  std::function<void()> check_mysql;
  // Starts the listener; true when it listens.
  std::function<bool()> start_listener;
  // Lets the SMS device start (the console's timer "时钟启动短信来电" fires after 100 ms).
  std::function<void()> arm_sms_timer;
  // Waits; false when the program is ending and the thread must stop.
  std::function<bool(std::chrono::milliseconds)> wait;
};

// One run of the start-up thread with that many attempts. The listener starts at most once per run,
// MariaDB is checked on every attempt until it answers, and after each attempt that did not get both
// the thread waits kStartupRetryInterval. The SMS timer is armed at the end in every case.
void RunStartupThread(int attempts, const StartupSteps& steps);

// What the monitor sees in one round.
struct MonitorReading {
  std::size_t records = 0;           // entries of the connection table
  std::size_t http_connections = 0;  // connections of the network library
  bool listener_started = false;
};

struct MonitorSteps {
  std::function<MonitorReading()> read;
  // The console connection gives the server's version text (asked only while the listener runs).
  std::function<bool()> mysql_answers;
  // The value of the status row "已连接数".
  std::function<void(const std::string& text)> show_connections;
  // A new highest count: kept in the settings file.
  std::function<void(std::int64_t maximum)> save_maximum;
  std::function<void(const std::string& line)> log;
  std::function<void(int state)> draw_badge;
  std::function<bool(std::chrono::milliseconds)> wait;
};

struct MonitorState {
  std::int64_t maximum_online = 0;
  // The badge state drawn last; -1 before the first drawing by the monitor.
  int drawn_state = -1;
};

// 0: the listener is not running; 1: it runs but MariaDB does not answer; 2: both.
int ServerState(bool listener_started, bool mysql_answers);

void MonitorRound(MonitorState& state, const MonitorSteps& steps);
// Rounds kMonitorInterval apart until the wait answers false.
void RunMonitorThread(MonitorState& state, const MonitorSteps& steps);

}  // namespace vz
