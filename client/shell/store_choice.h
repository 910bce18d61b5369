// The store box of the lists that an operator may widen to every store: its first item, and the right
// that lets him choose it.
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kAllStoresText = "所有门店";
inline constexpr std::string_view kAllStoresRight = "90012";

}  // namespace vz
