// The company database's tables that are the host's own, not the company's: what clients may never
// empty, whatever verb they use.
#pragma once

#include <string_view>

namespace vz {

// The save keys (save_keys.h). A table the host adds to a company database for itself (a record of the
// migrations it ran, say) is named here.
inline constexpr std::string_view kHostOwnTables[] = {"savekey"};

inline bool IsHostOwnTable(std::string_view table) {
  for (std::string_view own : kHostOwnTables) {
    if (own.size() != table.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < own.size() && same; ++i) {
      const char c = table[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == own[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace vz
