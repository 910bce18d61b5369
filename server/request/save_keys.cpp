#include "server/request/save_keys.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "common/hex_literal.h"
#include "common/json_object.h"
#include "common/text.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"

namespace vz {
namespace {

constexpr unsigned kNoSuchTable = 1146;
constexpr unsigned kNoSuchRoutine = 1305;
constexpr std::string_view kKeyField = "savekey=";
// The order keys are made in (MariaDB numbers each claim) and the indexes the keys' upkeep reads by: the
// oldest names by that order, the live replies by their stamp.
constexpr std::string_view kKeyOrderColumns =
    "XH bigint unsigned not null auto_increment, unique key XH (XH), key LIVE (DIGEST, SJ)";
// The keys one statement of the upkeep changes at most, and the statements of one run.
constexpr int kUpkeepBatch = 10000;
constexpr int kUpkeepBatches = 20;
// The digest an expired key keeps in place of its request's: no SHA-256 in hex reads so, nor does the
// empty digest of a key kept as never stored.
constexpr std::string_view kExpiredDigest = "expired";
// The digest of a key whose save a restore took back (its reply kSaveRevokedText, final).
constexpr std::string_view kRevokedDigest = "restored";
// Which rows are keys of stored saves, as the ageing counts them: every row but a fence (empty digest).
constexpr std::string_view kStoredSaveRow = "(DIGEST is null or DIGEST <> '')";

std::string Quoted(const MysqlConnection& mysql, std::string_view value) {
  return "'" + mysql.Escape(value) + "'";
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

// The request text the digest is made of: as received, less every `savekey` field (which the same
// request may carry or not) and the end marker.
std::string DigestedText(std::string_view request) {
  std::string text(request);
  if (text.ends_with("&" + std::string(kRequestEndMarker))) {
    text.resize(text.size() - kRequestEndMarker.size() - 1);
  } else if (text.ends_with(kRequestEndMarker)) {
    text.resize(text.size() - kRequestEndMarker.size());
  }
  for (std::size_t at = 0; (at = text.find(kKeyField, at)) != std::string::npos;) {
    if (at != 0 && text[at - 1] != '&') {
      at += kKeyField.size();
      continue;
    }
    const std::size_t end = text.find('&', at);
    // The field goes with the separator before it (or, at the start, the one after it).
    const std::size_t from = at == 0 ? 0 : at - 1;
    const std::size_t to = end == std::string::npos ? text.size() : (at == 0 ? end + 1 : end);
    text.erase(from, to - from);
    at = from;
  }
  return text;
}

struct StoredKey {
  std::optional<std::string> reply;  // none when the run that stored the key ended without one
  std::string digest;                // empty for a key stored before digests were kept
  // Its reply and digest let go after kSaveKeyDays: held, but what its save did is no longer known.
  bool expired() const { return digest == kExpiredDigest; }
  // Its save was taken back by a restore: the reply says so, for every request under the key.
  bool revoked() const { return digest == kRevokedDigest && reply.has_value(); }
};

// Takes one of the link's questions about keys (per database and server connection, so per link), or
// false when it asked more than kKeyQuestionBurst plus kKeyQuestionsPerSecond for each second since.
bool TakeKeyQuestion(const MysqlConnection& mysql) {
  struct Budget {
    double left = kKeyQuestionBurst;
    std::chrono::steady_clock::time_point at;
  };
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::uint64_t>, Budget> budgets;
  const auto now = std::chrono::steady_clock::now();
  const auto refilled = [&](const Budget& budget) {
    const double seconds = std::chrono::duration<double>(now - budget.at).count();
    return std::min<double>(kKeyQuestionBurst, budget.left + seconds * kKeyQuestionsPerSecond);
  };
  std::lock_guard lock(mutex);
  // A link whose budget is whole again is as new: forgotten, so links that went leave nothing behind.
  if (budgets.size() > 4096)
    std::erase_if(budgets, [&](const auto& entry) { return refilled(entry.second) >= kKeyQuestionBurst; });
  auto [entry, added] = budgets.try_emplace({mysql.database(), mysql.server_connection_id()});
  Budget& budget = entry->second;
  budget.left = added ? kKeyQuestionBurst : refilled(budget);
  budget.at = now;
  if (budget.left < 1) return false;
  budget.left -= 1;
  return true;
}

std::string TooManyKeyQuestions(const SaveReplyOf& reply_of) {
  return reply_of(kUndecidedCode, kTooManyKeyQuestionsText);
}

// The committed row of the key, read through the host's routine (the account reaches the table no
// other way); `error` is set when it cannot be read.
std::optional<StoredKey> StoredKeyRow(MysqlConnection& mysql, const SaveKey& key, std::string& error) {
  if (DatabaseOutOfReach(&mysql)) {
    error = mysql.error().empty() ? "no database link" : mysql.error();
    return std::nullopt;
  }
  std::optional<MysqlResult> result;
  if (mysql.ExecuteOwn("call " + std::string(kReadSaveKeyRoutine) + "(" + Quoted(mysql, key.key) +
                       ", @vz_found, @vz_reply, @vz_digest)"))
    result = mysql.Query("select @vz_found as FOUND, @vz_reply as REPLY, @vz_digest as DIGEST");
  if (!result || result->rows.empty()) {
    error = mysql.error().empty() ? "no answer" : mysql.error();
    return std::nullopt;
  }
  if (result->Get(0, "FOUND").value_or("0") == "0") return std::nullopt;
  StoredKey stored{std::nullopt, std::string(result->Get(0, "DIGEST").value_or(""))};
  if (const auto reply = result->Get(0, "REPLY")) stored.reply = std::string(*reply);
  return stored;
}

// The answer to a request under a key already held: a repeat, which counts among the link's questions.
std::string AnswerOf(const MysqlConnection& mysql, const StoredKey& stored, const SaveKey& key,
                     std::string_view failure_code, const SaveReplyOf& reply_of) {
  if (!TakeKeyQuestion(mysql)) return TooManyKeyQuestions(reply_of);
  // Whatever the request, it never runs: its key may be that of a save stored long ago.
  if (stored.expired()) return reply_of(kUndecidedCode, kSaveKeyExpiredText);
  // The save was taken back by a restore: that outcome is final, whatever the request.
  if (stored.revoked()) return *stored.reply;
  if (!stored.digest.empty() && stored.digest != key.digest)
    return reply_of(failure_code, kKeyOfAnotherSaveText);
  // The key was committed by a run that gave no reply with it (a batch that ended the transaction
  // itself, then failed; a send still going out): what that run stored is not known here.
  if (!stored.reply) return UndecidedSaveReply(reply_of);
  return *stored.reply;
}

// The column's definition as information_schema gives it, lower case; empty when there is none.
std::string ColumnFact(MysqlConnection& mysql, std::string_view column, std::string_view fact) {
  const std::optional<MysqlResult> result = mysql.Query(
      "select lower(" + std::string(fact) +
      ") as fact from information_schema.COLUMNS where TABLE_SCHEMA = database() and TABLE_NAME = '" +
      std::string(kSaveKeyTable) + "' and COLUMN_NAME = '" + std::string(column) + "'");
  if (!result || result->rows.empty()) return {};
  return std::string(result->Get(0, "fact").value_or(""));
}

}  // namespace

bool EnsureSaveKeyTable(MysqlConnection& mysql) {
  // The reply is stored as sent (utf8mb4), whatever the company database's own character set; the key
  // is compared byte by byte, so keys differing in letter case are two keys.
  // The host's own table, made and changed on the administrator's link: no client's statement.
  if (!mysql.ExecuteOwn("create table if not exists `" + std::string(kSaveKeyTable) +
                        "` (SKEY varchar(64) character set ascii collate ascii_bin not null primary key, "
                        "REPLY mediumtext character set utf8mb4, SJ datetime not null, "
                        "DIGEST char(64) character set ascii, " +
                        std::string(kKeyOrderColumns) + ") engine=InnoDB")) {
    return false;
  }
  // A table made before: its keys compared without letter case, no digest kept. Its rows keep
  // answering as before (a row without digest answers every request under its key).
  if (ColumnFact(mysql, "SKEY", "COLLATION_NAME") != "ascii_bin" &&
      !mysql.ExecuteOwn("alter table `" + std::string(kSaveKeyTable) +
                        "` modify SKEY varchar(64) character set ascii collate ascii_bin not null")) {
    return false;
  }
  if (ColumnFact(mysql, "DIGEST", "DATA_TYPE").empty() &&
      !mysql.ExecuteOwn("alter table `" + std::string(kSaveKeyTable) +
                        "` add column if not exists DIGEST char(64) character set ascii")) {
    return false;
  }
  // The order keys were made in, and the indexes the upkeep reads by. The keys kept from before are
  // numbered as the table holds them, all below every key made after.
  if (!ColumnFact(mysql, "XH", "DATA_TYPE").empty()) return true;
  return mysql.ExecuteOwn("alter table `" + std::string(kSaveKeyTable) +
                          "` add column if not exists XH bigint unsigned not null auto_increment, "
                          "add unique key if not exists XH (XH), add key if not exists LIVE (DIGEST, SJ)");
}

bool IsSaveKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!plain) return false;
  }
  return true;
}

