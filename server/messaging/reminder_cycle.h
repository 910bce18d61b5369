// The reminder and push cycle of the host: once a minute, for every company database with a
// logged-in client, the reminders (`tctx`) due within the next five minutes whose staff has a desk
// logged in are pushed to their staff; the others stay due. A pushed reminder is moved on to its next
// time or deleted only once it reached a live link as far as the host can tell: at a later cycle, at
// least the dead-link time after the push, one of the links that took it is still open (a link that
// stayed silent that long has been ended). Until then it is not pushed again; when every link that
// took it ended, it stays due and is pushed again.
//
// The same cycle carries each company's other timed work: the modem bridge, the save keys' upkeep and
// the daily backup. Each company's work is a step of its own on a link of its own, whose statements
// wait for a client's locks only briefly, and each step waits at most once a cycle: the settling of
// pushed reminders and the key upkeep pass over the rows a client holds (SKIP LOCKED), and a step ends
// at its first failed statement. So a company whose rows or tables its clients hold delays the companies
// after it by a few lock waits a cycle at most, however many rows are held (kTimedWorkLockWait; the
// bound is in the README). A step that fails is reported naming the company and why
// (ReportTimedWorkFailure), is tried again at a later cycle, and never stops the cycle nor another
// company's steps. The console or the headless ticker calls in here from one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/messaging/local_date_time.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/request_context.h"

namespace vz {

inline constexpr std::string_view kPushRunning = "1";
inline constexpr std::string_view kPushStopped = "0";
// At most this many reminders per database and cycle, earliest first.
inline constexpr int kRemindersPerCycle = 10;
// The cycle runs on every this many timer ticks (one second each).
inline constexpr std::uint64_t kTicksPerCycle = 60;
// How long a statement of the timed work waits for a row or table a client holds locked
// (innodb_lock_wait_timeout and lock_wait_timeout of the cycle's own sessions), then fails its step.
inline constexpr std::chrono::seconds kTimedWorkLockWait{5};

struct ReminderCycleOptions {
  // Root's login to the local MariaDB; the database is set for each visit.
  MysqlSettings mysql;
  // The time due reminders are read by and the modem's results stamped with; without it MariaDB's
  // (DatabaseNow), read once per company's visit on its link: the clock the desks stamp reminders by.
  LocalClock clock;
  std::chrono::seconds lock_wait = kTimedWorkLockWait;
  // The modem bridge: runs on each visited database's connection after its reminders; answers its
  // failure, or "".
  std::function<std::string(MysqlConnection& connection, const std::string& database)> after_reminders;
};

// The question asked before push starts again after the error that halted it.
std::string PushErrorQuestion(std::string_view error);

// The menu item "启用信息推送" on the push state (empty before the first switch, "1" on, "0" off,
// otherwise the error that halted push); `item_checked` is its check mark before the click. Answers
// the new state, or nothing when push was halted and `confirm`, asked PushErrorQuestion, said No;
// the caller then leaves the check mark and the settings as they are.
std::optional<std::string> SwitchPush(std::string_view push_state, bool item_checked,
                                      const std::function<bool(const std::string& question)>& confirm);

class ReminderPushCycle {
 public:
  ReminderPushCycle(RequestContext& context, ReminderCycleOptions options)
      : context_(context), options_(std::move(options)) {}

  // One tick of the console's one-second timer, which runs the cycle while the push state is "1".
  void OnReminderTimer(std::string_view push_state);

  // One tick: on every kTicksPerCycle-th (the first among them) the cycle visits every database.
  void RunReminderCycle();

  std::uint64_t tick_count() const { return tick_count_; }

 private:
  // A reminder pushed and not yet known to have arrived.
  struct Pushed {
    std::string database;
    std::string id;
    std::string due;   // TXRQ as the push read it
    std::string next;  // its next time then, or empty when it goes after this one
    std::vector<std::uint32_t> links;
    std::chrono::steady_clock::time_point at;
  };

  // Runs the database's steps, each reported when it fails.
  void VisitDatabase(const std::string& database);
  // Opens the database's link for the timed work; "" when it is open, else why not.
  std::string OpenLink(MysqlConnection& connection, const std::string& database) const;
  // Settles the database's pushed reminders, then pushes those due. Answers the first failure.
  std::string PushReminders(MysqlConnection& connection, const std::string& database,
                            const LocalDateTime& now);
  // Moves on the database's pushed reminders that reached a live link, forgets those whose links all
  // ended (they stay due); one a client holds locked is passed over without a wait and kept for the next
  // cycle, as is every one when the run failed. Answers the failure.
  std::string SettlePushed(MysqlConnection& connection, const std::string& database);
  // Reports a step's failure, once while it fails with the same text; a success ends the repeat.
  void Report(const std::string& database, std::string_view work, const std::string& failure);

  RequestContext& context_;
  const ReminderCycleOptions options_;
  std::uint64_t tick_count_ = 0;
  std::vector<Pushed> pushed_;
  // The failure last reported for a database's work ("database\twork"), while it repeats.
  std::map<std::string, std::string> reported_;
};

}  // namespace vz
