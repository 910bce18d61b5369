/*
 * Decides averaging and stock movement by comparing option text, so 3 matches '3' and absence
 * means false.
 */
#include "common/kind_cost_rule.h"

#include "common/json_object.h"

namespace vz {

bool KindAveragesCost(const KindLayoutSources& sources) {
  return KindLayoutOptions(sources).GetValue("S1.a") == kAveragingCostMode;
}

bool KindCountsStock(const KindLayoutSources& sources) {
  return KindLayoutOptions(sources).GetValue("iq") == "1";
}

}  // namespace vz
