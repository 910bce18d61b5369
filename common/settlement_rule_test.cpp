/*
 * Runs the settlement check over a table of settled and total pairs of both signs, zero included.
 */
#include "common/settlement_rule.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(SettlementRuleTest, SettledAmountsAgainstTheirTotal) {
  // The rows 100.01 and 100.00000001 against 100 hold the tolerance to a value between 0.00000001
  // and 0.01.
  struct Case {
    double settled, total;
    bool outside;
  } cases[] = {
      {100, 100, false},          {60, 100, false}, {0, 100, false},     {150, 100, true},
      {100.01, 100, true},        {-10, 100, true}, {-120, -120, false}, {-50, -120, false},
      {-150, -120, true},         {10, -120, true}, {0, 0, false},       {5, 0, true},
      {100.00000001, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettledOutsideTotal(c.settled, c.total), c.outside) << c.settled << " of " << c.total;
  }
}

}  // namespace
}  // namespace vz
