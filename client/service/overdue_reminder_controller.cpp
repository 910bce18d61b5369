/*
 * Turns order statuses, follow-ups, appointments, stock limits and messages into reminder menu
 * entries, and builds the query for the list behind each entry. LoadReminderCategories reads the
 * statuses, lets ReminderCounts describe the entries and runs their count queries;
 * ReminderListQuery picks its query by the entry's kind. Counts and lists share their row filters
 * through the same helpers, but the status deadline is written in both places and has to be
 * changed in both.
 */
#include "client/service/overdue_reminder_controller.h"

#include <chrono>

#include "client/documents/table_gateway.h"
#include "client/shell/date_texts.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kNoDateBefore = "2000-01-01";

// Passing the text through an integer means that only a number can reach the INTERVAL clause,
// whatever the setting or the status row holds.
std::string Days(std::string_view text) {
  return std::to_string(LeadingInteger(Trim(text)));
}

std::string StatusCondition(const std::string& name) {
  return "wxsj.HHZT='" + EscapeSqlText(name) + "' and SH<>'3'";
}

// Recipients are stored "|3|7|": a whole id between bars, so 1 never matches 11.
std::string MessageCondition(long long operator_id) {
  // The added bars let the first and last recipient match even when the column lacks outer bars:
  // 3|7 becomes |3|7|, which contains |7|.
  const std::string id = std::to_string(operator_id);
  return "concat('|', SYGID, '|') like '%|" + id + "|%' and YGID='" + id + "'";
}

std::string AppointmentCondition(const DateTime& now) {
  // The upper bound comes from the caller's clock, while the status and follow-up deadlines use
  // the database's NOW().
  return "YYRQ>='" + std::string(kNoDateBefore) + "' and YYRQ<='" + FormatDateText(now, 1) +
         "' and SHYG<>'3' and HHZT='待修'";
}

std::string CountSql(std::string_view table, const std::string& condition) {
  return " select count(*) as count from " + std::string(table) + " where " + condition;
}

// The unaudited orders completed at least the deadline's days ago and not yet visited: the menu's
// count and its list read the same rows.
std::string OverdueFollowUpCondition(std::string_view follow_up_days) {
  return "SH<>'3' and (HFJG='未回访' or HFJG='') and WGRQ<= DATE_ADD(NOW(),INTERVAL -" + Days(follow_up_days) +
         " DAY) and WGRQ>'" + std::string(kNoDateBefore) + "'";
}

}  // namespace

std::vector<ReminderCount> ReminderCounts(const RowSet& statuses, long long operator_id,
                                          std::string_view follow_up_days, const DateTime& now) {
  std::vector<ReminderCount> counts;
  for (int i = 1; i <= statuses.GetCount(); ++i) {
    const Row status = statuses.GetItem(i);
    const std::string name = status.Get("MC");
    // The name goes in twice: the loader appends the count to the first, giving for example 待修_3,
    // while the last stays plain for the list query's HHZT test.
    counts.push_back({{ReminderKind::kStatus, name, status.GetID(), name},
                      CountSql("wxsj", StatusCondition(name) + " and NOW()> DATE_ADD(wxsj.rq,INTERVAL " +
                                           Days(status.Get("BJSJ")) + " DAY)")});
  }
  counts.push_back(
      {{ReminderKind::kFollowUp, "已超期回访单", 101}, CountSql("wxsj", OverdueFollowUpCondition(follow_up_days))});
  counts.push_back(
      {{ReminderKind::kAppointment, "未完成预约单", 201}, CountSql("wxsj", AppointmentCondition(now))});
  // The empty count query makes the loader skip the count, so this text stays without a number.
  counts.push_back({{ReminderKind::kStockAlarm, "库存报警", 301}, {}});
  counts.push_back(
      {{ReminderKind::kMessages, "我的消息", 401}, CountSql("xx", MessageCondition(operator_id))});
  return counts;
}

ReminderCategories LoadReminderCategories(long long operator_id, std::string_view follow_up_days,
                                          const DateTime& now) {
  ReminderCategories result;
  DataClient& client = Session().data_client();
  const RowSet statuses = GetTableGateway().ListOrderStatuses(" where MC<>'' and BJSJ <>''");
  if (std::string error = client.GetLastError(); !error.empty()) result.error = error;
  for (ReminderCount& count : ReminderCounts(statuses, operator_id, follow_up_days, now)) {
    if (!count.count_sql.empty()) {
      const RowSet rows = Session().data_service().SelectRows(count.count_sql);
      // The first error is kept and the loop goes on; an entry whose count returned no row shows
      // _0.
      if (std::string error = client.GetLastError(); !error.empty() && result.error.empty())
        result.error = error;
      const long long n = rows.GetCount() > 0 ? LeadingInteger(rows.GetItem(1).Get("count")) : 0;
      count.category.text += "_" + std::to_string(n);
    }
    result.items.push_back(std::move(count.category));
  }
  return result;
}

std::string ReminderListQuery(const ReminderCategory& category, long long operator_id,
                              std::string_view follow_up_days, const DateTime& now) {
  switch (category.kind) {
    case ReminderKind::kStatus:
      // Only the order's own columns: the status row's ID must not stand in for the order's.
      return "select wxsj.* from wxsj join ztk on wxsj.HHZT=ztk.MC where " +
             StatusCondition(category.status_name) +
             " and NOW() > DATE_ADD(wxsj.RQ,INTERVAL ztk.BJSJ DAY) order by wxsj.ID,ztk.ID";
    case ReminderKind::kFollowUp:
      return "select * from wxsj  where " + OverdueFollowUpCondition(follow_up_days) + " order by ID desc";
    case ReminderKind::kAppointment:
      return "select * from wxsj  where " + AppointmentCondition(now) + " order by ID";
    // With ZXKC 5 and ZDKC 20, a stock of 3 is listed because 5 - 3 = 2, and a stock of 25 because
    // 25 - 20 = 5, but 5 or 20 is not. The + 0 makes the limits numeric, and the small margin
    // keeps rounding in the sum from raising an alarm. Parts whose two limits are equal are left
    // out.
    case ReminderKind::kStockAlarm:
      // The alarm test runs in the database, so every page is full and agrees with the footer's count.
      // A part never stocked has no stock row and holds none: below its minimum, it alarms too (its
      // empty sum shows as 0).
      return "select sum(pjkc.Qty) as xs , pjsj.ID as PJID ,pjsj.BH as BH ,pjsj.MC as MC "
             ",pjsj.ZDKC as ZDKC ,pjsj.ZXKC as ZXKC ,pjsj.XH as XH ,pjsj.JLDW as JLDW from pjsj LEFT JOIN "
             "pjkc on pjkc.pjid =pjsj.id where pjsj.ZDKC <> pjsj.ZXKC group by pjsj.id having "
             "max(pjsj.ZXKC + 0) - coalesce(sum(pjkc.Qty),0) > 0.0000001 or coalesce(sum(pjkc.Qty),0) - "
             "max(pjsj.ZDKC + 0) > 0.0000001 order by pjsj.id";
    case ReminderKind::kMessages:
      return "select * from xx where " + MessageCondition(operator_id) + " ORDER BY ID DESC ";
  }
  return {};
}

}  // namespace vz
