#include "common/pager.h"

#include <gtest/gtest.h>

#include <vector>

namespace vz {
namespace {

std::vector<int> Range(int first, int last) {
  std::vector<int> numbers;
  for (int page = first; page <= last; ++page) numbers.push_back(page);
  return numbers;
}

// Fills a Pager the way the query runner does and computes everything in the reader's order.
struct Computed {
  int count, previous, next;
  std::vector<int> numbers;
};

Computed Compute(long long total, int size, int current) {
  Pager pager;
  pager.SetCurrentPage(current);
  pager.SetRows(RowSet());
  pager.SetPageSize(size);
  pager.SetTotal(total);
  Computed result;
  result.count = pager.ComputePageCount();
  result.previous = pager.ComputePreviousPage();
  result.next = pager.ComputeNextPage();
  result.numbers = pager.GetPageNumbers();
  return result;
}

TEST(PagerTest, ComputesPagesAndTheirWindow) {
  struct Case {
    long long total;
    int size, current;
    int count, previous, next;
    std::vector<int> numbers;
  } cases[] = {
      {0, 100, 1, 0, 1, 0, {}},
      {1, 100, 1, 1, 1, 1, {1}},
      {200, 100, 1, 2, 1, 2, {1, 2}},
      {250, 100, 2, 3, 1, 3, Range(1, 3)},
      {1000, 100, 7, 10, 6, 8, Range(1, 10)},  // exactly ten pages
      {1100, 100, 11, 11, 10, 11, Range(2, 11)},
      {3000, 100, 1, 30, 1, 2, Range(1, 10)},
      {3000, 100, 5, 30, 4, 6, Range(1, 10)},
      {3000, 100, 6, 30, 5, 7, Range(2, 11)},
      {3000, 100, 15, 30, 14, 16, Range(11, 20)},
      {3000, 100, 28, 30, 27, 29, Range(21, 30)},
      {3000, 100, 30, 30, 29, 30, Range(21, 30)},
      {3000, 100, 45, 30, 44, 30, Range(21, 30)},  // the rows shrank since the page was chosen
      {250, 100, 9, 3, 8, 3, Range(1, 3)},
      {5, 0, 2, 5, 1, 3, Range(1, 5)},  // a page size below 1 counts as 1
  };
  for (const Case& c : cases) {
    const Computed got = Compute(c.total, c.size, c.current);
    SCOPED_TRACE(testing::Message() << c.total << " rows of " << c.size << ", page " << c.current);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.previous, c.previous);
    EXPECT_EQ(got.next, c.next);
    EXPECT_EQ(got.numbers, c.numbers);
  }
}

TEST(PagerTest, IsAValueThatCopiesItsRows) {
  Row row;
  row.SetID(5);
  RowSet rows;
  rows.Append(row);
  Pager pager;
  pager.SetRows(rows);
  pager.SetTotal(1);
  pager.SetPageSize(100);
  pager.SetCurrentPage(1);
  pager.ComputePageCount();

  rows.Clear();  // the Pager kept its own copy
  Pager copy = pager;
  copy.SetRows(RowSet());
  EXPECT_EQ(pager.GetRows().GetCount(), 1);
  EXPECT_EQ(pager.GetRows().GetItem(1).GetID(), 5);
  EXPECT_EQ(copy.GetRows().GetCount(), 0);
  EXPECT_EQ(copy.GetTotal(), 1);
  EXPECT_EQ(copy.GetPageNumbers(), std::vector<int>{1});

  Pager fresh;
  EXPECT_EQ(fresh.GetTotal(), 0);
  EXPECT_EQ(fresh.GetCurrentPage(), 0);
  EXPECT_EQ(fresh.GetRows().GetCount(), 0);
}

}  // namespace
}  // namespace vz
