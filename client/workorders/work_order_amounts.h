// The money fields of the work-order editor's finance and feedback panels: checked as typed numbers
// before a save, and sent as the values the check read.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vz {

inline constexpr std::string_view kPanelAmountKeys[] = {"YHJS", "YHJE", "BCJS", "HJJE", "JCF"};

inline bool IsPanelAmountKey(std::string_view key) {
  return std::find(std::begin(kPanelAmountKeys), std::end(kPanelAmountKeys), key) !=
         std::end(kPanelAmountKeys);
}

}  // namespace vz
