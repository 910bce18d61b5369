/*
 * Counts how often each answer point of one question group was chosen, per technician, and turns
 * the counts into grid rows. The group's ID leads to its node path, the path to the answer points
 * directly below it, and those to one SQL condition shared by a total query and a grouped query.
 * Because both queries use the same joins and condition, the shares are measured against exactly
 * the rows being grouped. An error or a missing step ends the run early with no rows.
 */
#include "client/reports/satisfaction_stats_controller.h"

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/reports/stat_report.h"
#include "client/reports/work_order_stats_controller.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {

namespace {

// These are inner joins, so an order with two technicians yields two rows per visit answer, in the
// total as well as in the groups.
constexpr std::string_view kVisitJoins =
    " FROM (((hfmx JOIN hfxx ON hfmx.HFID = hfxx.ID) JOIN wxyg ON wxyg.DJID = hfmx.djid) JOIN ygsj ON ygsj.id = "
    "wxyg.ygid)";

// A visit row holds only its own date (RQ); the other date fields of the choice are the visited work
// order's, reached through one more join.
bool IsOrderDate(std::string_view code) {
  return code == "PGRQ" || code == "WGRQ" || code == "FJRQ";
}

std::string FromAndWhere(const SatisfactionFilter& filter, std::string_view condition) {
  // The name goes into the SQL unquoted, so anything but a plain column name falls back to the
  // visit's own date.
  const std::string code = IsPlainColumnName(filter.date_field) ? filter.date_field : "RQ";
  std::string from(kVisitJoins);
  std::string column = "hfmx." + code;
  // The order table is joined only when its dates are needed, since an inner join drops visits
  // that have no matching order row.
  if (IsOrderDate(code)) {
    from = " FROM ((((hfmx JOIN hfxx ON hfmx.HFID = hfxx.ID) JOIN wxyg ON wxyg.DJID = hfmx.djid) JOIN ygsj ON "
           "ygsj.id = wxyg.ygid) JOIN wxsj ON wxsj.ID = hfmx.DJID)";
    column = "wxsj." + code;
  }
  return from + "  where  " + StatDateRangeCondition(column, filter.start, filter.end) + std::string(condition);
}

}  // namespace

std::string SatisfactionFilterCondition(const std::vector<long long>& answer_ids, long long technician_id) {
  // An empty result tells the caller to stop, even when a technician is given; without the answer
  // condition the queries would count every answer.
  if (answer_ids.empty()) return {};
  std::string answers;
  for (const long long id : answer_ids)
    answers += (answers.empty() ? " hfmx.hfid = '" : " or  hfmx.hfid = '") + std::to_string(id) + "'";
  // The parentheses keep the date range and the technician applying to all the answers, because
  // AND binds tighter than OR.
  std::string condition = " and (" + answers + ")";
  if (technician_id > 0) condition += " and wxyg.ygid = '" + std::to_string(technician_id) + "'";
  return condition;
}

std::string SatisfactionTotalSql(const SatisfactionFilter& filter, std::string_view condition) {
  return "SELECT COUNT(hfxx.id) as count" + FromAndWhere(filter, condition);
}

// Grouping by IDs rather than names keeps two technicians or answers with the same name in
// separate rows.
std::string SatisfactionGroupsSql(const SatisfactionFilter& filter, std::string_view condition) {
  // Ordered so that the rows come in the same order at every run.
  return "SELECT wxyg.ygid,ygsj.mc as ygmc,hfxx.BH as hfbh,hfxx.mc as hfmc,COUNT(hfxx.id) as count" +
         FromAndWhere(filter, condition) + " GROUP BY hfxx.id,ygsj.id  ORDER BY hfxx.id,ygsj.id";
}

std::string SatisfactionCountCell(std::string_view count, long long total) {
  const double shown = FiniteLeadingNumber(count);
  // A total of zero gives a share of 0 instead of a division by zero; "1" of 3 gives 33.33.
  const double share = total > 0 ? shown * 100 / double(total) : 0;
  return FormatNumber(shown) + "(" + FormatFixed(share, 2) + ")%";
}

SatisfactionStats RunSatisfactionStats(DataService& data, TableGateway& gateway, long long group_id,
                                       const SatisfactionFilter& filter) {
  SatisfactionStats stats;
  if (group_id <= 0) return stats;
  std::string lookup = "ID ='" + std::to_string(group_id) + "'";
  const std::string path = data.LookupValue("hfxx", "nodeid", lookup);
  if (stats.error = data.GetLastError(); !stats.error.empty() || path.empty()) return stats;
  const std::string pattern = EscapeSqlLike(path);
  const RowSet points = gateway.ListFollowUpQuestions(" where nodeid like '" + pattern + ".%' and nodeid not like '" +
                                                      pattern + ".%.%' and XS <>'真' and isgroup = '0'");
  if (stats.error = data.GetLastError(); !stats.error.empty()) return stats;
  std::vector<long long> answer_ids;
  for (int i = 1; i <= points.GetCount(); ++i) answer_ids.push_back(points.GetItem(i).GetID());
  const std::string condition = SatisfactionFilterCondition(answer_ids, filter.technician_id);
  if (condition.empty()) return stats;
  const RowSet total_rows = data.SelectRows(SatisfactionTotalSql(filter, condition));
  if (stats.error = data.GetLastError(); !stats.error.empty()) return stats;
  const long long total = total_rows.GetCount() > 0 ? LeadingInteger(total_rows.GetItem(1).Get("count")) : 0;
  const RowSet groups = data.SelectRows(SatisfactionGroupsSql(filter, condition));
  if (stats.error = data.GetLastError(); !stats.error.empty()) return stats;
  for (int i = 1; i <= groups.GetCount(); ++i) {
    const Row row = groups.GetItem(i);
    // The sixth cell stays blank to match the grid's six columns.
    stats.rows.push_back({std::to_string(i), row.Get("hfbh"), row.Get("hfmc"), SatisfactionCountCell(row.Get("count"), total),
                          row.Get("ygmc"), ""});
  }
  return stats;
}

}  // namespace vz
