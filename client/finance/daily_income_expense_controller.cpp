/*
 * Sums amounts by account over a date range and arranges a page of them under income and expense
 * headings with subtotals. Run only stores the page size and the query; ShowPage does the reading
 * and returns an empty page if Run has not set a query yet.
 */
#include "client/finance/daily_income_expense_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

std::string DailyIncomeExpenseQuery(std::string_view start, std::string_view end, long long store_id) {
  std::string filter = " and RQ>='" + EscapeSqlText(start) + "' and RQ<='" + EscapeSqlText(end) + "'";
  // A store ID of 0 or less adds no condition, so all stores count.
  if (store_id > 0) filter += " and MDID='" + std::to_string(store_id) + "'";
  // The order by BH keeps codes with the same first four characters together, which the headings
  // rely on.
  return "select kjkm.BH,kjkm.MC, SUM(djfygl.JE) as JE from djfygl JOIN kjkm ON djfygl.ZHID = kjkm.ID WHERE (BH "
         "LIKE '6051%' OR  BH LIKE '%6402%') " +
         filter + "  GROUP BY kjkm.BH ORDER BY kjkm.BH";
}

std::vector<DailyIncomeExpenseLine> DailyIncomeExpenseLines(const RowSet& rows) {
  std::vector<DailyIncomeExpenseLine> lines;
  double group = 0;
  constexpr std::size_t kNoHeading = static_cast<std::size_t>(-1);
  std::size_t heading = kNoHeading;
  double subtotal = 0;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const std::string number = row.GetBH();
    const std::string prefix = number.substr(0, 4);
    const double key = LeadingNumber(prefix);
    if (std::fabs(key - group) > kNumberTolerance) {
      lines.push_back({true, prefix == "6051" ? "收入" : "支出", "", "", ""});
      // Kept as an index because a later push_back may move the lines in memory.
      heading = lines.size() - 1;
      subtotal = 0;
      group = key;
    }
    const std::string amount = row.Get("JE");
    lines.push_back({false, "", number, row.Get("MC"), amount});
    subtotal += FiniteLeadingNumber(amount);
    if (heading != kNoHeading) lines[heading].amount = FormatFixed(subtotal, 2);
  }
  return lines;
}

void DailyIncomeExpenseController::Run(std::string_view start, std::string_view end, long long store_id) {
  // A configured size of 0 or less becomes 1.
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(DailyIncomeExpenseQuery(start, end, store_id));
}

DailyIncomeExpensePage DailyIncomeExpenseController::ShowPage(int page) {
  DailyIncomeExpensePage shown;
  if (state_.GetSql().empty()) return shown;
  state_.SetPage(page);
  shown.pager = session_.data_service().QueryPage(state_);
  // After a failed query the lines stay empty, while the pager is still returned.
  if (session_.data_service().GetLastError().empty()) shown.lines = DailyIncomeExpenseLines(shown.pager.GetRows());
  return shown;
}

}  // namespace vz
