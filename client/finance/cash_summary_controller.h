// The cash summary's work without widgets: per day over a range, what the documents should bring in
// and pay out against what their money lines received and paid, for one money account or all, a page
// of those days and the page's totals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/finance/summary_report_scope.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

// The date column the cash reports start with.
inline constexpr std::string_view kCashReportDefaultDateColumn = "SHRQ";
// The cash and bank accounts in use, after an empty first item.
inline constexpr std::string_view kCashReportAccountCondition =
    " where (BH like '1001%' or BH like '1002%') and XS <> '真'";

// The days are always those of RQ, whatever column restricts the documents. One select row per day: RQ, ID (a
// document of the day), itotal, imoney, ototal, omoney. A document counts once however many money lines it
// has: its lines are summed first. "" when the filter's dates or date column are not valid.
std::string CashSummaryStatement(const CashReportFilter& filter);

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
  void Search(const CashReportFilter& filter);
  // The filter of the last search: what a day of the page was counted with.
  const CashReportFilter& filter() const { return filter_; }
  // The page of days (0 counts as 1); a refused query gives no rows.
  Pager LoadPage(int page);

 private:
  DeskSession& session_;
  PageState state_;
  CashReportFilter filter_;
};

}  // namespace vz
