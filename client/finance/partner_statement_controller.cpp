/*
 * Builds the statement's SQL and turns the rows it yields into lines with a running balance. The
 * rows, the opening balance and the carry all rest on the same derived table, joins and store
 * condition, so they count the same documents. Run comes first and keeps the filter, the opening
 * and the select; ShowPage then starts from the opening plus the moves of the rows on earlier
 * pages and adds up line by line.
 */
#include "client/finance/partner_statement_controller.h"

#include <algorithm>
#include <cmath>

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

// The partner's part of the books, per document and partner (see the header): each posting on 19, 101
// and 231 and each money line naming a partner, summed by the document they belong to. A partner's
// opening balance is the document "qc".
std::string PartnerMovements(const PartnerStatementFilter& filter) {
  const std::string partner = std::to_string(filter.partner_id);
  // Without a partner the condition falls away and the grouping by document and partner keeps the
  // partners apart.
  const std::string postings_partner = filter.partner_id > 0 ? " and djfygl.DWID='" + partner + "'" : "";
  const std::string money_partner = filter.partner_id > 0 ? " and sfkmx.DWID='" + partner + "'" : "";
  // For moved the first matching branch wins: 19 counts with its sign, then a KID 25 posting on
  // 'qc' counts as minus its absolute amount, and 101 is reversed, so 100 on 101 gives -100. Money
  // lines add 0 to moved and only fill je. The +0 makes the database treat the amount as a number.
  return "(SELECT x.djid, x.dwid, MIN(x.rq) AS rq, ROUND(SUM(x.moved),4) AS moved, ROUND(SUM(x.je),4) AS "
         "je, ROUND(SUM(x.yh),4) AS yh FROM (SELECT djfygl.DJID AS djid, djfygl.DWID AS dwid, djfygl.RQ AS "
         "rq, "
         "CASE WHEN djfygl.ZHID='19' THEN djfygl.JE+0 WHEN djfygl.KID='25' AND djfygl.DJID='qc' THEN "
         "-ABS(djfygl.JE+0) WHEN djfygl.ZHID='101' THEN -(djfygl.JE+0) ELSE 0 END AS moved, 0 AS je, CASE "
         "WHEN djfygl.ZHID='231' THEN djfygl.JE+0 ELSE 0 END AS yh FROM djfygl WHERE djfygl.ZHID IN "
         "('19','101','231')" +
         postings_partner +
         " UNION ALL SELECT CAST(sfkmx.DJID AS CHAR), CAST(sfkmx.DWID AS CHAR), sfkmx.RQ, 0, sfkmx.JE+0, 0 "
         "FROM sfkmx WHERE sfkmx.DWID>0" +
         money_partner + ") x GROUP BY x.djid, x.dwid) m";
}

// A row's date: its document's, or its posting's for a partner's opening balance.
constexpr std::string_view kRowDate = "IF(wxsj.ID IS NULL,m.rq,wxsj.RQ)";

std::string StatementTables(const PartnerStatementFilter& filter) {
  // The left join keeps opening balances, which have no document; the WHERE then drops other
  // movements without one. IFNULL matters for the same rows: a NULL KID would make NOT IN unknown
  // and lose them. The text ends inside the WHERE, so callers append their conditions with "and".
  return " FROM ((" + PartnerMovements(filter) +
         " JOIN khsj ON khsj.ID=m.dwid) LEFT JOIN wxsj ON m.djid<>'qc' AND wxsj.ID=m.djid) LEFT JOIN klb ON "
         "klb.ID=wxsj.KID WHERE (wxsj.ID IS NOT NULL OR m.djid='qc') AND IFNULL(wxsj.KID,'') NOT IN "
         "('38','39')";
}

std::string StoreCondition(const PartnerStatementFilter& filter) {
  if (filter.own_store_id <= 0) return {};
  // An opening balance has no document and so no store; it is let through for every store.
  return " and (m.djid='qc' or wxsj.MDID='" + std::to_string(filter.own_store_id) + "')";
}

// The rows of the period in date order; a day's rows in the order they were entered.
std::string StatementRows(const PartnerStatementFilter& filter) {
  // hjje adds payment and discount back to the move: moved 700, je 200 and yh 100 give 1000. The
  // sort goes down to the partner because rows and carry are cut by separate LIMITs, which must
  // meet the same sequence.
  return "SELECT IF(m.djid='qc','',m.djid) AS id, khsj.BH AS khsjbh, khsj.MC AS khsjmc, " +
         std::string(kRowDate) +
         " AS wxsjrq, IF(wxsj.ID IS NULL,'期初',klb.MC) AS klbmc, IFNULL(wxsj.BH,'') AS BH, "
         "IFNULL(wxsj.BZ,'') "
         "AS BZ, ROUND(m.moved+m.je+m.yh,4) AS hjje, m.je, m.yh AS YHJE, m.moved" +
         StatementTables(filter) + " and " + std::string(kRowDate) + ">='" + EscapeSqlText(filter.start) +
         "' and " + std::string(kRowDate) + "<='" + EscapeSqlText(filter.end) + "'" + StoreCondition(filter) +
         " ORDER BY wxsjrq, m.djid='qc' DESC, wxsj.ID, khsj.ID";
}

