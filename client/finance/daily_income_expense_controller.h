// The daily income and expense list's work without widgets: the postings of a date range (every
// audit state, dated and stored by the posting itself) summed per income subject (codes beginning 6051)
// and expense subject (codes holding 6402), and a page's rows grouped under a red "收入" or "支出"
// heading per four-digit code prefix with the page's subtotal of the group.
// In the books' terms: the postings (djfygl) on the chart's subjects, which a posting exists for only once
// a document is final or audited. 支出 holds every subject under 6402, so the discounts given and taken
// (优惠, 6402001) count there beside the expense vouchers' categories; the business summary's 日常支出
// is the expense vouchers alone, and says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"

namespace vz {

class DeskSession;

// start "YYYY-MM-DD", end "YYYY-MM-DD 23:59"; store_id 0 for every store.
std::string DailyIncomeExpenseQuery(std::string_view start, std::string_view end, long long store_id);

// A grid row: a group's heading (kind "收入" or "支出", the page's subtotal in amount) or a subject.
struct DailyIncomeExpenseLine {
  bool heading = false;
  std::string kind, number, name, amount;
};
std::vector<DailyIncomeExpenseLine> DailyIncomeExpenseLines(const RowSet& rows);

struct DailyIncomeExpensePage {
  Pager pager;
  std::vector<DailyIncomeExpenseLine> lines;
};

class DailyIncomeExpenseController {
 public:
  explicit DailyIncomeExpenseController(DeskSession& session) : session_(session) {}

  void Run(std::string_view start, std::string_view end, long long store_id);
  // The page (0 counts as 1) of the last Run; a failed query leaves it without lines.
  DailyIncomeExpensePage ShowPage(int page);

 private:
  DeskSession& session_;
  PageState state_;
};

}  // namespace vz