SaveKey KeyOfRequest(std::string_view request, std::string_view key) {
  SaveKey save_key{std::string(key), {}};
  if (save_key.key.empty()) return save_key;
  const std::string verb = ExtractField(request, "sign");
  save_key.digest = Sha256Hex(verb + '\n' + DigestedText(request));
  return save_key;
}

SaveKey KeyOfRequest(std::string_view request) {
  return KeyOfRequest(request, ExtractField(request, "savekey"));
}

std::optional<std::string> AnswerOfStoredKey(MysqlConnection& mysql, const SaveKey& key,
                                             std::string_view failure_code, const SaveReplyOf& reply_of) {
  std::string error;
  if (std::optional<StoredKey> stored = StoredKeyRow(mysql, key, error))
    return AnswerOf(mysql, *stored, key, failure_code, reply_of);
  // A database without the keys' table or routines stores no key, so none of it is stored there; it
  // is not up to date and nothing is saved.
  if (SaveKeyTableMissing(mysql)) return reply_of(failure_code, kSaveKeysMissingText);
  // A key whose outcome cannot be read is never answered as a failure: the save may have been stored.
  if (!error.empty()) return UndecidedSaveReply(reply_of);
  return std::nullopt;
}

std::optional<std::string> AnswerOfFailedClaim(MysqlConnection& mysql, const SaveKey& key,
                                               std::string_view failure_code, const SaveReplyOf& reply_of) {
  if (mysql.failed_by_deadlock()) return std::nullopt;
  const bool missing = SaveKeyTableMissing(mysql);
  (void)mysql.Rollback();
  // The claim is the save's first statement: where it found no table or routine, nothing ran.
  if (missing) return reply_of(failure_code, kSaveKeysMissingText);
  // The key was stored meanwhile, by the same request sent again while the first was running or by
  // another request. Any other failure (another connection's run of the key holding it past the lock
  // wait, the link dropped, the table gone) leaves whether the key's save is stored unknown.
  std::string error;
  if (std::optional<StoredKey> stored = StoredKeyRow(mysql, key, error))
    return AnswerOf(mysql, *stored, key, failure_code, reply_of);
  return UndecidedSaveReply(reply_of);
}

