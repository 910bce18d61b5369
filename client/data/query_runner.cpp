#include "client/data/query_runner.h"

#include "client/data/data_client.h"
#include "common/text.h"

#include <string>
#include <vector>

namespace vz {

Row QueryRunner::SelectRow(std::string_view sql) {
  return client_.SelectFirst(sql);
}

RowSet QueryRunner::SelectRows(std::string_view sql) {
  return client_.Select(sql);
}

Pager QueryRunner::QueryPage(PageState& state) {
  const int offset = state.ComputeOffset();
  const int size = state.GetPageSize();
  std::string sql = state.GetSql();
  PageResult page;
  if (const PageState::PageQuery& query = state.GetPageQuery()) {
    // The page goes first and the count second, as in SelectPage; a page that counts its select as it
    // goes needs no second pass over the rows.
    const RowSet rows = SelectRows(query(offset, size));
    const std::string counted = rows.GetCount() > 0 ? rows.GetItem(1).Get(kPageTotalColumn) : std::string();
    page.SetRows(rows);
    page.SetTotal(counted.empty() ? CountRows(sql) : LeadingInteger(counted));
  } else {
    page = SelectPage(offset, size, sql);
  }
  Pager pager;
  pager.SetCurrentPage(state.GetPage());
  pager.SetRows(page.GetRows());
  pager.SetPageSize(state.GetPageSize());
  pager.SetTotal(page.GetTotal());
  return pager;
}

PageResult QueryRunner::SelectPage(int offset, int count, std::string& sql) {
  // The page goes first and the count second, so the last error is the count's.
  RowSet rows = SelectRowsLimit(offset, count, sql);
  long long total = CountRows(sql);
  PageResult result;
  result.SetRows(rows);
  result.SetTotal(total);
  return result;
}

RowSet QueryRunner::SelectRowsLimit(int offset, int count, std::string& sql) {
  return SelectRows(sql + " limit " + std::to_string(offset) + "," + std::to_string(count));
}

long long QueryRunner::CountRows(std::string& sql) {
  return client_.CountRows(sql);
}

std::string QueryRunner::ExecuteBatch(const std::vector<std::string>& statements) {
  return client_.ExecuteBatch(statements);
}

std::string QueryRunner::ReportLastError(int show) {
  std::string error = client_.GetLastError();
  if (show == 1 && !error.empty() && show_message_) show_message_(error);
  return error;
}

}  // namespace vz
