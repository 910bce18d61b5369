// The cash detail's work without widgets: the money lines of the documents in a range, for one money
// account or all and one store or all, the account's opening amount from its opening-balance lines,
// and a page of lines whose totals row adds the page to the opening amount.
// In the books' terms: each row is one money line (sfkmx, JE not 0) as stored, money in above 0 and out
// below 0, so a day handed over by the cash summary lists exactly the lines whose sum is that day's
// 实收 plus 实付; a wage sheet's line is its money paid out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/finance/summary_report_scope.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

// The sum of the account's opening lines (kind 25) whatever their date and store; every account's
// with no account.
std::string CashDetailOpeningStatement(long long account_id);
// "期初金额 ：" and the amount with two decimals.
std::string CashDetailOpeningText(double opening);
// The account's balance (every account's with no account) before the first day of the filter's period
// and at the end of its last day: "before_first" and "after_last", the opening lines (kind 25) and the
// money lines of the documents dated (by the filter's date column, as the listing dates them; a day
// handed over by the cash summary, by RQ) before that day or up to the last: on the report's own search
// the balance before and the period's lines make the balance at its end. With a store, that store's money
// lines beside the openings, which belong to no store. "" when the dates or the date column are not valid.
std::string CashDetailBalanceStatement(const CashReportFilter& filter);
struct CashDetailBalances {
  std::string first_day, last_day;  // "YYYY-MM-DD"
  double before = 0, after = 0;
};
// "<first day> 前余额：" and "<last day> 末余额：" with their amounts, two decimals; "" without days.
std::string CashDetailBalanceText(const CashDetailBalances& balances);
// The money lines (amount not 0) with their document, partner, account and kind; "" when the dates or
// the date column are not valid.
std::string CashDetailStatement(const CashReportFilter& filter);

struct CashDetailLine {
  std::string number, kind_name, document_number, document_date, money_date, partner, amount, account, remark,
      key;
};
struct CashDetailPage {
  std::vector<CashDetailLine> lines;
  std::string total;  // the opening amount plus the page's amounts, two decimals
};
CashDetailPage CashDetailLines(const RowSet& rows, double opening);

class CashDetailController {
 public:
  explicit CashDetailController(DeskSession& session) : session_(session) {}

  // Reads the opening amount and the period's balances (0 when a query is refused) and keeps the filter's
  // select.
  void Search(const CashReportFilter& filter);
  // The page of lines (0 counts as 1); error holds the server's refusal.
  Pager LoadPage(int page, std::string& error);
  double opening() const { return opening_; }
  const CashDetailBalances& balances() const { return balances_; }

 private:
  DeskSession& session_;
  PageState state_;
  double opening_ = 0;
  CashDetailBalances balances_;
};

}  // namespace vz