std::string UndecidedSaveReply(const SaveReplyOf& reply_of) {
  return reply_of(kUndecidedCode, kUndecidedText);
}

bool CommitInDoubt(const MysqlConnection& mysql) {
  return mysql.lost();
}

bool DatabaseOutOfReach(const MysqlConnection* mysql) {
  return mysql != nullptr && (!mysql->connected() || mysql->lost());
}

std::string KeyedFailure(bool out_of_reach, const SaveKey& key, std::string failure,
                         const SaveReplyOf& reply_of) {
  if (!key.empty() && out_of_reach) return UndecidedSaveReply(reply_of);
  return failure;
}

std::string ClaimSaveKeyStatement(const MysqlConnection& mysql, const SaveKey& key) {
  return "call " + std::string(kClaimSaveKeyRoutine) + "(" + Quoted(mysql, key.key) + ", " +
         Quoted(mysql, key.digest) + ")";
}

std::string SaveReplyStatement(const MysqlConnection& mysql, const SaveKey& key, std::string_view reply) {
  // In hex: no ';' or quote of the reply's text keeps it from going to the server with the commit.
  return "call " + std::string(kStoreSaveReplyRoutine) + "(" + Quoted(mysql, key.key) + ", " +
         Utf8HexLiteral(reply) + ")";
}

