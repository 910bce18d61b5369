// The work-order statistics without widgets: the shared conditions of the statistics windows (date
// range over a chosen date column, store), the grouped count and sums of the work orders with their
// totals row, and the repair details of one group, 500 orders a page in ID order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"

namespace vz {

class DataService;

inline constexpr int kRepairDetailPageSize = 500;

// What the work-order statistics count, as the window says under its grid: every work order of the range
// as stored, whatever its audit state; 合计费 (HJJE) holds both payers' shares. The business summary's
// repair revenue counts audited orders only (their postings), so the two differ by the unaudited orders.
inline constexpr std::string_view kWorkOrderStatsCountsText =
    "计所选日期内的全部维修单，不论审核；合计费含用户、厂家两方（经营状况总表的维修收入只计已审核单据）";

// "CODE >='start' and  CODE <='end 23:59'": the whole end day counts. The code must be a plain column
// name (the caller keeps only such codes).
std::string StatDateRangeCondition(std::string_view date_field, const DateTime& start, const DateTime& end);
// " and MDID='id'" for a store ID above 0; nothing for 所有门店 (-1) and 0.
std::string StatStoreCondition(long long store_id);
// The upper-cased code when it is a plain column name, else "" (the chosen code is then kept).
std::string StatDateFieldCode(std::string_view link);

enum class WorkOrderGrouping { kNone, kBrand, kWarranty };
// The brand wins when both boxes are ticked.
WorkOrderGrouping WorkOrderGroupingOf(bool by_brand, bool by_warranty);

struct WorkOrderStatsFilter {
  std::string date_field = "RQ";
  DateTime start;
  DateTime end;
  long long store_id = -1;
  WorkOrderGrouping grouping = WorkOrderGrouping::kNone;
};

std::string WorkOrderStatsSql(const WorkOrderStatsFilter& filter);

// One run: a data row per group (cells of the eleven columns) and, with at least one, the totals row.
struct WorkOrderStatsResult {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> totals;  // empty without data rows
  std::string error;                // the data service's error text when the query failed
};

WorkOrderStatsResult RunWorkOrderStats(DataService& data, const WorkOrderStatsFilter& filter);

// What a double-click on a group hands the repair details.
struct RepairDetailQuery {
  std::string date_field;       // the statistics' date column
  std::string start;            // "YYYY-MM-DD HH:MM"
  std::string end;              // "YYYY-MM-DD HH:MM"
  std::string store;            // the store ID, "-1" for 所有门店
  std::string group_condition;  // " and DQPP ='…'", " and BX ='…'" or ""
};

// The process-wide handover, overwritten by every double-click.
RepairDetailQuery& RepairDetailHandover();

// The condition of the clicked group's value, escaped; "" without grouping.
std::string RepairDetailGroupCondition(WorkOrderGrouping grouping, std::string_view value);
// The detail's WHERE condition: the handed range (the whole end day), work orders only, the store when
// its ID is above 0, then the group's condition.
std::string RepairDetailCondition(const RepairDetailQuery& query);

struct RepairDetailPage {
  std::vector<std::vector<std::string>> rows;  // BH, BX, DJLX, HJJE, CLF, QTF, JCF, BCJS, YHJS
  bool more = false;                           // a further order follows the page
  std::string error;
};

// The orders from `offset` on, in ID order so that pages neither repeat nor skip an order.
RepairDetailPage LoadRepairDetailPage(DataService& data, std::string_view condition, int offset);

}  // namespace vz
