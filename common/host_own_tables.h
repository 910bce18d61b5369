// The host's own tables in a company database: what the host keeps there for its own work (the save keys
// it answers a repeated save by, the record of the migrations it ran), not the company's data. The one
// list of them: an archive written before one of them existed lacks its file and still restores.
#pragma once

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace vz {

// The record of the migrations the host ran on the database.
inline constexpr std::string_view kHostMigrationTableName = "vzmigration";
// A restore's hold on the database, where every host sharing the server reads it. Never archived: a
// hold belongs to the restore under way, not to the company's data.
inline constexpr std::string_view kRestoreHoldTableName = "vzrestore";
inline constexpr std::string_view kHostOwnTables[] = {"savekey", kHostMigrationTableName,
                                                      kRestoreHoldTableName};

// Table names compare without regard to case, as the server is set up to (lower_case_table_names=1).
inline bool IsHostOwnTable(std::string_view table) {
  return std::any_of(std::begin(kHostOwnTables), std::end(kHostOwnTables), [&](std::string_view own) {
    return own.size() == table.size() && std::equal(own.begin(), own.end(), table.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

}  // namespace vz
