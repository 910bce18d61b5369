/*
 * Turns one figure of the business summary into a paged list of the documents or goods lines
 * behind it. Open looks up the names, builds the caption and stores the statement in the page
 * state; LoadPage then runs that statement for one page, so Open has to come first.
 * AccountDetailLines splits the returned rows into increases and decreases with a net total, which
 * AccountDetailFooter adds to the paging links. Each line carries a key of document and kind that
 * AccountDetailDocumentOf later takes apart to open the document.
 */
#include "client/finance/account_detail_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_service.h"
#include "client/finance/summary_report_scope.h"
#include "client/shell/desk_session.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

// The subjects the summary drills into: document heads or lines, dated by the summary's date column
// (true) or by RQ, and the kinds (a list of quoted kinds).
struct AccountDetailSubject {
  std::string_view code;
  bool lines;
  bool summary_date;
  // Put unchanged between the parentheses of an SQL "in (...)", so the quotes belong to the value.
  std::string_view kind;
};
// Codes are matched exactly, and a code without a row here yields no statement. The 6401 rows list
// goods lines for the cost of what the matching 6001 rows list as document heads.
constexpr AccountDetailSubject kAccountDetailSubjects[] = {
    {"6001001", false, true, "'1'"}, {"6001002", false, false, kSalesKinds},
    {"6401001", true, true, "'1'"},  {"6401002", true, false, kSalesKinds},
    {"6051", false, false, "'7'"},   {"6402", false, false, "'21'"},
};

// Ends in "wxsj." because the date column's name is appended directly after it. The total HJJE is
// named wxsjhjje, the same alias the lines' select gives its cost, so AccountDetailLines reads
// both results alike.
constexpr std::string_view kHeadsSelect =
    " select wxsj.ID as wxsjid,wxsj.rq as wxsjrq,wxsj.bh as wxsjbh,klb.MC as klbmc,kjkm.bh as kjkmbh,ygsj.mc "
    "as "
    "ygsjmc,kjkm.MC as kjkmmc,wxsj.HJJE as wxsjhjje,wxsj.BZ as wxsjbz,wxsj.KID AS wxsjkid from (((wxsj join "
    "klb "
    "on wxsj.kid = klb.id) left join kjkm on wxsj.zhid = kjkm.id) left join ygsj on wxsj.ygid = ygsj.id) "
    "where "
    "wxsj.";
// The lines' select, each line's cost between its two parts.
constexpr std::string_view kLinesSelectHead =
    " select wxsj.ID as wxsjid,wxsj.rq as wxsjrq,wxsj.bh as wxsjbh,klb.MC as klbmc,kjkm.bh as kjkmbh,ygsj.mc "
    "as "
    "ygsjmc,kjkm.MC as kjkmmc,";
constexpr std::string_view kLinesSelectTail =
    " as wxsjhjje,wxsj.BZ as wxsjbz,wxsj.KID AS wxsjkid from "
    "((((wxsj "
    "join wxmx on wxsj.id=wxmx.DJID ) JOIN klb on wxsj.kid = klb.id) left join kjkm on wxsj.zhid = kjkm.id) "
    "left "
    "join ygsj on wxsj.ygid = ygsj.id) where wxsj.";
constexpr std::string_view kWorkOrderKind = "1";

// A positive number written in full: digits with at most one decimal point.
bool IsPositiveNumber(std::string_view text) {
  if (text.empty()) return false;
  int points = 0;
  for (char c : text) {
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // The digits check lets "." and "0" through; the value test turns them away.
  return points <= 1 && LeadingNumber(text) > kNumberTolerance;
}

}  // namespace

std::string PartsCostSql(std::string_view kind) {
  if (kind != kWorkOrderKind) return "wxmx.CBDJ*wxmx.SL";
  // What the pieces a work order fitted cost, by the part line's rule, as stock leaving (an outgoing
  // order's lines always showed so): every piece alike, however its step stored its quantity's sign.
  return "-" + PartLineCostSql("wxmx");
}

std::string AccountDetailStatement(const AccountDetailRequest& request, std::string_view date_column) {
  const std::string from = SummaryReportDateText(request.from);
  const std::string to = SummaryReportDateText(request.to);
  // An empty statement is the signal for LoadPage to show an empty page without querying.
  if (from.empty() || to.empty()) return {};
  for (const AccountDetailSubject& subject : kAccountDetailSubjects) {
    if (subject.code != request.subject) continue;
    const std::string column = subject.summary_date ? std::string(date_column) : "RQ";
    // Sales and sales returns share one cost expression, so any kind but the work order is passed
    // as "3".
    std::string sql = subject.lines
                          ? std::string(kLinesSelectHead) + PartsCostSql(subject.kind == "'1'" ? "1" : "3") +
                                std::string(kLinesSelectTail)
                          : std::string(kHeadsSelect);
    // The column goes in as an identifier, not as a quoted value, so date_column must be a plain
    // column of wxsj. Both ends of the period are included.
    sql += column + ">='" + EscapeSqlText(from) + "' and wxsj." + column + "<='" + EscapeSqlText(to) + "'";
    if (request.store_id > 0) sql += " and wxsj.MDID='" + std::to_string(request.store_id) + "'";
    sql += " and wxsj.KID in (" + std::string(subject.kind) + ")" + std::string(kInBooksCondition);
    // A total order, so that pages neither repeat nor skip rows.
    sql += subject.lines ? " order by wxmx.ID" : " order by wxsj.ID";
    return sql;
  }
  return {};
}

