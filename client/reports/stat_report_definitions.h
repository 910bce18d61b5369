// The twelve statistics reports of the report windows, fixed in the program: for each report key its
// search panel layout (with the warehouse list's filters for the key), the SQL with "#搜索条件#" where
// the conditions go, the table prefix of its date conditions, its grid columns and what a double-click
// on a row opens. Ten report goods lines (wxmx) by part, two the service lines (wxfwxm) of work orders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

inline constexpr std::string_view kStatConditionMarker = "#搜索条件#";

// What a double-click on a result row of the report does.
enum class StatRowAction {
  kOpenDetailReport,  // the summary's detail report, filtered to the row's part or service
  kOpenDocument,      // the document the line belongs to
  kNothing,
};

struct ReportDefinition {
  std::string key;
  std::string search_layout;
  std::string condition_prefix;  // "wxmx." or "wxfwxm."
  std::string sql_template;
  std::vector<std::string> column_captions;
  std::vector<int> column_widths;  // 0 hides the column
  std::vector<std::string> column_keys;
  StatRowAction row_action = StatRowAction::kNothing;
  std::string detail_key;  // the detail report of a summary
  // The join that brings in the row's work order (wxsj), for a date column of the work order; empty
  // when the template joins it already.
  std::string work_order_join;
  bool service_report = false;  // the two reports on service lines
  // What the report counts, in the books' terms, as the window shows it under the grid: which
  // documents (any audit state: the report reads stored lines, not postings) and which figure of a line.
  // A report that shows a figure the business summary shows too says where the two differ.
  std::string counts_text;
};

// The definition of a report key; an unknown key gives a definition without key, SQL or columns.
ReportDefinition GetReportDefinition(std::string_view key);

// The twelve report keys, summaries and details alike.
const std::vector<std::string>& StatReportKeys();

}  // namespace vz
