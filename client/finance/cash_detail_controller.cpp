/*
 * Writes the SQL for a cash account's opening amount, its balances around a period and its list of
 * money lines, and turns the results into display text. Search runs the first two queries and
 * stores the list's statement with the page size; LoadPage then fetches one page of it, so Search
 * has to come first. A filter with unusable dates or date column gives an empty statement, which
 * the controller treats as nothing to query.
 */
#include "client/finance/cash_detail_controller.h"

#include <algorithm>
#include <optional>

#include "client/data/data_service.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

// Starts with " and", so it must follow an existing condition. An ID of 0 or less adds nothing and
// leaves every account in.
std::string AccountFilter(long long account_id) {
  return account_id > 0 ? " and sfkmx.ZHID ='" + std::to_string(account_id) + "'" : std::string();
}

// Where the period's balances stand: the date each money line is placed by, and the first and last bound
// of the period on it, as the listing places its lines (a day handed over: by its RQ day).
struct BalanceBounds {
  // The first member is an SQL expression, the other two are date texts compared with it; the last
  // may carry a time.
  std::string date, first, last;
};
// A single day wins over the period. The bounds are compared as text, so the first is cut to its
// day: "2024-02-01 00:00" is longer than "2024-02-01" and thus not before it. The last keeps its
// time, so "2024-02-29 18:00" still falls within "2024-02-29 23:59".
std::optional<BalanceBounds> BoundsOf(const CashReportFilter& filter) {
  if (!filter.day.empty()) {
    const std::string day = SummaryReportDateText(filter.day);
    if (day.size() != 10) return std::nullopt;
    return BalanceBounds{"substr(wxsj.RQ,1,10)", day, day};
  }
  const std::string from = SummaryReportDateText(filter.from);
  const std::string to = SummaryReportDateText(filter.to);
  const std::string column = CashReportDateColumn(filter.date_column);
  if (from.size() < 10 || to.size() < 10 || column.empty()) return std::nullopt;
  return BalanceBounds{"wxsj." + column, from.substr(0, 10), to};
}

}  // namespace

// Gets both balances in one pass with two conditional sums. Lines of KID 25 count in both,
// whatever their date. With an opening of 100, a line of 50 before the period and one of -20
// inside it, the results are 150 and 130. The left join keeps opening lines that have no document;
// the condition drops other lines without one.
std::string CashDetailBalanceStatement(const CashReportFilter& filter) {
  const std::optional<BalanceBounds> bounds = BoundsOf(filter);
  if (!bounds) return {};
  // The openings belong to no store: they count whatever store is chosen, as the opening amount does.
  const std::string store =
      filter.store_id > 0 ? " and (sfkmx.KID='25' or sfkmx.MDID ='" + std::to_string(filter.store_id) + "')"
                          : std::string();
  const auto balance_to = [&](const char* before, const std::string& bound, const char* name) {
    return "SUM(CASE WHEN sfkmx.KID='25' or " + bounds->date + before + "'" + EscapeSqlText(bound) +
           "' THEN sfkmx.JE ELSE 0 END) as " + name;
  };
  return "select " + balance_to("<", bounds->first, "before_first") + "," +
         balance_to("<=", bounds->last, "after_last") +
         " from sfkmx left join wxsj on wxsj.ID =sfkmx.DJID where sfkmx.JE<>0 and (sfkmx.KID='25' or wxsj.ID "
         "is "
         "not null)" +
         AccountFilter(filter.account_id) + store;
}

// Empty days mean that Search read no balances, and then no text is shown instead of zeros.
std::string CashDetailBalanceText(const CashDetailBalances& balances) {
  if (balances.first_day.empty() || balances.last_day.empty()) return {};
  return balances.first_day + " 前余额：" + FormatFixed(balances.before, 2) + "    " + balances.last_day +
         " 末余额：" + FormatFixed(balances.after, 2);
}

// Takes neither period nor store: the opening belongs to the account alone.
std::string CashDetailOpeningStatement(long long account_id) {
  return "select sum(JE)as je from sfkmx where  sfkmx.KID='25'" + AccountFilter(account_id);
}

std::string CashDetailOpeningText(double opening) {
  return "期初金额 ：" + FormatFixed(opening, 2);
}

