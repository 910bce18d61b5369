// PageResult as the paged query fills it: the page's rows and the count of the whole select, each
// copy independent of the stored rows.
#include <gtest/gtest.h>

#include "client/data/query_runner.h"
#include "client/documents/testing/document_service_fixture.h"

namespace vz {
namespace {

TEST(PageResultTest, ANewResultIsEmptyAndItsRowsAreHandedOutAsCopies) {
  PageResult page;
  EXPECT_EQ(page.GetRows().GetCount(), 0);
  EXPECT_EQ(page.GetTotal(), 0);

  RowSet rows;
  Row row;
  row.Set("ID", "1");
  rows.Append(row);
  page.SetRows(rows);
  page.SetTotal(31);
  rows.Append(row);  // the caller's set is not the stored one
  RowSet copy = page.GetRows();
  copy.Append(row);
  copy.Clear();
  EXPECT_EQ(page.GetRows().GetCount(), 1);
  EXPECT_EQ(page.GetRows().GetItem(1).Get("ID"), "1");
  EXPECT_EQ(page.GetTotal(), 31);

  PageResult assigned = page;
  assigned.SetRows(RowSet());
  EXPECT_EQ(page.GetRows().GetCount(), 1);
}

using PageResultOnHost = testing_support::DocumentServiceFixture;

TEST_F(PageResultOnHost, APageHoldsItsRowsAndTheTotalOfTheWholeSelect) {
  for (int i = 1; i <= 5; ++i)
    Exec("insert into tctx (DJID,NR) values ('6601','page " + std::to_string(i) + "')");
  std::string sql = "select * from tctx where DJID='6601' order by ID";
  PageResult page = service_->runner().SelectPage(2, 2, sql);
  ASSERT_EQ(page.GetRows().GetCount(), 2);
  EXPECT_EQ(page.GetRows().GetItem(1).Get("NR"), "page 3");
  EXPECT_EQ(page.GetTotal(), 5);

  std::string none = "select * from tctx where DJID='6602'";
  PageResult empty = service_->runner().SelectPage(0, 10, none);
  EXPECT_EQ(empty.GetRows().GetCount(), 0);
  EXPECT_EQ(empty.GetTotal(), 0);
}

}  // namespace
}  // namespace vz
