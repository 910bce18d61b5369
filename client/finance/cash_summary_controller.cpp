/*
 * Turns a filter into one SQL select with a row per day, runs it a page at a time and shapes the
 * rows into lines with a totals line. Search builds the statement and keeps it in state_, and
 * LoadPage wraps that text once in a limit and once in a count. An empty statement stands for "no
 * valid search" throughout and gives an empty page without a query. CashSummaryLines works only on
 * the rows it is given, so its totals are those of one page.
 */
#include "client/finance/cash_summary_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

std::string CashSummaryPlain(double value) {
  return FormatNumber(value);
}

}  // namespace

std::string CashSummaryStatement(const CashReportFilter& filter) {
  const std::string from = SummaryReportDateText(filter.from);
  const std::string to = SummaryReportDateText(filter.to);
  const std::string column = CashReportDateColumn(filter.date_column);
  if (from.empty() || to.empty() || column.empty()) return {};
  std::string condition = " where wxsj." + column + ">='" + EscapeSqlText(from) + "' and wxsj." + column +
                          "<='" + EscapeSqlText(to) + "'";
  if (filter.store_id > 0) condition += " and wxsj.MDID='" + std::to_string(filter.store_id) + "'";
  // One account's money is its own money lines: a transfer's line paid out of the account is counted for
  // it, the line another account received for that one. A document with no money line at all is counted
  // for the account its head names.
  std::string lines_joined = " left join sfkmx on wxsj.ID =sfkmx.DJID";
  if (filter.account_id > 0) {
    const std::string account = "'" + std::to_string(filter.account_id) + "'";
    // The account is tested in the join and not in the where clause, so a document without a
    // matching line survives with nulls for the next condition to judge. For a transfer of 500
    // from account 3 to account 4, a search for 3 joins only the -500 line.
    lines_joined += " and sfkmx.ZHID =" + account;
    // A document whose lines all belong to other accounts fails both halves: it has no joined
    // line, yet a line exists. Without the "not exists" it would count for the account on its head
    // as if nothing had been paid.
    condition += " and (sfkmx.ID is not null or (wxsj.ZHID =" + account +
                 " and not exists (select 1 from sfkmx any_line where any_line.DJID=wxsj.ID)))";
  }
  // Each document with its money lines summed, so that a document with several lines counts once.
  const std::string documents =
      "select wxsj.ID,wxsj.RQ," + std::string(kCashSummaryDocumentAmount) +
      " AS amount,SUM(CASE WHEN sfkmx.JE>0 THEN sfkmx.JE ELSE 0 END) AS imoney,"
      "SUM(CASE WHEN sfkmx.JE<0 THEN sfkmx.JE ELSE 0 END) AS omoney,MAX(CASE WHEN sfkmx.JE<=0 or sfkmx.JE is "
      "null THEN 1 ELSE 0 END) AS unpaid from wxsj" +
      lines_joined + condition + " group by wxsj.ID";
  // Days come from the first ten characters of RQ, and the highest document ID stands for the day.
  // A negative amount enters ototal only with unpaid 1: -200 with one line of -80 gives ototal
  // -200 and omoney -80. The order by day keeps the pages, cut by limit, in a fixed sequence.
  return "select substr(d.RQ,1,10) AS RQ,MAX(d.ID) AS ID,SUM(CASE WHEN d.amount>0 THEN d.amount ELSE 0 END) "
         "AS itotal,SUM(d.imoney) AS imoney,SUM(CASE WHEN d.amount<0 and d.unpaid=1 THEN d.amount ELSE 0 "
         "END) "
         "AS ototal,SUM(d.omoney) AS omoney from (" +
         documents + ") AS d group by substr(d.RQ,1,10) order by substr(d.RQ,1,10)";
}

CashSummaryPage CashSummaryLines(const RowSet& rows) {
  CashSummaryPage page;
  double sums[6] = {};
  // Items count from 1, so the last index is the count itself.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const double values[4] = {FiniteLeadingNumber(row.Get("itotal")), FiniteLeadingNumber(row.Get("imoney")),
                              FiniteLeadingNumber(row.Get("ototal")), FiniteLeadingNumber(row.Get("omoney"))};
    // What is still open is the amount due less the money moved: 1000 due and 600 received leaves
    // 400. Payments are negative on both sides, so -500 due and -200 paid leaves -300.
    const double receipts_open = values[0] - values[1];
    const double payments_open = values[2] - values[3];
    page.lines.push_back({row.Get("RQ"), row.Get("itotal"), row.Get("imoney"),
                          CashSummaryPlain(receipts_open), row.Get("ototal"), row.Get("omoney"),
                          CashSummaryPlain(payments_open), row.Get("ID")});
    // The order must match the fields of CashSummaryLine between day and id, because the totals
    // are filled by position. The sums stay unrounded until FormatFixed.
    const double added[6] = {values[0], values[1], receipts_open, values[2], values[3], payments_open};
    for (int k = 0; k < 6; ++k) sums[k] += added[k];
  }
  page.totals = {"",
                 FormatFixed(sums[0], 2),
                 FormatFixed(sums[1], 2),
                 FormatFixed(sums[2], 2),
                 FormatFixed(sums[3], 2),
                 FormatFixed(sums[4], 2),
                 FormatFixed(sums[5], 2),
                 ""};
  return page;
}

void CashSummaryController::Search(const CashReportFilter& filter) {
  filter_ = filter;
  // At least one row per page, so a list size of 0 or less cannot produce a limit without rows.
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(CashSummaryStatement(filter));
}

Pager CashSummaryController::LoadPage(int page) {
  state_.SetPage(page);
  Pager pager;
  // Taken from state_ and not from the argument, so the pager shows the page number the query
  // really uses.
  pager.SetCurrentPage(state_.GetPage());
  pager.SetPageSize(state_.GetPageSize());
  const std::string sql = state_.GetSql();
  if (sql.empty()) return pager;
  // Paged here rather than by the shared page query, whose count cannot see through a derived table.
  DataService& data = session_.data_service();
  // The limit names the offset first and then the row count: offset 40 with size 20 reads rows 41
  // to 60.
  const RowSet rows = data.SelectRows(sql + " limit " + std::to_string(state_.ComputeOffset()) + "," +
                                      std::to_string(state_.GetPageSize()));
  if (!data.GetLastError().empty()) return pager;
  const Row count = data.SelectRow("select count(*) as n from (" + sql + ") as c");
  if (!data.GetLastError().empty()) return pager;
  // Rows and total are set only after both queries succeed, so the pager does not hold one without
  // the other.
  pager.SetRows(rows);
  pager.SetTotal(LeadingInteger(count.Get("n")));
  return pager;
}

}  // namespace vz
