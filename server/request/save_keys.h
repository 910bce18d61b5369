// Save keys: a save sent again after its reply was lost (the link ended between the host's commit and
// the reply) must not be stored twice. A sender that gives a save a key of its own has the key stored
// with the save's reply in the save's own transaction; a save that comes with a key already stored is
// answered with that first reply and not run again. Keys are kept a bounded time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The host's own table of save keys in each company database.
inline constexpr std::string_view kSaveKeyTable = "savekey";
// How long a key answers its repeats.
inline constexpr int kSaveKeyDays = 7;
// The refusal of a key that is not 1 to 64 letters, digits and "-".
inline constexpr std::string_view kBadSaveKeyText = "保存标识无效";

// Makes the table where it is missing (at provisioning, at host start, and when a keyed save finds it
// gone, as after a restore from an older backup). False with the connection's error.
[[nodiscard]] bool EnsureSaveKeyTable(MysqlConnection& mysql);
bool IsSaveKey(std::string_view key);

// What a save with `key` does before it runs: the stored reply of a save with that key (then that is
// the answer), or nothing (then the save runs). `error` is set when the table cannot be read.
std::optional<std::string> StoredSaveReply(MysqlConnection& mysql, std::string_view key, std::string& error);
// The statements a keyed save runs in its transaction: first the claim of the key (a second save with
// the same key waits on it and then fails as a duplicate, ClaimedByAnother), and, before the commit,
// its reply.
std::string ClaimSaveKeyStatement(const MysqlConnection& mysql, std::string_view key);
std::string SaveReplyStatement(const MysqlConnection& mysql, std::string_view key, std::string_view reply);
// The claim failed because a save with the same key holds it (committed meanwhile).
bool ClaimedByAnother(const MysqlConnection& mysql);
// The claim failed because the database has no table of keys (a restore from an older backup).
bool SaveKeyTableMissing(const MysqlConnection& mysql);
// Drops the keys older than kSaveKeyDays, at most once an hour per database in this process.
void DropExpiredSaveKeys(MysqlConnection& mysql);

}  // namespace vz
