// What the rights tests of the desk give their operator: every right but the ones a row takes away.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace vz::desk_testing {

// Every right an operator can be given, less the scopes and flags that narrow what he sees or may
// change (own orders or store only, the completion lock, hidden commissions).
inline constexpr const char* kEveryRight = "#0000=1#90010=0#90011=0#21017=0#21024=0#";

// Every right but the one named; every right for "".
inline std::string EveryRightBut(std::string_view right) {
  std::string rights(kEveryRight);
  if (!right.empty()) rights += "#" + std::string(right) + "=0#";
  return rights;
}

inline QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace vz::desk_testing
