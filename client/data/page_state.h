// PageState: what a list window asks of a paged query (page, rows per page, the list's select
// without a limit clause). Each list window keeps one for the life of the program.
#pragma once

#include <string>
#include <string_view>

namespace vz {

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

 private:
  int page_ = 0;
  int page_size_ = 0;
  int offset_ = 0;
  std::string sql_;
};

}  // namespace vz
