// Pager: the result of one paged list query: the page's rows, the total row count and the page
// arithmetic of the paging footer (page count, previous and next page, a window of at most ten page
// numbers). A value. Set the current page, rows, page size and total, then call ComputePageCount
// before the other Compute operations, which read the stored page count and current page.
#pragma once

#include <vector>

#include "common/row.h"

namespace vz {

class Pager {
 public:
  void SetRows(const RowSet& rows) { rows_ = rows; }
  RowSet GetRows() const { return rows_; }
  void SetTotal(long long total) { total_ = total; }
  long long GetTotal() const { return total_; }
  void SetPageSize(int size) { page_size_ = size; }
  int GetPageSize() const { return page_size_; }
  void SetPageCount(int count) { page_count_ = count; }
  // Computes, stores and returns the page count: whole pages plus one for a remainder.
  int ComputePageCount();
  void SetCurrentPage(int page) { current_page_ = page; }
  int GetCurrentPage() const { return current_page_; }
  void SetPreviousPage(int page) { previous_page_ = page; }
  // current - 1, but at least 1.
  int ComputePreviousPage();
  void SetNextPage(int page) { next_page_ = page; }
  // current + 1, but at most the page count.
  int ComputeNextPage();
  // Computes, stores and returns the window of page numbers around the current page.
  std::vector<int> GetPageNumbers();

 private:
  long long total_ = 0;
  int page_size_ = 0;
  int page_count_ = 0;
  int current_page_ = 0;
  int previous_page_ = 0;
  int next_page_ = 0;
  std::vector<int> page_numbers_;
  RowSet rows_;
};

}  // namespace vz