std::string SaveReplyAroundInsertIdStatement(const MysqlConnection& mysql, const SaveKey& key,
                                             std::string_view before, std::string_view after) {
  return "call " + std::string(kStoreSaveReplyRoutine) + "(" + Quoted(mysql, key.key) + ", concat(" +
         Utf8HexLiteral(before) + ", last_insert_id(), " + Utf8HexLiteral(after) + "))";
}

std::vector<std::string> SaveKeyRoutineStatements() {
  const std::string table = "`" + std::string(kSaveKeyTable) + "`";
  // Each runs with its maker's rights (SQL SECURITY DEFINER, the administrator login that the
  // migrations run on), so the company account reaches the table only through these three.
  // The parameters are named apart from every column: inside a routine a name of both reads the parameter.
  return {
      "create or replace procedure " + std::string(kClaimSaveKeyRoutine) +
          "(in p_key varchar(64) character set ascii, in p_digest char(64) character set ascii) "
          "sql security definer modifies sql data insert into " +
          table + " (SKEY, DIGEST, SJ) values (p_key, p_digest, now())",
      "create or replace procedure " + std::string(kStoreSaveReplyRoutine) +
          "(in p_key varchar(64) character set ascii, in p_reply mediumtext character set utf8mb4) "
          "sql security definer modifies sql data update " +
          table + " set REPLY = p_reply where SKEY = p_key",
      "create or replace procedure " + std::string(kReadSaveKeyRoutine) +
          "(in p_key varchar(64) character set ascii, out p_found int, out p_reply mediumtext character set "
          "utf8mb4, out p_digest char(64) character set ascii) sql security definer reads sql data "
          "select count(*), max(REPLY), max(DIGEST) into p_found, p_reply, p_digest from " +
          table + " where SKEY = p_key",
  };
}

namespace {

// The reply of every request under a fenced key, in the form BuildReply gives (not logged: it is no
// failure of the question).
std::string FenceReply() {
  return R"({"code":"400","message":")" + std::string(kSaveNotStoredText) + R"("})";
}

// The key kept as "not stored": claimed with no digest, so that any request under it gets that reply,
// and answered in the same transaction, through the host's routines as a save's own key is.
std::vector<std::string> FenceSaveKeyStatements(const MysqlConnection& mysql, std::string_view key) {
  const SaveKey fence{std::string(key), {}};
  return {ClaimSaveKeyStatement(mysql, fence), SaveReplyStatement(mysql, fence, FenceReply())};
}

// The reply of every request under the key of a save a restore took back.
std::string RevokedReply() {
  return R"({"code":"400","message":")" + std::string(kSaveRevokedText) + R"("})";
}

std::string KeyStateReply(std::string_view state, std::string_view reply = {}) {
  std::string row = "{\"STATE\":" + JsonQuote(state);
  if (!reply.empty()) row += ",\"REPLY\":" + JsonQuote(reply);
  return BuildReply("200", "", row + "}", true);
}

}  // namespace

