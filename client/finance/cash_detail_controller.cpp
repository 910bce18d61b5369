#include "client/finance/cash_detail_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

std::string AccountFilter(long long account_id) {
  return account_id > 0 ? " and sfkmx.ZHID ='" + std::to_string(account_id) + "'" : std::string();
}

}  // namespace

std::string CashDetailOpeningStatement(long long account_id) {
  return "select sum(JE)as je from sfkmx where  sfkmx.KID='25'" + AccountFilter(account_id);
}

std::string CashDetailOpeningText(double opening) {
  return "期初金额 ：" + FormatFixed(opening, 2);
}

std::string CashDetailStatement(const CashReportFilter& filter) {
  const std::string from = SummaryReportDateText(filter.from);
  const std::string to = SummaryReportDateText(filter.to);
  const std::string column = CashReportDateColumn(filter.date_column);
  if (from.empty() || to.empty() || column.empty()) return {};
  std::string condition = " where wxsj." + column + ">= '" + EscapeSqlText(from) + "' and wxsj." + column +
                          "<= '" + EscapeSqlText(to) + "' and sfkmx.JE<>0";
  if (!filter.day.empty()) {
    // A day of the cash summary: its documents as the summary counts them, each with all its lines.
    const std::string day = SummaryReportDateText(filter.day);
    if (day.size() != 10) return {};
    condition += " and substr(wxsj.RQ,1,10) = '" + EscapeSqlText(day) + "'";
    if (filter.account_id > 0) condition += " and wxsj.ZHID ='" + std::to_string(filter.account_id) + "'";
    if (filter.store_id > 0) condition += " and wxsj.MDID='" + std::to_string(filter.store_id) + "'";
  } else {
    condition += AccountFilter(filter.account_id);
    if (filter.store_id > 0) condition += " and sfkmx.MDID ='" + std::to_string(filter.store_id) + "'";
  }
  return "SELECT wxsj.BH,wxsj.RQ,wxsj.BZ,sfkmx.RQ as SFRQ,sfkmx.JE,sfkmx.ZHID,wxsj.ID,wxsj.KID,kjkm.MC AS "
         "kmmc,khsj.MC AS khmc,klb.MC as kmc FROM ((((wxsj JOIN sfkmx ON wxsj.ID =sfkmx.DJID) JOIN kjkm ON "
         "sfkmx.ZHID=kjkm.ID) LEFT JOIN khsj ON sfkmx.DWID =khsj.ID) join klb on wxsj.KID = klb.ID)" +
         condition + " order by sfkmx.ID";
}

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
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(CashDetailStatement(filter));
}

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
