/*
 * Turns a filled search form into one select over wxsj. The fixed text filters come first, then
 * the optional column, date range, visit results and store, and the sort order closes the string.
 * It touches neither widgets nor the database, so the same input gives the same text.
 */
#include "client/service/follow_up_list_query.h"

#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Contains(std::string_view column, std::string_view typed) {
  return std::string(column) + " like '%" + EscapeSqlLike(typed) + "%'";
}

// The parentheses matter because "and" binds tighter than "or": without them one matching result
// would bypass the other filters. Not visited adds a second test, giving (HFJG='未回访' or HFJG='').
std::string StatusCondition(const std::vector<std::string>& statuses) {
  std::string either;
  for (const std::string& status : statuses) {
    if (!either.empty()) either += " or ";
    either += "HFJG='" + EscapeSqlText(status) + "'";
    if (status == kNotVisitedText) either += " or HFJG=''";
  }
  return either.empty() ? std::string() : " and (" + either + ")";
}

}  // namespace

std::string FollowUpListQuery(const FollowUpSearch& s) {
  // A blank field becomes like '%%', which matches any value except NULL.
  std::string where = " where " + Contains("KHXM", s.customer) + " and " + Contains("GDDH", s.phone) +
                      " and " + Contains("YDDH", s.mobile) + " and " + Contains("DQPP", s.brand) + " and " +
                      Contains("DQXH", s.model) + " and " + Contains("wxsj.BH", s.number) + " and " +
                      Contains("WXYXM", s.technician) + " and " + Contains("BX", s.warranty) + " and " +
                      Contains("JH1", s.machine) + " and " + Contains("DQLB", s.category);
  if (!s.custom_column.empty()) {
    // The gateway's condition refuses a column that is not a plain name (it then selects nothing).
    where += " and " +
             ContainsTextCondition(s.custom_column, s.custom_value).substr(std::string(" where ").size());
  }
  if (s.date_range_on) {
    // Only these two constants can reach the SQL as a date column; any other text falls back to
    // WGRQ.
    const std::string field = s.date_field == "FJRQ" ? "FJRQ" : "WGRQ";
    where += " and " + field + ">= '" + EscapeSqlText(s.start) + "' and " + field + "<= '" +
             EscapeSqlText(s.end) + " 23:59'";
  }
  where += StatusCondition(s.statuses);
  where += " and KID ='1'";
  if (s.store_id > 0) where += " and MDID='" + std::to_string(s.store_id) + "'";
  // An always-false condition keeps the select valid while it returns no rows.
  if (s.store_id == kNoStore) where += " and 1=0";
  where += s.newest_first ? " ORDER BY ID DESC " : " ORDER BY ID";
  return "select * from wxsj " + where;
}

std::string VisitResultText(std::string_view result) {
  return result.empty() ? std::string(kNotVisitedText) : std::string(result);
}

}  // namespace vz
