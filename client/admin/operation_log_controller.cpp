/*
 * Searches the operation log page by page and deletes entries from it by date. Search fixes the
 * SQL and page size in state_, and LoadPage reuses them for further pages, so a search has to come
 * first. Conditions are spliced into SQL text, so texts are escaped and ids reduced to numbers.
 */
#include "client/admin/operation_log_controller.h"

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

// A document or staff id is spliced as the number it is.
std::string IdNumber(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

}  // namespace

std::string OperationLogCondition(const OperationLogFilter& filter) {
  // The end date gets 23:59 appended so that entries made during that day match too. An empty text
  // filter becomes '%%', which restricts nothing but nulls.
  std::string condition = "RQ>='" + EscapeSqlText(filter.start_date) + "' and RQ<='" +
                          EscapeSqlText(filter.end_date) + " 23:59' and MC like '%" +
                          EscapeSqlLike(filter.staff_text) + "%' and SZ like '%" +
                          EscapeSqlLike(filter.detail_text) + "%'";
  if (!filter.document_id.empty()) condition += " and DJID='" + IdNumber(filter.document_id) + "'";
  return condition;
}

std::vector<OperationLogLine> OperationLogLines(const Pager& page) {
  const RowSet rows = page.GetRows();
  std::vector<OperationLogLine> lines;
  // Row numbers start at 1 again on each page.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    lines.push_back({std::to_string(i), row.Get("RQ"), row.Get("MC"), row.Get("SZ"), row.Get("ID")});
  }
  return lines;
}

Pager OperationLogController::Search(const OperationLogFilter& filter) {
  // A page size setting of 0 or below is raised to 1.
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql("select * from czjl  where " + OperationLogCondition(filter) + " order by ID");
  return LoadPage(0);
}

Pager OperationLogController::LoadPage(int page) {
  state_.SetPage(page);
  Pager found = session_.data_service().QueryPage(state_);
  // After a failed query the page is handed out empty, so no rows appear beside an error.
  if (!session_.data_service().GetLastError().empty()) found.SetRows(RowSet());
  return found;
}

bool OperationLogController::MayPurge() {
  std::string condition = "ID = '" + IdNumber(session_.staff_id) + "'";
  // Looked up in the database on each call, so a changed right counts at once.
  return session_.data_service().LookupValue("ygsj", "XT", condition) == "1";
}

std::string OperationLogController::Purge(std::string_view from, std::string_view to,
                                          bool include_documents) {
  std::string condition = "RQ>='" + EscapeSqlText(from) + "' and RQ<='" + EscapeSqlText(to) + " 23:59'";
  // Entries that belong to a document carry its id in DJID; this spares them.
  if (!include_documents) condition += " and DJID=''";
  DataClient& client = session_.data_client();
  (void)DocumentService(client).DeleteOperationLogsWhere(condition);
  // The outcome is the client's error text, empty on success.
  return client.GetLastError();
}

}  // namespace vz
