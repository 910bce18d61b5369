// Installation orders from sales without a display: the quantity a pending line shows and the keyword
// condition.
#include "client/service/sales_install_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// The pair 0.00000001 and 5 shows 5 because an SL within the tolerance counts as zero, and -4 with
// 9 shows 4 because a negative SL still takes precedence over XSL.
TEST(SalesInstallTexts, APendingLineShowsItsTakenOrPendingQuantityWithoutSign) {
  const struct {
    const char* sl;
    const char* xsl;
    const char* shown;
  } cases[] = {{"3", "", "3"}, {"0", "-2", "2"}, {"-4", "9", "4"}, {"0.00000001", "5", "5"}, {"1.5", "", "1.5"}};
  for (const auto& c : cases) {
    Row line;
    line.Set("sl", c.sl);
    line.Set("xsl", c.xsl);
    EXPECT_EQ(PendingInstallCells(line)[kInstallQuantityColumn], c.shown) << c.sl << "/" << c.xsl;
  }
}

// The raw keyword must not appear in the statement, since its quote would end the SQL literal. The
// closing parenthesis before GROUP BY proves that the OR conditions stay inside one group and
// cannot widen the other conditions.
TEST(SalesInstallTexts, TheKeywordIsOneEscapedGroupAndTheHintNoKeyword) {
  const std::string all = PendingInstallQuery("");
  EXPECT_EQ(PendingInstallQuery(kKeywordHint), all);
  const std::string query = PendingInstallQuery("张'三");
  EXPECT_EQ(query.find("张'三"), std::string::npos);
  EXPECT_NE(query.find(" and (wxsj.KHXM like "), std::string::npos);
  EXPECT_NE(query.find(" or wxsj.LXDZ like "), std::string::npos);
  EXPECT_TRUE(query.ends_with(") GROUP BY wxmx.id"));
}

}  // namespace
}  // namespace vz
