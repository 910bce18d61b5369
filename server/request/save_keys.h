// Save keys: a save sent again after its reply was lost (the link ended between the host's commit and
// the reply) must not be stored twice. A sender that gives a save a key of its own has the key stored
// with the save's reply and a digest of the request in the save's own transaction; the same request
// sent again with that key is answered with that first reply and not run again, and another request
// under the key is refused. Keys are compared exactly; a key answers with its reply a bounded time and
// keeps its name until it is both old and followed by many stored saves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The host's own table of save keys in each company database.
inline constexpr std::string_view kSaveKeyTable = "savekey";
// How long a key answers its repeats with its reply. Past it the key expires: it keeps its name and
// loses its reply and digest, so that the host can still tell a key it let go from one it never held.
inline constexpr int kSaveKeyDays = 7;
// A key's name (a fence's too) goes only when both hold: it is older than kSaveKeyNameDays on MariaDB's
// clock, and at least kSaveKeyNamesKept keys of stored saves were made after it (in the order MariaDB
// numbered them, column XH). Fences and refused claims are not counted, so no flood of questions or
// repeats ages a key, and no clock set forward alone does either. Both are far beyond the days a sender
// asks about a save (the desk stops after 6 days) and the saves any company makes in them.
inline constexpr int kSaveKeyNameDays = 30;
inline constexpr long long kSaveKeyNamesKept = 1'000'000;
// Questions about keys (`savekeystate`, and saves sent again under a key already held) one link may ask:
// a burst, then so many a second. Past it the link is answered undecided (kUndecidedCode) with this
// message, so that a desk's resend waits a moment and is answered then.
inline constexpr int kKeyQuestionBurst = 300;
inline constexpr int kKeyQuestionsPerSecond = 10;
inline constexpr std::string_view kTooManyKeyQuestionsText =
    "此连接询问保存结果过于频繁，请稍后再试（每秒最多 10 次）。";
// The answer (kUndecidedCode) to a question about an expired key, and to any request sent under it,
// which never runs: what became of that save can no longer be told.
inline constexpr std::string_view kSaveKeyExpiredText = "保存标识已过期，无法再确认这次保存的结果，未执行。";
// The refusal of a key that is not 1 to 64 letters, digits and "-" (a key of blanks included).
inline constexpr std::string_view kBadSaveKeyText = "保存标识无效";
// The refusal of a request whose key is already stored (or being stored) with another request.
inline constexpr std::string_view kKeyOfAnotherSaveText = "保存标识已用于另一次保存，未保存！";
// The message of a keyed `upd` run without its key (inside the sender's own transaction or table
// locks, where the host has no transaction of its own to keep the key in, or a statement that writes
// no rows): a success, but a repeat of it would run again.
inline constexpr std::string_view kKeyNotKeptText = "未按保存标识保存：再次发送会再次执行";
// The refusal of a key sent to a verb that does not keep keys, or in a place the verb does not read.
inline constexpr std::string_view kKeyNotTakenText = "此请求不接受保存标识，未保存！";
// The reply kept under a key the host was asked about and did not hold: that save never reached a
// commit, and the request arriving under the key later is answered this and never runs, so that "not
// stored", once told, stays true.
inline constexpr std::string_view kSaveNotStoredText =
    "连接中断时的这次保存没有完成，数据未保存，不会再执行。";
// The verb that asks what became of a key (field `key`), and the states its answer gives in data[0].STATE
// (with the stored reply in data[0].REPLY); an outcome not decided yet is answered with kUndecidedCode.
inline constexpr std::string_view kAskSaveKeyVerb = "savekeystate";
inline constexpr std::string_view kKeyStoredState = "stored";
inline constexpr std::string_view kKeyNotStoredState = "notstored";
inline constexpr std::string_view kKeyRevokedState = "revoked";
// The reply kept under the key of a save stored after the moment of an archive that was restored since:
// the save was taken back with the restore. Final: any request under the key is answered so and never
// runs, so that no reply names an ID or number the restored database hands out again.
inline constexpr std::string_view kSaveRevokedText = "已保存，但恢复数据库时撤销了";

// The host's routines through which a client's link claims a key, stores its reply and reads it: the
// company account holds EXECUTE on these and no right on the table.
inline constexpr std::string_view kClaimSaveKeyRoutine = "vz_claim_save_key";
inline constexpr std::string_view kStoreSaveReplyRoutine = "vz_store_save_reply";
inline constexpr std::string_view kReadSaveKeyRoutine = "vz_read_save_key";
// The refusal of a keyed save on a database that lacks the keys' table or routines (not up to date).
inline constexpr std::string_view kSaveKeysMissingText = "数据库尚未升级（缺少保存标识表），未保存！";

// Makes the table where it is missing and brings an older one to the current form (the request digest,
// keys compared exactly), on the administrator's link: at provisioning and by the migrations, never in
// a save's path. False with the connection's error.
[[nodiscard]] bool EnsureSaveKeyTable(MysqlConnection& mysql);
bool IsSaveKey(std::string_view key);

// A keyed request: its key and the digest (SHA-256, hex) of the verb and of the request text as the
// host received it, less the `savekey` field and the end marker.
struct SaveKey {
  std::string key;
  std::string digest;
  bool empty() const { return key.empty(); }
};
// The key of `request` given as `key`, as sent: a key with blanks is no key (IsSaveKey refuses it), never
// one run without its key. Empty when the request has none.
SaveKey KeyOfRequest(std::string_view request, std::string_view key);
// The request field `savekey`, and the verb and request text the digest is made of.
SaveKey KeyOfRequest(std::string_view request);

