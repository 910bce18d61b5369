#include "common/settlement_rule.h"

#include <cmath>

#include "common/text.h"

namespace vz {

bool SettledOutsideTotal(double settled, double total) {
  // A settled amount of the other sign would move the partner's balance the wrong way.
  if (settled * total < 0 && std::fabs(settled) > kNumberTolerance) return true;
  return std::fabs(settled) - std::fabs(total) > kNumberTolerance;
}

}  // namespace vz
