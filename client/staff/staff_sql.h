// Values the staff windows splice into their SQL texts: a typed text quoted and escaped once, an ID
// parsed to a number.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"

namespace vz {

inline std::string QuotedSqlText(std::string_view value) {
  return "'" + EscapeSqlText(value) + "'";
}

inline std::string SqlIdText(std::string_view id) {
  return std::to_string(std::atoll(std::string(id).c_str()));
}

}  // namespace vz