// A money figure of a row: empty when it is none.
std::string Shown(const Row& row, const char* column) {
  const double value = FiniteLeadingNumber(row.Get(column));
  // Less than half of the fourth decimal counts as none: 0.00004 gives an empty cell, 0.00006
  // rounds to 0.0001.
  return std::fabs(value) < 0.00005 ? std::string() : FormatNumber(RoundHalfAway(value, 4));
}

}  // namespace

std::string PartnerStatementQuery(const PartnerStatementFilter& filter) {
  return StatementRows(filter);
}

std::string PartnerOpeningBalanceQuery(const PartnerStatementFilter& filter) {
  // The strict "<" meets the ">=" of the rows, so the first day is counted once. A sum over no
  // rows is NULL, hence the IFNULL.
  return "SELECT IFNULL(SUM(m.moved),0) AS ye" + StatementTables(filter) + " and " + std::string(kRowDate) +
         "<'" + EscapeSqlText(filter.start) + "'" + StoreCondition(filter);
}

std::string PartnerStatementCarryQuery(const PartnerStatementFilter& filter, long long rows_before) {
  // The LIMIT has to stand inside the derived table; outside it would apply to the single summed
  // row and cut nothing.
  return "SELECT IFNULL(SUM(p.moved),0) AS moved FROM (" + StatementRows(filter) + " LIMIT 0," +
         std::to_string(std::max(0LL, rows_before)) + ") p";
}

std::string PartnerStatementBasisText(double opening) {
  return "按单据日期，此前余额：" + FormatFixed(opening, 2);
}

std::vector<PartnerStatementLine> PartnerStatementLines(const RowSet& rows,
                                                        PartnerStatementBalance& balance) {
  std::vector<PartnerStatementLine> lines;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // Added before the line is built, so a line shows the balance after itself: from 500, moves of
    // 100 and -30 show 600.00 and 570.00.
    balance.value += FiniteLeadingNumber(row.Get("moved"));
    lines.push_back({row.Get("khsjbh"), row.Get("khsjmc"), row.Get("wxsjrq"), row.Get("klbmc"), row.GetBH(),
                     Shown(row, "hjje"), Shown(row, "je"), Shown(row, "YHJE"), FormatFixed(balance.value, 2),
                     row.Get("BZ"), row.Get("id")});
  }
  return lines;
}

void PartnerStatementController::Run(const PartnerStatementFilter& filter) {
  filter_ = filter;
  DataService& data = session_.data_service();
  // A failed opening balance starts the statement from 0, without a message.
  const Row opening = data.SelectRow(PartnerOpeningBalanceQuery(filter));
  opening_ = data.GetLastError().empty() ? FiniteLeadingNumber(opening.Get("ye")) : 0;
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(PartnerStatementQuery(filter));
}

PartnerStatementBalance PartnerStatementController::BalanceBefore(int page) {
  PartnerStatementBalance balance{opening_};
  if (page <= 1) return balance;
  DataService& data = session_.data_service();
  // Page 3 at 20 rows a page carries the moves of the first 40 rows.
  const long long rows_before = static_cast<long long>(page - 1) * state_.GetPageSize();
  const Row carried = data.SelectRow(PartnerStatementCarryQuery(filter_, rows_before));
  if (!data.GetLastError().empty()) return balance;
  balance.value += FiniteLeadingNumber(carried.Get("moved"));
  return balance;
}

PartnerStatementPage PartnerStatementController::ShowPage(int page) {
  PartnerStatementPage shown;
  if (state_.GetSql().empty()) return shown;
  state_.SetPage(page);
  // Takes the page from state_, as ComputeOffset does, so that balance and rows belong to the same
  // page.
  PartnerStatementBalance balance = BalanceBefore(state_.GetPage());
  shown.pager.SetCurrentPage(state_.GetPage());
  shown.pager.SetPageSize(state_.GetPageSize());
  // Paged here: the shared page query's count cannot see through the statement's derived table.
  DataService& data = session_.data_service();
  const std::string sql = state_.GetSql();
  const RowSet rows = data.SelectRows(sql + " LIMIT " + std::to_string(state_.ComputeOffset()) + "," +
                                      std::to_string(state_.GetPageSize()));
  if (!data.GetLastError().empty()) return shown;
  const Row count = data.SelectRow("SELECT COUNT(*) AS n FROM (" + sql + ") c");
  if (!data.GetLastError().empty()) return shown;
  shown.pager.SetRows(rows);
  shown.pager.SetTotal(LeadingInteger(count.Get("n")));
  // Set last, so a failure of the row query or the count returns a page without lines.
  shown.lines = PartnerStatementLines(rows, balance);
  return shown;
}

}  // namespace vz
