// The satisfaction statistics' queries and cells without a display: the answer points' condition with
// the technician, the date field of the visit or of the visited order, and each count's share.
#include "client/reports/satisfaction_stats_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

SatisfactionFilter March(std::string date_field) {
  SatisfactionFilter filter;
  filter.date_field = std::move(date_field);
  filter.start = DateTime{2024, 3, 1};
  filter.end = DateTime{2024, 3, 31};
  return filter;
}

TEST(SatisfactionStatsSql, AnswerPointsAreOredAndATechnicianNarrowsThem) {
  EXPECT_EQ(SatisfactionFilterCondition({12, 15}, 0), " and ( hfmx.hfid = '12' or  hfmx.hfid = '15')");
  EXPECT_EQ(SatisfactionFilterCondition({12}, 8911), " and ( hfmx.hfid = '12') and wxyg.ygid = '8911'");
  EXPECT_EQ(SatisfactionFilterCondition({}, 8911), "");
}

TEST(SatisfactionStatsSql, TheVisitDateIsTheVisitsOwnTheOtherDatesAreTheVisitedOrders) {
  const struct {
    const char* field;
    const char* range;
    bool joins_order;
  } cases[] = {
      {"RQ", "hfmx.RQ >='2024-03-01' and  hfmx.RQ <='2024-03-31 23:59'", false},
      {"WGRQ", "wxsj.WGRQ >='2024-03-01' and  wxsj.WGRQ <='2024-03-31 23:59'", true},
      {"PGRQ", "wxsj.PGRQ >=", true},
      {"FJRQ", "wxsj.FJRQ >=", true},
      // Not a plain column name: the visit's date.
      {"RQ' or '1'='1", "hfmx.RQ >='2024-03-01'", false},
  };
  for (const auto& expected : cases) {
    for (const std::string& sql : {SatisfactionTotalSql(March(expected.field), " and (x)"),
                                   SatisfactionGroupsSql(March(expected.field), " and (x)")}) {
      EXPECT_NE(sql.find(std::string("  where  ") + expected.range), std::string::npos) << sql;
      EXPECT_EQ(sql.find("JOIN wxsj ON wxsj.ID = hfmx.DJID") != std::string::npos, expected.joins_order) << sql;
      EXPECT_NE(sql.find("'2024-03-31 23:59' and (x)"), std::string::npos) << sql;
    }
  }
  EXPECT_NE(SatisfactionGroupsSql(March("RQ"), "").find(" GROUP BY hfxx.id,ygsj.id "), std::string::npos);
}

TEST(SatisfactionStatsCells, TheCountShowsItsShareOfTheTotal) {
  EXPECT_EQ(SatisfactionCountCell("3", 4), "3(75.00)%");
  EXPECT_EQ(SatisfactionCountCell("1", 3), "1(33.33)%");
  EXPECT_EQ(SatisfactionCountCell("2", 0), "2(0.00)%");
}

}  // namespace
}  // namespace vz