// A verb's reply with its failure code and a message (the bill verbs add their empty data).
using SaveReplyOf = std::function<std::string(std::string_view code, std::string_view message)>;

// What a keyed save answers before it runs: the stored reply of the same request, the refusal of
// another request stored under the key, or undecided (kUndecidedCode) while the key's outcome cannot be
// read (no database link, the table unreadable) or its run ended without a reply. Nothing when the key
// is free: then the save runs.
std::optional<std::string> AnswerOfStoredKey(MysqlConnection& mysql, const SaveKey& key,
                                             std::string_view failure_code, const SaveReplyOf& reply_of);
// What a keyed save answers when its claim failed (call before the rollback; it rolls back itself
// where it answers): the key was stored meanwhile (its reply, or the refusal of another request), or
// undecided (kUndecidedCode): the claim waited past the lock wait behind another connection's run of the
// key, the link dropped, the key's row cannot be read or holds no reply. Nothing only when the server
// gave the claim up to end a deadlock: the save runs again from its start.
std::optional<std::string> AnswerOfFailedClaim(MysqlConnection& mysql, const SaveKey& key,
                                               std::string_view failure_code, const SaveReplyOf& reply_of);
// The reply of a keyed save whose commit may or may not have reached the database (the link dropped
// while it was under way): undecided, so that the sender sends the same request again.
std::string UndecidedSaveReply(const SaveReplyOf& reply_of);
// The link to the database dropped: a commit sent on it may have been made.
bool CommitInDoubt(const MysqlConnection& mysql);
// The connection's link to the database is closed or dropped (the server down or restarting, the link
// killed): a key's outcome can be neither read nor claimed until it is opened again.
bool DatabaseOutOfReach(const MysqlConnection* mysql);
// The answer of a keyed save that failed with `failure`: undecided when the database was out of reach
// as it failed (what the save did, if anything, is read by its repeat under the same key), else
// `failure`; an unkeyed save's failure as it is. Judged as the save failed, before its rollback: a
// rollback that finds the link gone after a statement's own refusal leaves that refusal final.
std::string KeyedFailure(bool out_of_reach, const SaveKey& key, std::string failure,
                         const SaveReplyOf& reply_of);

// The statements a keyed save runs in its transaction: first the claim of the key (a second save with
// the same key waits on it), and, before the commit, its reply. Each calls a host's routine, which the
// net refuses from clients: run them with MysqlConnection::ExecuteOwn.
std::string ClaimSaveKeyStatement(const MysqlConnection& mysql, const SaveKey& key);
std::string SaveReplyStatement(const MysqlConnection& mysql, const SaveKey& key, std::string_view reply);
// The reply `before` + the id of the transaction's last insert as MariaDB holds it when the statement runs
// (LAST_INSERT_ID()) + `after`, stored as SaveReplyStatement stores a reply.
std::string SaveReplyAroundInsertIdStatement(const MysqlConnection& mysql, const SaveKey& key,
                                             std::string_view before, std::string_view after);
// The answer to the question what became of `key`: its stored reply; "not stored" when the key is
// not held, after keeping it (with kSaveNotStoredText and no digest) in the same transaction that found
// it free, so that a save still on its way under it never runs; undecided while a run of the key has not
// finished or its row cannot be read or claimed.
std::string AnswerSaveKeyQuestion(MysqlConnection& mysql, std::string_view key);
// The statements that make the routines (the migrations run them on the administrator's link).
std::vector<std::string> SaveKeyRoutineStatements();
// The claim failed because the database has no table of keys or no routines (not up to date).
bool SaveKeyTableMissing(const MysqlConnection& mysql);
// Expires the keys stamped more than kSaveKeyDays ago (their reply and digest dropped, their name kept)
// and drops the names (fences' too) stamped more than kSaveKeyNameDays ago that `names_kept` keys of
// stored saves followed, at most once an hour per database in this process. Run on the host's own
// administrator link, whose clock and settings no client chose: a reply's age is read on MariaDB's clock, the
// one that stamped it. It never waits on a save's locks: a key a save holds is passed over until a later run.
// Answers the failure of a statement, or "".
std::string DropExpiredSaveKeys(MysqlConnection& mysql, long long names_kept = kSaveKeyNamesKept);

// The newest key number (XH) the table holds, 0 for none; nothing with the failure in the connection.
std::optional<long long> NewestSaveKeyNumber(MysqlConnection& mysql);
// After a restore, on the administrator's link: every key of a stored save numbered up to `made_up_to`
// (the keys made before the restore began) whose name `archive_keys` does not hold gets the final reply
// kSaveRevokedText: its save was made after the archive's moment and the restore took it back. Keys the
// archive holds keep their replies; fences stay "not stored". `archive_keys` names a table of the same
// link with a column SKEY. Answers the failure, or "".
std::string RevokeKeysAfterArchive(MysqlConnection& mysql, std::string_view archive_keys,
                                   long long made_up_to);
// The table RevokeKeysAfterArchive reads, made on the link (a temporary table, empty) and filled with
// `keys` (each a plain key; others are passed over). False with the connection's error.
[[nodiscard]] bool MakeArchiveKeyTable(MysqlConnection& mysql, std::string_view table);
[[nodiscard]] bool AddArchiveKeys(MysqlConnection& mysql, std::string_view table,
                                  const std::vector<std::string>& keys);

}  // namespace vz
