/*
 * Builds the SQL conditions and queries of the work-order statistics and shapes the results into
 * text cells. WorkOrderStatsSql joins the range, store and grouping into one grouped select, and
 * RunWorkOrderStats turns its rows into grid rows while adding up the totals. For the drill-down,
 * a RepairDetailQuery is filled first, RepairDetailCondition turns it into a WHERE text, and
 * LoadRepairDetailPage runs that text page by page. Column names enter the SQL unquoted, so the
 * query builders replace one that is not plain with RQ.
 */
#include "client/reports/work_order_stats_controller.h"

#include <array>
#include <cctype>

#include "client/data/data_service.h"
#include "client/reports/stat_report.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {

namespace {

// The summed columns of the statistics, in grid order from 数量 on.
constexpr std::array<const char*, 7> kSumKeys = {"sl", "je", "cl", "qt", "jcf", "cjjs", "yhjs"};

// Without a grouping the column is KID, which the statistics' WHERE clause fixes at '1', so all
// selected orders fall into one group.
std::string_view GroupColumn(WorkOrderGrouping grouping) {
  switch (grouping) {
    case WorkOrderGrouping::kBrand:
      return "DQPP";
    case WorkOrderGrouping::kWarranty:
      return "BX";
    case WorkOrderGrouping::kNone:
      break;
  }
  return "KID";
}

std::string Amount(double value) {
  return FormatFixed(value, 2);
}

// A handed "YYYY-MM-DD HH:MM" as its date in the given FormatDateText mode; the empty date when unreadable.
std::string HandedDate(std::string_view text, int mode) {
  // The handed time of day is dropped: "2024-02-29 10:15" gives 2024-02-29 in mode 0 and
  // 2024-02-29 23:59 in mode 1.
  return FormatDateText(ParseDateTime(text).value_or(DateTime{}), mode);
}

}  // namespace

std::string StatDateRangeCondition(std::string_view date_field, const DateTime& start, const DateTime& end) {
  const std::string code(date_field);
  return code + " >='" + FormatDateText(start, 0) + "' and  " + code + " <='" + FormatDateText(end, 1) + "'";
}

// Starts with a space and "and" because it is appended to a condition that is already complete.
std::string StatStoreCondition(long long store_id) {
  return store_id > 0 ? " and MDID='" + std::to_string(store_id) + "'" : std::string();
}

std::string StatDateFieldCode(std::string_view link) {
  std::string code(link);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // the bytes of non-ASCII text can be.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return IsPlainColumnName(code) ? code : std::string();
}

WorkOrderGrouping WorkOrderGroupingOf(bool by_brand, bool by_warranty) {
  if (by_brand) return WorkOrderGrouping::kBrand;
  return by_warranty ? WorkOrderGrouping::kWarranty : WorkOrderGrouping::kNone;
}

// RunWorkOrderStats reads the sums by the aliases given here, so these must stay in step with
// kSumKeys.
std::string WorkOrderStatsSql(const WorkOrderStatsFilter& filter) {
  const std::string date_field = IsPlainColumnName(filter.date_field) ? filter.date_field : "RQ";
  return "select count(*) as sl ,BX,DQPP,  sum(HJJE) as je , sum(CLF)as cl, sum(QTF) as qt, sum(JCF) as "
         "jcf,sum(BCJS)as cjjs, sum(YHJS) as yhjs,WXYTC,WXYQTTC from wxsj where  " +
         StatDateRangeCondition(date_field, filter.start, filter.end) + " and KID ='1'" +
         StatStoreCondition(filter.store_id) + " group by " + std::string(GroupColumn(filter.grouping)) +
         " order by DQPP desc";
}

WorkOrderStatsResult RunWorkOrderStats(DataService& data, const WorkOrderStatsFilter& filter) {
  WorkOrderStatsResult result;
  const RowSet rows = data.SelectRows(WorkOrderStatsSql(filter), 0);
  result.error = data.GetLastError();
  std::array<double, kSumKeys.size()> sums{};
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    std::vector<std::string> cells = {std::to_string(i), row.Get("DQPP"), row.Get("BX"), row.Get("sl")};
    for (std::size_t k = 0; k < kSumKeys.size(); ++k) {
      const double value = FiniteLeadingNumber(row.Get(kSumKeys[k]));
      sums[k] += value;
      // The count at k = 0 already stands in the row as its fourth cell; it is only added to the
      // totals here.
      if (k > 0) cells.push_back(Amount(value));
    }
    // The empty eleventh cell: four leading cells, six amounts and this one.
    cells.emplace_back();
    result.rows.push_back(std::move(cells));
  }
  if (result.rows.empty()) return result;
  // Three blanks keep the totals under their columns, and the count is formatted as a plain
  // number, not with two decimals.
  result.totals = {"", "", "", FormatNumber(sums[0])};
  for (std::size_t k = 1; k < kSumKeys.size(); ++k) result.totals.push_back(Amount(sums[k]));
  result.totals.emplace_back();
  return result;
}

// One static object, created on the first call and returned by reference, so a caller's writes
// stay visible to later callers until they are overwritten.
RepairDetailQuery& RepairDetailHandover() {
  static RepairDetailQuery query;
  return query;
}

std::string RepairDetailGroupCondition(WorkOrderGrouping grouping, std::string_view value) {
  // Leaves before GroupColumn, which would answer KID here and compare it with the group's value.
  if (grouping == WorkOrderGrouping::kNone) return {};
  return " and " + std::string(GroupColumn(grouping)) + " ='" + EscapeSqlText(value) + "'";
}

std::string RepairDetailCondition(const RepairDetailQuery& query) {
  const std::string code = IsPlainColumnName(query.date_field) ? query.date_field : "RQ";
  std::string condition = code + " >='" + HandedDate(query.start, 0) + "' and  " + code + " <='" +
                          HandedDate(query.end, 1) + "' and KID = '1'";
  // The store arrives as text; the number parsed from it is what gets written into the SQL, and
  // "-1" adds nothing.
  if (const long long store = LeadingInteger(query.store); store > 0)
    condition += " and MDID = '" + std::to_string(store) + "'";
  // Appended as it stands, so it must be empty or already begin with " and " and hold an escaped
  // value, as RepairDetailGroupCondition returns it.
  return condition + query.group_condition;
}

RepairDetailPage LoadRepairDetailPage(DataService& data, std::string_view condition, int offset) {
  RepairDetailPage page;
  // Asks for one row more than a page holds: a 501st row only proves that more orders follow and
  // is not added to the page. The condition must not be empty, since it directly follows "where".
  const RowSet rows =
      data.SelectRows(" select * from wxsj where " + std::string(condition) + " order by ID limit " +
                          std::to_string(offset) + "," + std::to_string(kRepairDetailPageSize + 1),
                      0);
  page.error = data.GetLastError();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    if (i > kRepairDetailPageSize) {
      page.more = true;
      break;
    }
    const Row row = rows.GetItem(i);
    std::vector<std::string> cells;
    for (const char* key : {"BH", "BX", "DJLX", "HJJE", "CLF", "QTF", "JCF", "BCJS", "YHJS"})
      cells.push_back(row.Get(key));
    page.rows.push_back(std::move(cells));
  }
  return page;
}

}  // namespace vz
