#include "server/messaging/reminder_cycle.h"

#include <algorithm>
#include <set>
#include <vector>

#include "common/json_object.h"
#include "common/text.h"
#include "server/messaging/reminder_rules.h"
#include "server/request/company_readiness.h"
#include "server/request/output_log.h"
#include "server/request/request_handler.h"
#include "server/request/save_keys.h"

namespace vz {

namespace {

// The members of a reminder notice after "tctx":"1", each the row's value of that column.
constexpr std::string_view kNoticeColumns[] = {"ID", "KID", "NR", "DJID", "BH", "TXSZ", "TXRQ"};

// The database names of the logged-in connections, each once, in the order of first appearance.
std::vector<std::string> LoggedInDatabases(const ConnectionTable& connections) {
  std::vector<std::string> names;
  for (const ConnectionRecord& record : connections.Snapshot()) {
    if (std::find(names.begin(), names.end(), record.database_name) == names.end()) {
      names.push_back(record.database_name);
    }
  }
  return names;
}

// The staff ids of the desks (logins of type "pc") logged in to the database, each once.
std::vector<std::string> ConnectedDeskStaff(const ConnectionTable& connections, std::string_view database) {
  std::vector<std::string> staff;
  for (const ConnectionRecord& record : connections.Snapshot()) {
    if (record.database_name != database || record.app_flag != 0) continue;
    if (!(LeadingNumber(record.user_id) > kNumberTolerance)) continue;
    if (std::find(staff.begin(), staff.end(), record.user_id) == staff.end()) staff.push_back(record.user_id);
  }
  return staff;
}

}  // namespace

std::string PushErrorQuestion(std::string_view error) {
  return "信息推送有错误，详情：\r\n\r\n" + std::string(error) + "\r\n\r\n是否继续启动？";
}

void ReminderPushCycle::OnReminderTimer(std::string_view push_state) {
  if (push_state == kPushRunning) RunReminderCycle();
}

std::optional<std::string> SwitchPush(std::string_view push_state, bool item_checked,
                                      const std::function<bool(const std::string&)>& confirm) {
  if (item_checked) return std::string(kPushStopped);
  const bool halted = !push_state.empty() && push_state != kPushStopped && push_state != kPushRunning;
  if (halted && !(confirm && confirm(PushErrorQuestion(push_state)))) return std::nullopt;
  return std::string(kPushRunning);
}

void ReminderPushCycle::RunReminderCycle() {
  if (tick_count_++ % kTicksPerCycle != 0) return;
  for (const std::string& database : LoggedInDatabases(context_.connections)) {
    if (!Trim(database).empty()) VisitDatabase(database);
  }
}

void ReminderPushCycle::VisitDatabase(const std::string& database) {
  // A database being brought up to date gets no reminders, SMS or backup from the host until it is done.
  if (!Readiness().Served(Trim(database))) return;
  MysqlConnection connection;
  // Each step finds the link open: one lost in an earlier step is opened again, and when it cannot be,
  // the database's remaining steps wait for the next cycle. The link reads a restore's hold as it opens
  // (the company link admission), and a hold taken later ends it: the database is then left alone, as
  // one not served, with nothing said, until a cycle finds the hold gone.
  const auto held = [&] { return connection.error_number() == MysqlConnection::kLinkRefused; };
  const auto step = [&](std::string_view work, const std::function<std::string()>& run) {
    std::string failure;
    if (!connection.connected() || connection.lost()) {
      failure = OpenLink(connection, database);
      if (held()) return false;
    }
    const bool open = failure.empty();
    if (open) failure = run();
    if (!failure.empty() && connection.lost() && !OpenLink(connection, database).empty() && held())
      return false;
    Report(database, work, failure);
    return open;
  };
  if (!step("信息推送", [&] {
        // Due by the clock the desks stamp reminders by, whatever the host machine's reads.
        return PushReminders(connection, database,
                             options_.clock ? options_.clock() : DatabaseNow(connection));
      }))
    return;
  if (options_.after_reminders &&
      !step("短信", [&] { return options_.after_reminders(connection, database); })) {
    return;
  }
  // The save keys' upkeep runs here, on the host's own link with the host's clock, never on a client's.
  if (!step("保存键清理", [&] { return DropExpiredSaveKeys(connection); })) return;
  // The daily backup reports its own failures and sets its own next time.
  if (context_.daily_backup) {
    (void)step("自动备份", [&] {
      context_.daily_backup(connection, database);
      return std::string();
    });
  }
}

std::string ReminderPushCycle::OpenLink(MysqlConnection& connection, const std::string& database) const {
  MysqlSettings login = options_.mysql;
  login.database = Trim(database);
  if (!connection.Connect(login))
    return "连接mysql失败，数据库名：" + login.database + "：" + connection.error();
  // The cycle, the modem bridge and the daily backup write on it: what they store is stored as sent or
  // not at all.
  connection.set_check_stored_values(true);
  PinTestClock(context_, connection);
  // A client holding a row or a table the timed work needs holds up that step only briefly.
  const std::string wait = std::to_string(options_.lock_wait.count());
  if (!connection.ExecuteOwn("set session innodb_lock_wait_timeout=" + wait +
                             ", lock_wait_timeout=" + wait)) {
    std::string failure = connection.error();
    connection.Close();  // no step runs with the server's long waits
    return failure;
  }
  return {};
}

void ReminderPushCycle::Report(const std::string& database, std::string_view work,
                               const std::string& failure) {
  const std::string key = database + "\t" + std::string(work);
  if (failure.empty()) {
    reported_.erase(key);
    return;
  }
  auto [entry, first] = reported_.try_emplace(key, failure);
  if (!first && entry->second == failure) return;
  entry->second = failure;
  ReportTimedWorkFailure(database, work, failure);
}

std::string ReminderPushCycle::PushReminders(MysqlConnection& connection, const std::string& database,
                                             const LocalDateTime& now) {
  // A step waits on a client's lock once a cycle at most: the table that held up the settling (LOCK
  // TABLES) would hold up the reading of the due ones too.
  std::string failure = SettlePushed(connection, database);
  if (!failure.empty()) return failure;

  // Only reminders a logged-in desk takes are pushed and moved on: one for staff with no desk here (at
  // night only the technicians' phones may be logged in) stays due until such a desk logs in, and is
  // not read at all meanwhile, so that it keeps none of the cycle's places from the reminders after it.
  // A reminder for no one in particular goes to every desk; for named staff, to theirs.
  const std::vector<std::string> desks = ConnectedDeskStaff(context_.connections, database);
  if (desks.empty()) return failure;
  std::string for_desks = "S1 is null or S1=''";
  for (const std::string& staff : desks)
    for_desks += " or FIND_IN_SET('" + connection.Escape(staff) + "',S1)";
  // Reminders pushed and not settled yet are not pushed again, and take no place of this cycle's.
  std::string unsettled;
  for (const Pushed& pushed : pushed_) {
    if (pushed.database == database)
      unsettled += (unsettled.empty() ? "'" : ",'") + connection.Escape(pushed.id) + "'";
  }
  const std::string limit = DateTimeText(AddMinutes(now, 5));
  const std::optional<MysqlResult> due =
      connection.Query(" select * from tctx  where TXRQ > '2000-01-01' and TXRQ <= '" + limit + "' and (" +
                       for_desks + ")" + (unsettled.empty() ? "" : " and ID not in (" + unsettled + ")") +
                       " order by TXRQ,ID LIMIT 0," + std::to_string(kRemindersPerCycle));
  if (!due) return failure.empty() ? connection.error() : failure;
  RequestHandler pusher(context_);
  for (std::size_t row = 0; row < due->rows.size(); ++row) {
    auto column = [&](std::string_view name) { return due->Get(row, name).value_or(""); };
    JsonObject notice;
    notice.SetJson("tctx", JsonQuote("1"));
    for (std::string_view name : kNoticeColumns) notice.SetJson(name, JsonQuote(column(name)));
    std::vector<std::uint32_t> links =
        pusher.PushNoticeToStaff(database, column("S1"), "pc", notice.ToJson());
    if (links.empty()) continue;

    // The rule is read from the time the reminder fell due when that is still ahead (it is pushed
    // up to five minutes early), so each time it falls due is pushed once.
    const std::string current = column("TXRQ");
    const LocalDateTime due_at = std::max(now, ReadDateTime(current).value_or(now));
    const std::string next = NextReminderTime(column("TXSZ"), current, due_at);
    pushed_.push_back({database, column("ID"), current, ReadDateTime(next) ? next : std::string(),
                       std::move(links), std::chrono::steady_clock::now()});
  }
  return failure;
}

std::string ReminderPushCycle::SettlePushed(MysqlConnection& connection, const std::string& database) {
  const auto now = std::chrono::steady_clock::now();
  // The database's pushed reminders known to have arrived; those whose links all ended stay due.
  std::vector<Pushed> arrived;
  for (auto pushed = pushed_.begin(); pushed != pushed_.end();) {
    if (pushed->database != database || now - pushed->at < context_.settings.dead_link_timeout) {
      ++pushed;
      continue;
    }
    const bool live = std::any_of(pushed->links.begin(), pushed->links.end(), [this](std::uint32_t link) {
      return context_.connections.Find(link).has_value();
    });
    if (live) arrived.push_back(std::move(*pushed));
    pushed = pushed_.erase(pushed);
  }
  if (arrived.empty()) return {};
  std::string ids;
  for (const Pushed& pushed : arrived) ids += (ids.empty() ? "'" : ",'") + connection.Escape(pushed.id) + "'";
  std::set<std::string> held_here, existing;
  std::string failure;
  // One transaction takes the rows no client holds (SKIP LOCKED, read committed: no gap is held) and
  // moves them on; a row a client holds waits for a later cycle and costs this one no wait.
  const auto read_ids = [&](const std::string& tail, std::set<std::string>& into) {
    const std::optional<MysqlResult> rows =
        connection.Query("select ID from tctx where ID in (" + ids + ")" + tail);
    if (!rows) return false;
    for (const auto& row : rows->rows) into.insert(std::string(row[0].value_or("")));
    return true;
  };
  bool done = connection.ExecuteOwn("set transaction isolation level read committed") && connection.Begin() &&
              read_ids(" for update skip locked", held_here) && read_ids("", existing);
  for (const Pushed& pushed : arrived) {
    if (!done) break;
    if (!held_here.contains(pushed.id)) continue;
    // The reminder as the push read it: one an operator marked read, moved or removed meanwhile keeps
    // that change (its read mark is never written back), and a moved one is not taken away.
    const std::string held =
        "ID='" + connection.Escape(pushed.id) + "' and TXRQ ='" + connection.Escape(pushed.due) + "'";
    done = connection.Execute(pushed.next.empty() ? "delete from tctx where " + held
                                                  : "update tctx set TXRQ ='" +
                                                        connection.Escape(pushed.next) + "' where " + held);
  }
  if (done) done = connection.Commit();
  if (!done) {
    failure = connection.error().empty() ? "no database link" : connection.error();
    (void)connection.Rollback();
  }
  // Kept for the next cycle: every one when the run failed, else those a client holds (still there and
  // not taken here). One deleted meanwhile is done with.
  for (Pushed& pushed : arrived) {
    if (!done || (!held_here.contains(pushed.id) && existing.contains(pushed.id)))
      pushed_.push_back(std::move(pushed));
  }
  return failure;
}

}  // namespace vz
