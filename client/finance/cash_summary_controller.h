// The cash summary's work without widgets: per day over a range, what the documents should bring in
// and pay out against what their money lines received and paid, for one money account or all, a page
// of those days and the page's totals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

// The date column the cash reports start with.
inline constexpr std::string_view kCashReportDefaultDateColumn = "SHRQ";
// The cash and bank accounts in use, after an empty first item.
inline constexpr std::string_view kCashReportAccountCondition =
    " where (BH like '1001%' or BH like '1002%') and XS <> '真'";

struct CashSummaryFilter {
  std::string from;          // "YYYY-MM-DD"
  std::string to;            // "YYYY-MM-DD 23:59"
  std::string date_column;   // restricts the documents; the days are always those of RQ
  long long account_id = 0;  // 0 or less: every account, and documents without one
  long long store_id = 0;    // 0: every store
};

// One select row per day: RQ, ID (a document of the day), itotal, imoney, ototal, omoney. A document
// counts once however many money lines it has: its lines are summed first. "" when the filter's dates
// or date column are not valid.
std::string CashSummaryStatement(const CashSummaryFilter& filter);

struct CashSummaryLine {
  std::string day, receivable, received, receipts_open, payable, paid, payments_open, id;
};
struct CashSummaryPage {
  std::vector<CashSummaryLine> lines;
  CashSummaryLine totals;  // the page's sums with two decimals, no day and no ID
};
CashSummaryPage CashSummaryLines(const RowSet& rows);

class CashSummaryController {
 public:
  explicit CashSummaryController(DeskSession& session) : session_(session) {}

  // Keeps the filter's select for later pages.
  void Search(const CashSummaryFilter& filter);
  // The page of days (0 counts as 1); a refused query gives no rows.
  Pager LoadPage(int page);

 private:
  DeskSession& session_;
  PageState state_;
};

}  // namespace vz