std::string AnswerSaveKeyQuestion(MysqlConnection& mysql, std::string_view key) {
  if (!IsSaveKey(key)) return BuildReply("300", kBadSaveKeyText);
  const std::string undecided = BuildReply(kUndecidedCode, kUndecidedText);
  if (DatabaseOutOfReach(&mysql)) return undecided;
  if (!TakeKeyQuestion(mysql)) return BuildReply(kUndecidedCode, kTooManyKeyQuestionsText);
  // The fence is the claim a save would make: it waits on a run of the key still under way, and is
  // refused as a duplicate once a run has committed the key.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!mysql.Begin()) return undecided;
    const std::vector<std::string> fence = FenceSaveKeyStatements(mysql, key);
    if (mysql.ExecuteOwn(fence[0]) && mysql.ExecuteOwn(fence[1])) {
      if (mysql.Commit()) return KeyStateReply(kKeyNotStoredState);
      // The fence may or may not have been committed: asked again, the key answers either way.
      (void)mysql.Rollback();
      return undecided;
    }
    const bool missing = SaveKeyTableMissing(mysql);
    const bool deadlock = mysql.failed_by_deadlock();
    (void)mysql.Rollback();
    // A database without the keys' table or routines is not up to date, and no save is stored there.
    if (missing) return undecided;
    if (!missing && !deadlock) break;
  }
  // The key is held (or a run of it holds its row past the lock wait, which reads as no row yet).
  std::string error;
  const std::optional<StoredKey> stored = StoredKeyRow(mysql, SaveKey{std::string(key), {}}, error);
  // A key let go after its days: held once, so never "not stored", whatever the clocks did since.
  if (stored && stored->expired()) return BuildReply(kUndecidedCode, kSaveKeyExpiredText);
  if (!stored || !stored->reply) return undecided;
  if (stored->revoked()) return KeyStateReply(kKeyRevokedState, *stored->reply);
  if (stored->digest.empty() && *stored->reply == FenceReply()) return KeyStateReply(kKeyNotStoredState);
  return KeyStateReply(kKeyStoredState, *stored->reply);
}

bool SaveKeyTableMissing(const MysqlConnection& mysql) {
  return mysql.error_number() == kNoSuchTable || mysql.error_number() == kNoSuchRoutine;
}

namespace {

// Runs `change` + " where SKEY in (...)" on the keys `select` finds, in a transaction of its own that
// takes the keys it changes and passes over those a save holds (SKIP LOCKED), read committed so that it
// holds no gap a save's claim would wait on. Answers how many it changed, or nothing with the failure.
std::optional<int> ChangeKeysNotHeld(MysqlConnection& mysql, const std::string& select,
                                     const std::string& change, std::string& failure) {
  const auto fail = [&]() -> std::optional<int> {
    failure = mysql.error().empty() ? "no database link" : mysql.error();
    (void)mysql.Rollback();
    return std::nullopt;
  };
  if (!mysql.ExecuteOwn("set transaction isolation level read committed") || !mysql.Begin()) return fail();
  const std::optional<MysqlResult> keys =
      mysql.Query(select + " limit " + std::to_string(kUpkeepBatch) + " for update skip locked");
  if (!keys) return fail();
  std::string listed;
  for (const auto& row : keys->rows)
    listed += (listed.empty() ? "" : ",") + Quoted(mysql, row[0].value_or(""));
  if (!listed.empty() && !mysql.ExecuteOwn(change + " where SKEY in (" + listed + ")")) return fail();
  if (!mysql.Commit()) return fail();
  return static_cast<int>(keys->rows.size());
}

// Runs ChangeKeysNotHeld until a run finds less than a batch, at most kUpkeepBatches times.
bool ChangeAllKeysNotHeld(MysqlConnection& mysql, const std::string& select, const std::string& change,
                          std::string& failure) {
  for (int batch = 0; batch < kUpkeepBatches; ++batch) {
    const std::optional<int> changed = ChangeKeysNotHeld(mysql, select, change, failure);
    if (!changed) return false;
    if (*changed < kUpkeepBatch) break;
  }
  return true;
}

}  // namespace

