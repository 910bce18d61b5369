#include "server/request/save_keys.h"

#include <chrono>
#include <map>
#include <mutex>

namespace vz {
namespace {

constexpr unsigned kDuplicateEntry = 1062;
constexpr unsigned kNoSuchTable = 1146;

std::string Quoted(const MysqlConnection& mysql, std::string_view value) {
  return "'" + mysql.Escape(value) + "'";
}

}  // namespace

bool EnsureSaveKeyTable(MysqlConnection& mysql) {
  // The reply is stored as sent (utf8mb4), whatever the company database's own character set.
  return mysql.Execute("create table if not exists `" + std::string(kSaveKeyTable) +
                       "` (SKEY varchar(64) character set ascii not null primary key, "
                       "REPLY mediumtext character set utf8mb4, SJ datetime not null) engine=InnoDB");
}

bool IsSaveKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::optional<std::string> StoredSaveReply(MysqlConnection& mysql, std::string_view key, std::string& error) {
  const std::string select = "select REPLY from `" + std::string(kSaveKeyTable) + "` where SKEY = " +
                             Quoted(mysql, key) + " and REPLY is not null";
  std::optional<MysqlResult> result = mysql.Query(select);
  if (!result && mysql.error_number() == kNoSuchTable) {
    if (!EnsureSaveKeyTable(mysql)) {
      error = mysql.error();
      return std::nullopt;
    }
    result = mysql.Query(select);
  }
  if (!result) {
    error = mysql.error();
    return std::nullopt;
  }
  if (result->rows.empty()) return std::nullopt;
  return std::string(result->Get(0, "REPLY").value_or(""));
}

std::string ClaimSaveKeyStatement(const MysqlConnection& mysql, std::string_view key) {
  return "insert into `" + std::string(kSaveKeyTable) + "` (SKEY, SJ) values (" + Quoted(mysql, key) +
         ", now())";
}

std::string SaveReplyStatement(const MysqlConnection& mysql, std::string_view key, std::string_view reply) {
  return "update `" + std::string(kSaveKeyTable) + "` set REPLY = " + Quoted(mysql, reply) +
         " where SKEY = " + Quoted(mysql, key);
}

bool ClaimedByAnother(const MysqlConnection& mysql) {
  return mysql.error_number() == kDuplicateEntry;
}

bool SaveKeyTableMissing(const MysqlConnection& mysql) {
  return mysql.error_number() == kNoSuchTable;
}

void DropExpiredSaveKeys(MysqlConnection& mysql) {
  static std::mutex mutex;
  static std::map<std::string, std::chrono::steady_clock::time_point> last_drop;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex);
    auto [entry, first] = last_drop.try_emplace(mysql.database(), now);
    if (!first && now - entry->second < std::chrono::hours(1)) return;
    entry->second = now;
  }
  (void)mysql.Execute("delete from `" + std::string(kSaveKeyTable) + "` where SJ < now() - interval " +
                      std::to_string(kSaveKeyDays) + " day");
}

}  // namespace vz
