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

// What a document of the summary brings in (above 0) or pays out (below 0), by what its kind means: its
// total HJJE, which the documents store signed that way and which for a work order already holds both
// payers' shares (the manufacturer's share CJHJ is counted there, once); a wage sheet (kind 39) stores its
// total positive, and is money paid out.
inline constexpr std::string_view kCashSummaryDocumentAmount =
    "CASE WHEN wxsj.KID='39' THEN -ABS(wxsj.HJJE) ELSE wxsj.HJJE END";

// The days are always those of RQ, whatever column restricts the documents. One select row per day: RQ, ID (a
// document of the day), itotal, imoney, ototal, omoney. For one account the money lines are the account's
// own (sfkmx.ZHID) and the documents those with such a line, or with no money line and the account on
// their head. In the books' terms, over the day's documents:
// - 应收金额 itotal: the amounts (kCashSummaryDocumentAmount) above 0;
// - 实收金额 imoney: their money lines (sfkmx, DJID the document) above 0, what the accounts received;
// - 应付金额 ototal: the amounts below 0 of documents with a money line of 0 or less, or none;
// - 实付金额 omoney: the money lines below 0, what the accounts paid out.
// 实收 plus 实付 is the day's money lines, as the cash detail of that day lists them. A document counts
// once however many money lines it has: its lines are summed first. "" when the filter's dates or date
// column are not valid.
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
