// PageState: what a list window asks of a paged query (page, rows per page, the list's select
// without a limit clause). Each list window keeps one for the life of the program.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vz {

// The column in which a page statement of its own may answer the select's row count on every row.
inline constexpr std::string_view kPageTotalColumn = "page_total";

// Rows per page when a page is set before any size.
inline constexpr int kDefaultPageSize = 100;

class PageState {
 public:
  int GetPage() const { return page_; }
  // A size still 0 becomes the default; page 0 is read as page 1 (negative pages are kept).
  void SetPage(int page);
  int GetPageSize() const { return page_size_; }
  void SetPageSize(int size) { page_size_ = size; }
  // (page - 1) x size, kept and returned.
  int ComputeOffset();
  std::string GetSql() const { return sql_; }
  void SetSql(std::string_view sql) { sql_ = sql; }
  // The statement of one page (offset, rows) where the select + " limit offset,rows" is not the quickest
  // way to it; it must answer the same rows in the same order. When its rows carry the select's row
  // count in a column kPageTotalColumn, that is the total; otherwise (and for a page past the end) the
  // count comes from the select.
  using PageQuery = std::function<std::string(int offset, int count)>;
  void SetPageQuery(PageQuery query) { page_query_ = std::move(query); }
  const PageQuery& GetPageQuery() const { return page_query_; }

 private:
  int page_ = 0;
  int page_size_ = 0;
  int offset_ = 0;
  std::string sql_;
  PageQuery page_query_;
};

}  // namespace vz
