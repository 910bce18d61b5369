// The work-order statistics' SQL without a display: the range over the whole end day, the store
// condition, the date-field codes kept, the grouping and the drill-down's escaped group and handed range.
#include "client/reports/work_order_stats_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// Both bounds are given without a time, so the 23:59 comes from the way the end bound is
// formatted. Store IDs -1 and 0 mark the two sides of "not above 0" that must add no condition.
TEST(WorkOrderStatsSqlTest, TheRangeTakesTheWholeEndDayAndOnlyAStoreAboveZeroFilters) {
  EXPECT_EQ(StatDateRangeCondition("WGRQ", DateTime{2024, 3, 1}, DateTime{2024, 3, 31}),
            "WGRQ >='2024-03-01' and  WGRQ <='2024-03-31 23:59'");
  EXPECT_EQ(StatStoreCondition(-1), "");
  EXPECT_EQ(StatStoreCondition(0), "");
  EXPECT_EQ(StatStoreCondition(7), " and MDID='7'");
  EXPECT_EQ(StatDateFieldCode("wgrq"), "WGRQ");
  // Quotes and spaces do not belong to a plain column name, so the whole text is refused instead
  // of being trimmed to its leading RQ.
  EXPECT_EQ(StatDateFieldCode("RQ' or '1'='1"), "");
  EXPECT_EQ(StatDateFieldCode(""), "");
}

TEST(WorkOrderStatsSqlTest, TheBrandWinsOverTheWarrantyAndNoBoxGroupsAllOrdersAsOne) {
  const struct {
    bool brand, warranty;
    // The spaces around each clause make the search match the whole column name.
    const char* group_by;
  } cases[] = {{false, false, " group by KID "}, {true, false, " group by DQPP "}, {false, true, " group by BX "},
               {true, true, " group by DQPP "}};
  for (const auto& c : cases) {
    WorkOrderStatsFilter filter;
    filter.start = DateTime{2024, 1, 1};
    filter.end = DateTime{2024, 1, 2};
    filter.store_id = 3;
    filter.grouping = WorkOrderGroupingOf(c.brand, c.warranty);
    const std::string sql = WorkOrderStatsSql(filter);
    EXPECT_NE(sql.find(c.group_by), std::string::npos) << sql;
    // The double spaces are part of the generated text, so a change of spacing in the conditions
    // fails here too.
    EXPECT_NE(sql.find(" from wxsj where  RQ >='2024-01-01' and  RQ <='2024-01-02 23:59' and KID ='1' and MDID='3'"),
              std::string::npos)
        << sql;
  }
}

TEST(WorkOrderStatsSqlTest, TheDetailEscapesTheGroupAndTakesTheHandedDatesAndStore) {
  // The doubled backslash is C++ notation: the SQL holds a single one before the quote.
  EXPECT_EQ(RepairDetailGroupCondition(WorkOrderGrouping::kBrand, "O'Neil"), " and DQPP ='O\\'Neil'");
  EXPECT_EQ(RepairDetailGroupCondition(WorkOrderGrouping::kWarranty, "保内"), " and BX ='保内'");
  EXPECT_EQ(RepairDetailGroupCondition(WorkOrderGrouping::kNone, "x"), "");
  // Both handed times are 10:15, which shows that neither reaches the condition; store "-1" adds
  // no MDID.
  RepairDetailQuery query{"PGRQ", "2024-02-01 10:15", "2024-02-29 10:15", "-1", " and BX ='保内'"};
  EXPECT_EQ(RepairDetailCondition(query),
            "PGRQ >='2024-02-01' and  PGRQ <='2024-02-29 23:59' and KID = '1' and BX ='保内'");
  // The same query with a store and no group: the condition must now end with the store.
  query.store = "12";
  query.group_condition.clear();
  EXPECT_EQ(RepairDetailCondition(query),
            "PGRQ >='2024-02-01' and  PGRQ <='2024-02-29 23:59' and KID = '1' and MDID = '12'");
}

}  // namespace
}  // namespace vz
