/*
 * Turns the search conditions into one select, loads its pages and shapes each row and the footer
 * for the grid. Search looks up the partner's document kinds where needed, builds the condition
 * and the SQL, and leaves the SQL in the caller's PageState; LoadPage then runs whatever that
 * state holds, so Search has to come first. Errors travel as text, with an empty string for
 * success. The free functions touch neither database nor widgets, and un-audit and delete are
 * passed on to the document functions.
 */
#include "client/stock/document_query_controller.h"

#include <cstdio>

#include "client/data/data_service.h"
#include "client/data/page_state.h"
#include "client/documents/document_service.h"
#include "client/documents/unaudit_delete.h"
#include "common/pager.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Quoted(long long number) {
  return "'" + std::to_string(number) + "'";
}

std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// " and (wxsj.KID = '2' or wxsj.KID = '14')", or "" without kinds.
std::string KindList(const std::vector<long long>& kinds) {
  std::string list;
  for (long long kind : kinds) {
    list += (list.empty() ? "wxsj.KID = " : " or wxsj.KID = ") + Quoted(kind);
  }
  return list.empty() ? list : " and (" + list + ")";
}

}  // namespace

// The date range is always present and is put in front at the end, so each optional part can start
// with " and ". Kind 2 with store 5 gives the two dates followed by " and wxsj.KID = '2' and
// wxsj.MDID = '5'". Ids of 0 or below add nothing, which is how "every kind" (0) and "every store"
// (-1) work.
std::string DocumentQueryCondition(const DocumentQuerySearch& search, const std::vector<long long>& partner_kinds) {
  std::string condition;
  if (search.kind_id > 0) condition += " and wxsj.KID = " + Quoted(search.kind_id);
  if (search.partner_id > 0) condition += " and wxsj.DWID = " + Quoted(search.partner_id) + KindList(partner_kinds);
  // An operator kept to his store sees only its documents, whatever the store box shows.
  const long long store = search.own_store_only > 0 ? search.own_store_only : search.store_id;
  if (store > 0) condition += " and wxsj.MDID = " + Quoted(store);
  if (search.expanded) {
    // The remark column may hold NULL (a head written without one), which no LIKE matches: read as "".
    condition += " and ifnull(wxsj.BZ,'') like '%" + EscapeSqlLike(search.remark) + "%' and wxsj.BH like '%" +
                 EscapeSqlLike(search.number) + "%'";
    if (search.salesperson_id > 0) condition += " and wxsj.YGID = " + Quoted(search.salesperson_id);
    if (search.audit_item == 1) condition += " and wxsj.SH = '3'";
    if (search.audit_item == 2) condition += " and wxsj.SH <> '3'";
  }
  // RQ is compared as text, so the end day gets " 23:59" to take in documents stamped during that
  // day.
  return "wxsj.RQ>='" + EscapeSqlText(search.start) + "' and wxsj.RQ<='" + EscapeSqlText(search.end) + " 23:59'" +
         condition;
}

// The inner join drops a document whose kind is not in klb, while the left joins keep one without
// a matching employee or partner and leave that name NULL. The order by ID keeps the pages in a
// fixed sequence.
std::string DocumentQuerySql(std::string_view condition) {
  return "select wxsj.ID,wxsj.SH,wxsj.BH,wxsj.KHXM,khsj.MC as khmc,wxsj.RQ,wxsj.HJJE AS "
         "HJJE,wxsj.BCJS+IFNULL(wxsj.YHJS,0) as BCJS,wxsj.ZDYG,wxsj.KID,ygsj.MC AS ygmc,klb.MC AS kmc,wxsj.BZ "
         "from (((wxsj join klb on wxsj.KID=klb.ID) left join ygsj on wxsj.YGID=ygsj.ID) left join khsj on "
         "wxsj.DWID=khsj.ID) where " +
         std::string(condition) + " order by wxsj.ID";
}

std::optional<DocumentKey> ParseDocumentKey(std::string_view key) {
  // "15|2" gives id 15 and kind 2; "15" and "15|2|3" give none, and so does the empty key of a
  // grid without a current row.
  const std::size_t bar = key.find('|');
  if (bar == std::string_view::npos || key.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
  return DocumentKey{LeadingInteger(key.substr(0, bar)), LeadingInteger(key.substr(bar + 1))};
}

std::vector<std::string> DocumentQueryCells(const Row& head) {
  // The name written on the document itself goes before the one joined from the partner table.
  const std::string partner = head.Get("KHXM").empty() ? head.Get("khmc") : head.Get("KHXM");
  return {head.Get("SH") == "3" ? "审" : "",
          head.Get("kmc"),
          head.Get("BH"),
          partner,
          head.Get("RQ"),
          head.Get("ygmc"),
          head.Get("HJJE"),
          head.Get("BCJS"),
          head.Get("ZDYG"),
          head.Get("BZ"),
          head.Get("ID") + "|" + head.Get("KID")};
}

std::string DocumentQueryFooter(std::string pager_html, double amount_total, double settled_total) {
  const std::string end = "</tr></table>";
  const std::string totals = "<td>" + std::string(30, ' ') + "</td><td>   合计：";
  std::size_t at = pager_html.rfind(end);
  // Without the closing tags there is no place for the totals, and the footer goes back unchanged.
  if (at == std::string::npos) return pager_html;
  // Totals the footer shows already are replaced.
  if (const std::size_t shown = pager_html.rfind(totals, at); shown != std::string::npos) {
    // Cuts from the old totals up to the closing tags and moves the insertion point there, so
    // repeated calls do not pile up totals.
    pager_html.erase(shown, at - shown);
    at = shown;
  }
  return pager_html.replace(at, end.size(),
                            totals + TwoDecimals(amount_total) + "</td><td>  结算合计：" +
                                TwoDecimals(settled_total) + "</td></tr></table>");
}

std::string DocumentQueryController::Search(const DocumentQuerySearch& search, PageState& page) {
  std::vector<long long> kinds;
  // The partner id alone does not tell which picker it came from, so the kinds whose SHWL names
  // that marker narrow the condition. A failed lookup returns before the page state is touched.
  if (search.partner_id > 0) {
    const RowSet found = data_.SelectRows("select * from klb where SHWL like '%{往来单位:" +
                                          std::to_string(search.partner_marker) + "%'");
    if (std::string error = data_.GetLastError(); !error.empty()) return error;
    for (int i = 1; i <= found.GetCount(); ++i) kinds.push_back(found.GetItem(i).GetID());
  }
  page.SetSql(DocumentQuerySql(DocumentQueryCondition(search, kinds)));
  return {};
}

std::string DocumentQueryController::LoadPage(PageState& page, Pager& pager) {
  pager = data_.QueryPage(page);
  if (std::string error = data_.GetLastError(); !error.empty()) return error;
  // The count runs last, so its success hides a page that failed: an empty page although the count
  // found rows for it is asked once more to learn why.
  const int offset = page.ComputeOffset();
  // A page that starts at or past the total is rightly empty and is not asked again.
  if (pager.GetRows().GetCount() == 0 && pager.GetTotal() > offset) {
    (void)data_.SelectRows(page.GetSql() + " limit " + std::to_string(offset) + "," +
                           std::to_string(page.GetPageSize()));
    return data_.GetLastError();
  }
  return {};
}

std::string DocumentQueryController::Unaudit(long long document_id, const Confirmation& ask) {
  return UnauditDocument(documents_, std::to_string(document_id), false, ask);
}

std::string DocumentQueryController::Delete(long long document_id) {
  std::vector<std::string> statements;
  return DeleteDocument(documents_, std::to_string(document_id), statements);
}

}  // namespace vz