std::string AccountDetailCaption(const AccountDetailRequest& request, std::string_view subject_name,
                                 const std::optional<std::string>& store_name) {
  // The end is cut to its first ten characters, so "2026-11-30 23:59:59" shows as "2026-11-30";
  // the start is shown as handed over.
  std::string caption = "\r\n   查询科目：" + request.subject + "  " + std::string(subject_name) +
                        "     日期：" + request.from + "  至 " + request.to.substr(0, 10);
  if (store_name) caption += "\r\n\r\n   当前门店：" + *store_name;
  return caption + "\r\n\r\n   " + std::string(kBusinessSummaryCountsText);
}

// Numbers start at 1 again on every page, and the total covers only the rows passed in. Amounts of
// 120 and -45.5 give an increase of "120.00", a decrease of "45.50" and a total of 74.5.
AccountDetailPage AccountDetailLines(const RowSet& rows, std::string_view subject,
                                     std::string_view subject_name) {
  AccountDetailPage page;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const double amount = FiniteLeadingNumber(row.Get("wxsjhjje"));
    AccountDetailLine line{std::to_string(i),
                           row.Get("wxsjrq"),
                           row.Get("wxsjbh"),
                           row.Get("klbmc"),
                           std::string(subject),
                           std::string(subject_name),
                           row.Get("ygsjmc"),
                           "",
                           "",
                           row.Get("wxsjbz"),
                           row.Get("wxsjid") + "|" + row.Get("wxsjkid")};
    // The sign moves into the choice of column, and the text is always unsigned. An amount within
    // the tolerance of zero counts as an increase, so a zero row still shows "0.00".
    if (amount < -kNumberTolerance) {
      line.decrease = FormatFixed(std::fabs(amount), 2);
      page.total -= std::fabs(amount);
    } else {
      line.increase = FormatFixed(std::fabs(amount), 2);
      page.total += std::fabs(amount);
    }
    page.lines.push_back(std::move(line));
  }
  return page;
}

std::string AccountDetailFooter(std::string_view pager_html, double total) {
  std::string footer(pager_html);
  const std::string end = "</tr></table>";
  // The total goes in as two more cells of the pager's row, before the first closing
  // "</tr></table>". Pager text without that exact ending comes back unchanged, with no total.
  if (const std::size_t at = footer.find(end); at != std::string::npos)
    footer.replace(
        at, end.size(),
        "<td>" + std::string(30, ' ') + "</td><td>   合计：" + FormatFixed(total, 2) + "</td></tr></table>");
  return footer;
}

AccountDetailDocument AccountDetailDocumentOf(std::string_view key) {
  const std::size_t bar = key.find('|');
  // Exactly one bar is required: "12" and "12|3|4" both get the missing-ID message, while "12|x"
  // passes here and fails the number check below.
  if (bar == std::string_view::npos || key.find('|', bar + 1) != std::string_view::npos)
    return {"", "", kAccountDetailIdMissingText};
  const std::string id = Trim(key.substr(0, bar));
  const std::string kind = Trim(key.substr(bar + 1));
  if (!IsPositiveNumber(id) || !IsPositiveNumber(kind)) return {"", "", kAccountDetailIdNotNumberText};
  // The key holds the document first, the result the kind first: "12|3" gives kind "3" and
  // document "12".
  return {std::to_string(LeadingInteger(kind)), std::to_string(LeadingInteger(id)), {}};
}

void AccountDetailController::Open(const AccountDetailRequest& request, std::string_view date_column) {
  request_ = request;
  DataService& data = session_.data_service();
  std::string condition = "BH ='" + EscapeSqlText(request.subject) + "'";
  subject_name_ = data.LookupValue("kjkm", "MC", condition);
  std::optional<std::string> store_name;
  // The name stays unset for all stores, which is what keeps the store line out of the caption.
  if (request.store_id > 0) {
    condition = "ID ='" + std::to_string(request.store_id) + "'";
    store_name = data.LookupValue("mdxx", "MC", condition);
  }
  caption_ = AccountDetailCaption(request, subject_name_, store_name);
  // A configured size of zero or less becomes one row per page.
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(AccountDetailStatement(request, date_column));
}

Pager AccountDetailController::LoadPage(int page) {
  state_.SetPage(page);
  // No statement means an unknown subject or a period without valid dates. The pager still carries
  // the state's page and size, so the footer can be built from it.
  if (state_.GetSql().empty()) {
    Pager empty;
    empty.SetCurrentPage(state_.GetPage());
    empty.SetPageSize(state_.GetPageSize());
    return empty;
  }
  Pager found = session_.data_service().QueryPage(state_);
  // After a failed query no rows are passed on, so none can be shown or added to the total.
  if (!session_.data_service().GetLastError().empty()) found.SetRows(RowSet());
  return found;
}

}  // namespace vz