// Both bounds are inclusive. With a day given, the period's condition still applies and the day
// narrows it further. The store is then matched on the document, otherwise on the money line.
std::string CashDetailStatement(const CashReportFilter& filter) {
  const std::string from = SummaryReportDateText(filter.from);
  const std::string to = SummaryReportDateText(filter.to);
  const std::string column = CashReportDateColumn(filter.date_column);
  if (from.empty() || to.empty() || column.empty()) return {};
  std::string condition = " where wxsj." + column + ">= '" + EscapeSqlText(from) + "' and wxsj." + column +
                          "<= '" + EscapeSqlText(to) + "' and sfkmx.JE<>0";
  if (!filter.day.empty()) {
    // A day of the cash summary: its documents as the summary counts them, with their lines in the account.
    const std::string day = SummaryReportDateText(filter.day);
    if (day.size() != 10) return {};
    condition +=
        " and substr(wxsj.RQ,1,10) = '" + EscapeSqlText(day) + "'" + AccountFilter(filter.account_id);
    if (filter.store_id > 0) condition += " and wxsj.MDID='" + std::to_string(filter.store_id) + "'";
  } else {
    condition += AccountFilter(filter.account_id);
    if (filter.store_id > 0) condition += " and sfkmx.MDID ='" + std::to_string(filter.store_id) + "'";
  }
  // The inner joins leave out lines without a document, account or kind, while a line without a
  // customer stays. The aliases are the names CashDetailLines reads; SFRQ keeps the line's date
  // apart from the document's RQ. Ordering by line ID gives the pages a fixed sequence.
  return "SELECT wxsj.BH,wxsj.RQ,wxsj.BZ,sfkmx.RQ as SFRQ,sfkmx.JE,sfkmx.ZHID,wxsj.ID,wxsj.KID,kjkm.MC AS "
         "kmmc,khsj.MC AS khmc,klb.MC as kmc FROM ((((wxsj JOIN sfkmx ON wxsj.ID =sfkmx.DJID) JOIN kjkm ON "
         "sfkmx.ZHID=kjkm.ID) LEFT JOIN khsj ON sfkmx.DWID =khsj.ID) join klb on wxsj.KID = klb.ID)" +
         condition + " order by sfkmx.ID";
}

// Items count from 1. The total covers the rows passed in plus the opening: 100 with lines of 50
// and -20 gives 130.00. The last text of a line joins document ID and kind, as in "9001|1".
CashDetailPage CashDetailLines(const RowSet& rows, double opening) {
  CashDetailPage page;
  double sum = 0;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    sum += FiniteLeadingNumber(row.Get("JE"));
    page.lines.push_back({std::to_string(i), row.Get("kmc"), row.GetBH(), row.Get("RQ"), row.Get("SFRQ"),
                          row.Get("khmc"), row.Get("JE"), row.Get("kmmc"), row.Get("BZ"),
                          row.Get("ID") + "|" + row.Get("KID")});
  }
  page.total = FormatFixed(opening + sum, 2);
  return page;
}

void CashDetailController::Search(const CashReportFilter& filter) {
  DataService& data = session_.data_service();
  const Row opening = data.SelectRow(CashDetailOpeningStatement(filter.account_id));
  opening_ = data.GetLastError().empty() ? FiniteLeadingNumber(opening.Get("je")) : 0;
  // Cleared first, so a skipped or failed query leaves empty days and not the previous search's
  // balances.
  balances_ = {};
  if (const std::string sql = CashDetailBalanceStatement(filter); !sql.empty()) {
    const Row balances = data.SelectRow(sql);
    if (data.GetLastError().empty()) {
      // Has a value here because the statement is empty whenever BoundsOf finds no bounds; keep
      // the two in step.
      const std::optional<BalanceBounds> bounds = BoundsOf(filter);
      balances_.first_day = bounds->first;
      balances_.last_day = bounds->last.substr(0, 10);
      balances_.before = FiniteLeadingNumber(balances.Get("before_first"));
      balances_.after = FiniteLeadingNumber(balances.Get("after_last"));
    }
  }
  // At least one row per page, even if the setting is 0 or negative.
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(CashDetailStatement(filter));
}

// The page is set before the check, so the empty result also reports the requested page. An empty
// statement is no error; a failed query returns its message and no rows.
Pager CashDetailController::LoadPage(int page, std::string& error) {
  state_.SetPage(page);
  error.clear();
  if (state_.GetSql().empty()) {
    Pager empty;
    empty.SetCurrentPage(state_.GetPage());
    empty.SetPageSize(state_.GetPageSize());
    return empty;
  }
  DataService& data = session_.data_service();
  Pager found = data.QueryPage(state_);
  error = data.GetLastError();
  if (!error.empty()) found.SetRows(RowSet());
  return found;
}

}  // namespace vz
