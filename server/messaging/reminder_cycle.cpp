#include "server/messaging/reminder_cycle.h"

#include <algorithm>
#include <vector>

#include "common/json_object.h"
#include "common/text.h"
#include "server/messaging/reminder_rules.h"
#include "server/request/company_readiness.h"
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

std::optional<std::string> ReminderPushCycle::OnReminderTimer(std::string_view push_state) {
  if (push_state != kPushRunning) return std::nullopt;
  std::string result = RunReminderCycle();
  if (result == push_state) return std::nullopt;
  return result;
}

std::optional<std::string> SwitchPush(std::string_view push_state, bool item_checked,
                                      const std::function<bool(const std::string&)>& confirm) {
  if (item_checked) return std::string(kPushStopped);
  const bool halted = !push_state.empty() && push_state != kPushStopped && push_state != kPushRunning;
  if (halted && !(confirm && confirm(PushErrorQuestion(push_state)))) return std::nullopt;
  return std::string(kPushRunning);
}

std::string ReminderPushCycle::RunReminderCycle() {
  if (tick_count_ % kTicksPerCycle != 0) {
    ++tick_count_;
    return std::string(kPushRunning);
  }
  const LocalDateTime now = options_.clock();
  for (const std::string& database : LoggedInDatabases(context_.connections)) {
    if (Trim(database).empty()) continue;
    std::string error = VisitDatabase(database, now);
    if (!error.empty()) return error;
  }
  ++tick_count_;
  return std::string(kPushRunning);
}

std::string ReminderPushCycle::VisitDatabase(const std::string& database, const LocalDateTime& now) {
  // A database being brought up to date gets no reminders, SMS or backup from the host until it is done.
  if (!Readiness().Served(Trim(database))) return {};
  MysqlSettings login = options_.mysql;
  login.database = Trim(database);
  MysqlConnection connection;
  if (!connection.Connect(login)) return "连接mysql失败，数据库名：" + login.database;
  // The cycle, the modem bridge and the daily backup write on it: what they store is stored as sent or
  // not at all.
  connection.set_check_stored_values(true);
  PinTestClock(context_, connection);

  if (std::string failure = SettlePushed(connection, database); !failure.empty()) return failure;

  // Only reminders a logged-in desk takes are pushed and moved on: one for staff with no desk here (at
  // night only the technicians' phones may be logged in) stays due until such a desk logs in, and is
  // not read at all meanwhile, so that it keeps none of the cycle's places from the reminders after it.
  // A reminder for no one in particular goes to every desk; for named staff, to theirs.
  const std::vector<std::string> desks = ConnectedDeskStaff(context_.connections, database);
  std::optional<MysqlResult> due;
  if (!desks.empty()) {
    std::string for_desks = "S1 is null or S1=''";
    for (const std::string& staff : desks)
      for_desks += " or FIND_IN_SET('" + connection.Escape(staff) + "',S1)";
    // Reminders pushed and not settled yet are not pushed again, and take no place of this cycle's.
    std::string unsettled;
    for (const Pushed& pushed : pushed_) {
      if (pushed.database == database) unsettled += (unsettled.empty() ? "'" : ",'") + connection.Escape(pushed.id) + "'";
    }
    const std::string limit = DateTimeText(AddMinutes(now, 5));
    due =
        connection.Query(" select * from tctx  where TXRQ > '2000-01-01' and TXRQ <= '" + limit + "' and (" +
                         for_desks + ")" + (unsettled.empty() ? "" : " and ID not in (" + unsettled + ")") +
                         " order by TXRQ,ID LIMIT 0," + std::to_string(kRemindersPerCycle));
    if (!due) return connection.error();
  }
  RequestHandler pusher(context_);
  for (std::size_t row = 0; due && row < due->rows.size(); ++row) {
    auto column = [&](std::string_view name) { return due->Get(row, name).value_or(""); };
    JsonObject notice;
    notice.SetJson("tctx", JsonQuote("1"));
    for (std::string_view name : kNoticeColumns) notice.SetJson(name, JsonQuote(column(name)));
    std::vector<std::uint32_t> links = pusher.PushNoticeToStaff(database, column("S1"), "pc", notice.ToJson());
    if (links.empty()) continue;

    // The rule is read from the time the reminder fell due when that is still ahead (it is pushed
    // up to five minutes early), so each time it falls due is pushed once.
    const std::string current = column("TXRQ");
    const LocalDateTime due_at = std::max(now, ReadDateTime(current).value_or(now));
    const std::string next = NextReminderTime(column("TXSZ"), current, due_at);
    pushed_.push_back({database, column("ID"), current, ReadDateTime(next) ? next : std::string(), std::move(links),
                       std::chrono::steady_clock::now()});
  }
  // The save keys' upkeep runs here, on the host's own link with the host's clock, never on a client's.
  DropExpiredSaveKeys(connection);
  if (options_.after_reminders) options_.after_reminders(connection, database);
  if (context_.daily_backup) context_.daily_backup(connection, database);
  return {};
}

std::string ReminderPushCycle::SettlePushed(MysqlConnection& connection, const std::string& database) {
  const auto now = std::chrono::steady_clock::now();
  for (auto pushed = pushed_.begin(); pushed != pushed_.end();) {
    if (pushed->database != database || now - pushed->at < context_.settings.dead_link_timeout) {
      ++pushed;
      continue;
    }
    const bool arrived = std::any_of(pushed->links.begin(), pushed->links.end(), [this](std::uint32_t link) {
      return context_.connections.Find(link).has_value();
    });
    if (arrived) {
      // The reminder as the push read it: one an operator marked read, moved or removed meanwhile
      // keeps that change (its read mark is never written back), and a moved one is not taken away.
      const std::string held =
          "ID='" + connection.Escape(pushed->id) + "' and TXRQ ='" + connection.Escape(pushed->due) + "'";
      const std::string statement = pushed->next.empty()
                                        ? "delete from tctx where " + held
                                        : "update tctx set TXRQ ='" + connection.Escape(pushed->next) + "' where " + held;
      if (!connection.Execute(statement)) return connection.error();
    }
    pushed = pushed_.erase(pushed);
  }
  return {};
}

}  // namespace vz
