// Login refusals that the host sends and the desk reads by their text.
#pragma once

#include <string_view>

namespace vz {

// The refusal of a login while its company database is being brought up to date: the desk waits and
// logs in again, as it does while the host is out of reach.
inline constexpr std::string_view kDatabaseUpgradingText = "正在升级数据库，请稍候…";

}  // namespace vz
