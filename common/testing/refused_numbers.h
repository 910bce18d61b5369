// The typed texts that every window must refuse where a number belongs, and one it takes: the
// thousands separator, Chinese numerals, a unit after the digits and a second decimal point.
#pragma once

#include <array>

namespace vz::testing_support {

inline constexpr std::array<const char*, 4> kRefusedNumberTexts = {"1,200", "五十", "12元", "1.2.3"};

}  // namespace vz::testing_support
