// The follow-up satisfaction statistics without widgets: how often each answer point of one question
// group was given in the visits of a date range, per answer and per technician of the visited work
// order, each count with its share of the group's total.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"

namespace vz {

class DataService;
class TableGateway;

struct SatisfactionFilter {
  // "RQ" is the visit's own date; the other date fields are those of the visited work order.
  std::string date_field = "RQ";
  DateTime start;
  DateTime end;
  long long technician_id = 0;  // 0: all technicians
};

// " and (hfmx.hfid = 'a' or  hfmx.hfid = 'b')" plus the technician; "" without answer points.
std::string SatisfactionFilterCondition(const std::vector<long long>& answer_ids, long long technician_id);
// The visits' total over the answer points, and the count per answer point and technician.
std::string SatisfactionTotalSql(const SatisfactionFilter& filter, std::string_view condition);
std::string SatisfactionGroupsSql(const SatisfactionFilter& filter, std::string_view condition);
// "count(share)%": the share of the total in percent with two decimals.
std::string SatisfactionCountCell(std::string_view count, long long total);

struct SatisfactionStats {
  std::vector<std::vector<std::string>> rows;  // the grid's six cells per answer point and technician
  std::string error;
};

// The evaluation of the group with this ID: nothing for a group without answer points in use.
SatisfactionStats RunSatisfactionStats(DataService& data, TableGateway& gateway, long long group_id,
                                       const SatisfactionFilter& filter);

}  // namespace vz
