// The technicians' business statistics without widgets: per technician of the range's work orders the
// commission, the orders, those in repair and completed, the completed ones in five buckets of hours
// from dispatch to completion with their shares, and the completion rate; paged in staff ID order.
#pragma once

#include <string>
#include <vector>

#include "client/data/page_state.h"
#include "client/shell/date_texts.h"

namespace vz {

class DataService;
class Row;

inline constexpr std::string_view kOwnDataRight = "90010";

struct TechnicianStatsFilter {
  std::string date_field = "RQ";
  DateTime start;
  DateTime end;
  long long store_id = -1;
  // Above 0: only this technician's row (an operator who may only see his own data); the store then
  // does not count.
  long long own_staff_id = 0;
};

std::string TechnicianStatsSql(const TechnicianStatsFilter& filter);

// "count(share%)": the count's share of the completed orders (of 1 when none is completed).
std::string TechnicianBucketCell(std::string_view count, double completed);
// The grid's twelve cells of a returned row.
std::vector<std::string> TechnicianStatsCells(const Row& row);

struct TechnicianStatsPage {
  std::vector<std::vector<std::string>> rows;
  std::string footer_html;
  std::string error;
};

// The page (0 counts as 1) of the state's statistics.
TechnicianStatsPage LoadTechnicianStatsPage(DataService& data, PageState& state, int page);

}  // namespace vz