std::string DropExpiredSaveKeys(MysqlConnection& mysql, long long names_kept) {
  static std::mutex mutex;
  static std::map<std::string, std::chrono::steady_clock::time_point> last_drop;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(mutex);
    auto [entry, first] = last_drop.try_emplace(mysql.database(), now);
    if (!first && now - entry->second < std::chrono::hours(1)) return {};
    entry->second = now;
  }
  // A key expired keeps its name, so that a question about it or a request sent under it is answered
  // "result unknown", never "not stored": the host cannot tell how the clock moved since it stamped it.
  // A key kept as never stored stays so (its digest is empty): that answer holds for good; so does the
  // answer of a key whose save a restore took back.
  const std::string table = "`" + std::string(kSaveKeyTable) + "`";
  std::string failure;
  if (!ChangeAllKeysNotHeld(
          mysql,
          "select SKEY from " + table + " where (DIGEST is null or DIGEST not in ('', '" +
              std::string(kExpiredDigest) + "', '" + std::string(kRevokedDigest) +
              "')) and SJ < now() - interval " + std::to_string(kSaveKeyDays) + " day",
          "update " + table + " set REPLY = null, DIGEST = '" + std::string(kExpiredDigest) + "'", failure)) {
    return failure;
  }
  // A name goes only when it is old on MariaDB's clock and `names_kept` keys of stored saves came after
  // it: neither a clock set forward nor a flood of fences and refused claims (which spend numbers of XH
  // but leave no stored save) takes it alone. The oldest name kept by the count is the one that many
  // stored saves from the newest.
  if (names_kept < 1) names_kept = 1;
  const std::optional<MysqlResult> stored =
      mysql.Query("select count(*) from " + table + " where " + std::string(kStoredSaveRow));
  if (!stored) return mysql.error();
  if (stored->rows.empty() || std::atoll(stored->rows[0][0].value_or("0").c_str()) < names_kept) return {};
  const std::optional<MysqlResult> oldest_kept =
      mysql.Query("select XH from " + table + " where " + std::string(kStoredSaveRow) +
                  " order by XH desc limit 1 offset " + std::to_string(names_kept - 1));
  if (!oldest_kept) return mysql.error();
  if (oldest_kept->rows.empty()) return {};
  (void)ChangeAllKeysNotHeld(mysql,
                             "select SKEY from " + table + " where XH < " +
                                 std::to_string(std::atoll(oldest_kept->rows[0][0].value_or("0").c_str())) +
                                 " and SJ < now() - interval " + std::to_string(kSaveKeyNameDays) +
                                 " day order by XH",
                             "delete from " + table, failure);
  return failure;
}

std::optional<long long> NewestSaveKeyNumber(MysqlConnection& mysql) {
  const std::optional<MysqlResult> newest =
      mysql.Query("select ifnull(max(XH), 0) from `" + std::string(kSaveKeyTable) + "`");
  if (!newest || newest->rows.empty()) return std::nullopt;
  return std::atoll(newest->rows[0][0].value_or("0").c_str());
}

bool MakeArchiveKeyTable(MysqlConnection& mysql, std::string_view table) {
  return mysql.ExecuteOwn("drop temporary table if exists `" + std::string(table) + "`") &&
         mysql.ExecuteOwn("create temporary table `" + std::string(table) +
                          "` (SKEY varchar(64) character set ascii collate ascii_bin not null primary key) "
                          "engine=InnoDB");
}

bool AddArchiveKeys(MysqlConnection& mysql, std::string_view table, const std::vector<std::string>& keys) {
  constexpr std::size_t kKeysAStatement = 2000;
  std::string values;
  std::size_t listed = 0;
  const auto insert = [&] {
    if (listed == 0) return true;
    const bool inserted =
        mysql.ExecuteOwn("insert ignore into `" + std::string(table) + "` (SKEY) values " + values);
    values.clear();
    listed = 0;
    return inserted;
  };
  for (const std::string& key : keys) {
    if (!IsSaveKey(key)) continue;
    values += (listed == 0 ? "(" : ",(") + Quoted(mysql, key) + ")";
    if (++listed == kKeysAStatement && !insert()) return false;
  }
  return insert();
}

std::string RevokeKeysAfterArchive(MysqlConnection& mysql, std::string_view archive_keys,
                                   long long made_up_to) {
  const std::string table = "`" + std::string(kSaveKeyTable) + "`";
  if (!mysql.ExecuteOwn(
          "update " + table + " s left join `" + std::string(archive_keys) +
          "` a on a.SKEY = s.SKEY set s.REPLY = " + Utf8HexLiteral(RevokedReply()) + ", s.DIGEST = '" +
          std::string(kRevokedDigest) + "' where a.SKEY is null and s.XH <= " + std::to_string(made_up_to) +
          " and (s.DIGEST is null or s.DIGEST not in ('', '" + std::string(kRevokedDigest) + "'))"))
    return mysql.error().empty() ? "no database link" : mysql.error();
  return {};
}

}  // namespace vz
