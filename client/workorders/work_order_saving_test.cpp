// The saving side's rules without a window.
#include <gtest/gtest.h>

#include "client/workorders/work_order_status.h"

namespace vz {
namespace {

TEST(WorkOrderStatusRulesTest, DatesMapToTheirTriggerNames) {
  EXPECT_EQ(StatusTriggerName("PGRQ"), "派工日期");
  EXPECT_EQ(StatusTriggerName("WGRQ"), "完工日期");
  EXPECT_EQ(StatusTriggerName("FJRQ"), "发件日期");
  EXPECT_EQ(StatusTriggerName("YYRQ"), "预约日期");
  EXPECT_EQ(StatusTriggerName("SHRQ"), "审核日期");
  EXPECT_EQ(StatusTriggerName("RQ"), "");
  EXPECT_EQ(StatusTriggerName("pgrq"), "");
}

TEST(WorkOrderStatusRulesTest, OnlyRealDatesCount) {
  EXPECT_TRUE(IsRealDateText("2024-03-01"));
  EXPECT_TRUE(IsRealDateText("2024-03-01 10:00"));
  EXPECT_TRUE(IsRealDateText("2024-03-01 10:00:59"));
  for (const char* text :
       {"", "0000-00-00", "0000-00-00 00:00", "0100-01-01", "2024-02-30", "2024-03-01 25:00", "gestern"}) {
    EXPECT_FALSE(IsRealDateText(text)) << text;
  }
}

}  // namespace
}  // namespace vz
