// Save keys: a save sent again after its reply was lost (the link ended between the host's commit and
// the reply) must not be stored twice. A sender that gives a save a key of its own has the key stored
// with the save's reply and a digest of the request in the save's own transaction; the same request
// sent again with that key is answered with that first reply and not run again, and another request
// under the key is refused. Keys are compared exactly; a key answers with its reply a bounded time and
// keeps its name for a bounded number of keys made after it.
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
// How many of the newest keys keep their names: a key's name goes once this many keys were made after it,
// counted by the order MariaDB numbered them in (column XH), never by a clock, so that a clock set back
// or forward by any amount cannot make a stored save read as never stored, and every host on the database
// counts alike. Far more than any company makes in the days a sender asks about a save (the desk stops
// after 6 days).
inline constexpr long long kSaveKeyNamesKept = 1'000'000;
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
// and drops the names of all but the newest `names_kept` keys, at most once an hour per database in this
// process. Run on the host's own administrator link, whose clock and settings no client chose: a reply's
// age is read on MariaDB's clock, the one that stamped it. It never waits on a save's locks: a key a save
// holds is passed over until a later run. Answers the failure of a statement, or "".
std::string DropExpiredSaveKeys(MysqlConnection& mysql, long long names_kept = kSaveKeyNamesKept);

}  // namespace vz
