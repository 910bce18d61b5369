#include "client/finance/partner_statement_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr std::string_view kStatementTables =
    " FROM (((wxsj LEFT JOIN sfkmx ON wxsj.id =sfkmx.djid) JOIN klb ON wxsj.kid =klb.id) JOIN khsj ON "
    "khsj.id=wxsj.dwid) WHERE  ";
// The payment lines of a document in a fixed order, so that a page boundary inside a document falls
// at the same line for the page and for the balance carried to the next page.
constexpr std::string_view kStatementOrder = " ORDER BY wxsj.id,wxsj.hjje,sfkmx.id";

std::string StoreCondition(const PartnerStatementFilter& filter) {
  if (filter.own_store_id <= 0) return {};
  return " and wxsj.MDID='" + std::to_string(filter.own_store_id) + "'";
}

// Audited documents, without the receivable and payable vouchers, of the partner (as the document's
// partner or its settlement partner) and the store.
std::string DocumentsCondition(const PartnerStatementFilter& filter) {
  std::string condition = " and wxsj.SH ='3' and wxsj.kid<>'4' and wxsj.kid <>'5'";
  if (filter.partner_id > 0) {
    const std::string partner = std::to_string(filter.partner_id);
    condition += " and (wxsj.dwid='" + partner + "' OR wxsj.jsdwid='" + partner + "')";
  }
  return condition + StoreCondition(filter);
}

// Those documents of the period.
std::string StatementCondition(const PartnerStatementFilter& filter) {
  return " wxsj.RQ>='" + EscapeSqlText(filter.start) + "' and wxsj.RQ<='" + EscapeSqlText(filter.end) + "'" +
         DocumentsCondition(filter);
}

}  // namespace

std::string PartnerStatementQuery(const PartnerStatementFilter& filter) {
  return "SELECT wxsj.hjje,wxsj.BCJS,wxsj.YHJE,wxsj.id,khsj.id AS khsjid, khsj.BH AS khsjbh,khsj.mc AS "
         "khsjmc,wxsj.RQ AS wxsjrq,wxsj.BH,klb.id AS klbid,klb.mc AS klbmc,'wxsj.hjje','wxsj.yhjs', "
         "sfkmx.je,wxsj.HJJE,wxsj.BZ" +
         std::string(kStatementTables) + StatementCondition(filter) + std::string(kStatementOrder);
}

std::string PartnerOpeningBalanceQuery(const PartnerStatementFilter& filter) {
  // The documents the statement would list before its first day, paid or not, each counted once with its
  // discount as their rows count it: a row's balance is the same whichever day the statement starts on.
  return "SELECT IFNULL(SUM(d.hjje),0)-IFNULL(SUM(d.yhje),0)-IFNULL(SUM(d.je),0) as ye FROM (SELECT wxsj.id, "
         "IFNULL(MAX(wxsj.hjje),0) AS hjje, MAX(wxsj.yhje) AS yhje, SUM(sfkmx.je) AS je" +
         std::string(kStatementTables) + " wxsj.RQ < '" + EscapeSqlText(filter.start) + "'" +
         DocumentsCondition(filter) + " GROUP BY wxsj.id) d";
}

std::string PartnerStatementCarryQuery(const PartnerStatementFilter& filter, long long rows_before) {
  return "SELECT IFNULL(SUM(d.hjje),0)-IFNULL(SUM(d.yhje),0)-IFNULL(SUM(d.je),0) AS moved, MAX(d.id) AS "
         "last_id FROM (SELECT p.id, MAX(p.hjje) AS hjje, MAX(p.yhje) AS yhje, SUM(p.je) AS je FROM (SELECT "
         "wxsj.id, wxsj.hjje, wxsj.YHJE AS yhje, sfkmx.je" +
         std::string(kStatementTables) + StatementCondition(filter) + std::string(kStatementOrder) +
         " LIMIT 0," + std::to_string(std::max(0LL, rows_before)) + ") p GROUP BY p.id) d";
}

std::vector<PartnerStatementLine> PartnerStatementLines(const RowSet& rows, PartnerStatementBalance& balance) {
  std::vector<PartnerStatementLine> lines;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const std::string document = row.Get("id");
    const double amount = FiniteLeadingNumber(row.Get("hjje"));
    // The amount and the discount once per document; each payment line on its own row.
    if (document != balance.document_id) {
      balance.value += amount - FiniteLeadingNumber(row.Get("YHJE"));
      balance.document_id = document;
    }
    balance.value -= FiniteLeadingNumber(row.Get("je"));
    lines.push_back({row.Get("khsjbh"), row.Get("khsjmc"), row.Get("wxsjrq"), row.Get("klbmc"), row.GetBH(),
                     FormatNumber(amount), row.Get("je"), row.Get("YHJE"), FormatFixed(balance.value, 2),
                     row.Get("BZ"), document});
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
  PartnerStatementBalance balance{opening_, ""};
  if (page <= 1) return balance;
  DataService& data = session_.data_service();
  const long long rows_before = static_cast<long long>(page - 1) * state_.GetPageSize();
  const Row carried = data.SelectRow(PartnerStatementCarryQuery(filter_, rows_before));
  if (!data.GetLastError().empty()) return balance;
  balance.value += FiniteLeadingNumber(carried.Get("moved"));
  balance.document_id = carried.Get("last_id");
  return balance;
}

PartnerStatementPage PartnerStatementController::ShowPage(int page) {
  PartnerStatementPage shown;
  if (state_.GetSql().empty()) return shown;
  state_.SetPage(page);
  PartnerStatementBalance balance = BalanceBefore(state_.GetPage());
  shown.pager = session_.data_service().QueryPage(state_);
  if (!session_.data_service().GetLastError().empty()) return shown;
  shown.lines = PartnerStatementLines(shown.pager.GetRows(), balance);
  return shown;
}

}  // namespace vz
