// `upd` and `begin`: single statements and whole save batches, with the batch's own statement forms
// (id placeholders, numbering directives, stock lines) settled on the batch's connection. A save that
// the server gives up to end a deadlock is run again from its start.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json_object.h"
#include "common/text.h"
#include "server/mysql/client_statements.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/stored_values.h"
#include "server/request/batch_time_guard.h"
#include "server/request/deadlock_rerun.h"
#include "server/request/reply.h"
#include "server/request/request_message.h"
#include "server/request/save_keys.h"
#include "server/request/sql_handler.h"

namespace vz {
namespace {

constexpr std::string_view kAutoNumber = "[自动]";
constexpr std::string_view kLastInsertIdQuery = "SELECT LAST_INSERT_ID() as id";
// The words that open and close a hold (IsHoldStatement).
constexpr std::string_view kHoldBegin = "BEGIN NOT ATOMIC";
constexpr std::string_view kHoldEnd = " END";
// Holds run as one compound up to this much text.
constexpr std::size_t kMostHoldText = 256 * 1024;

long long LastInsertIdOf(const MysqlResult& result) {
  if (result.rows.empty()) return 0;
  return LeadingInteger(result.Get(0, "id").value_or(""));
}

bool HasConnection(const MysqlConnection* mysql) {
  return mysql != nullptr && mysql->connected();
}

// A keyed write's reply with its code and message.
std::string ReplyOf(std::string_view code, std::string_view message) {
  return BuildReply(code, message);
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A statement that only reads or changes rows: it neither ends nor starts a transaction and does
// nothing that a rollback leaves behind, so a transaction made of such statements may run again.
bool IsRowStatement(std::string_view statement) {
  if (IsPlainSelect(statement)) return true;
  // The first word decides: "replace" is the longest, and one character more tells it ends there.
  const std::string lower = AsciiLower(Trim(statement).substr(0, 8));
  for (std::string_view word : {"insert", "update", "delete", "replace"}) {
    if (lower.starts_with(word) &&
        (lower.size() == word.size() || !std::isalnum(static_cast<unsigned char>(lower[word.size()])))) {
      return true;
    }
  }
  return false;
}

// The name that a registration "_name_ insert ..." gives: from its first underscore up to and
// including the next one.
std::string RegisteredName(std::string_view statement) {
  const std::size_t close = statement.find('_', 1);
  return std::string(statement.substr(0, close == std::string_view::npos ? close : close + 1));
}

bool IsDirective(std::string_view statement) {
  return (statement.starts_with("clBH") || statement.starts_with("clbasebh")) && Contains(statement, "_");
}

// Where the text of one quoted value lies in a statement, its quotes excluded.
struct QuotedValue {
  std::size_t start;
  std::size_t length;
};

// Every quoted value ('...' or "...") of a statement, read as the server reads it: a backslash
// escapes the next character and a doubled quote stands for one. Names in backquotes are skipped, so
// that a quote inside them opens nothing.
std::vector<QuotedValue> QuotedValues(std::string_view statement) {
  std::vector<QuotedValue> values;
  for (std::size_t at = 0; at < statement.size(); ++at) {
    const char quote = statement[at];
    if (quote != '\'' && quote != '"' && quote != '`') continue;
    const std::size_t start = at + 1;
    std::size_t end = start;
    while (end < statement.size()) {
      if (statement[end] == '\\' && quote != '`') {
        end += 2;
      } else if (statement[end] == quote && end + 1 < statement.size() && statement[end + 1] == quote) {
        end += 2;
      } else if (statement[end] == quote) {
        break;
      } else {
        ++end;
      }
    }
    if (end >= statement.size()) break;  // an unclosed quote: the server refuses the statement anyway
    if (quote != '`') values.push_back({start, end - start});
    at = end;
  }
  return values;
}

// What MariaDB does to the batch's transaction at a statement: LOCK TABLES and UNLOCK TABLES commit it.
SessionStep TableLockStep(std::string_view statement) {
  const SessionStep step = SessionStepOf(statement);
  return step == SessionStep::kLocksTables || step == SessionStep::kUnlocksTables ? step : SessionStep::kNone;
}

// The refusal of a statement that MariaDB would let commit the batch's transaction where it stands.
std::string MisplacedLockRefusal(SessionStep step) {
  if (step == SessionStep::kLocksTables)
    return "LOCK TABLES 只能是保存批次的第一条语句（数据库执行它时会提交它之前的语句），整批没有保存！";
  return "UNLOCK TABLES 只能是保存批次的最后一条语句（数据库执行它时会提交它之前的语句），整批没有保存！";
}

// The refusal of a batch that ran past its whole time.
std::string BatchTimeRefusal(std::chrono::milliseconds whole_time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(whole_time).count();
  return "保存批次运行超过 " + std::to_string(seconds) + " 秒，已结束并撤销，整批没有保存！";
}

// A batch whose first statement locks tables: its transaction runs under them with autocommit off.
bool LocksTablesFirst(std::string_view request) {
  return TableLockStep(Trim(ExtractField(request, "sql1"))) == SessionStep::kLocksTables;
}

}  // namespace

// A save's hold of what its window showed: a compound statement made only of checks that end the batch
// with a message ("IF <condition> THEN SIGNAL ...; END IF;"). It reads rows and nothing else, so a batch
// holding it may run again after a deadlock like one of plain row statements. It is read twice: by the
// grammar of the client statement reader, as MariaDB reads it (IsHoldCompound), and in the very form the
// desk writes it, which the batch joins holds by: quoted values blanked, so that a message or value
// cannot make another statement look like one.
bool IsHoldStatement(std::string_view statement) {
  if (!IsHoldCompound(statement)) return false;
  constexpr std::string_view kBegin = kHoldBegin;
  constexpr std::string_view kEnd = kHoldEnd;
  constexpr std::string_view kSignal = " THEN SIGNAL SQLSTATE '";
  constexpr std::string_view kMessage = "' SET MESSAGE_TEXT = '";
  constexpr std::string_view kEndIf = "; END IF;";
  if (!statement.starts_with("BEGIN NOT ATOMIC IF ")) return false;
  std::string shape(statement);
  for (const QuotedValue& value : QuotedValues(statement))
    shape.replace(value.start, value.length, value.length, ' ');
  // Read by hand rather than by a regular expression: a hold of many rows is long, and a backtracking
  // matcher's depth grows with the text.
  std::string_view rest(shape);
  rest.remove_prefix(kBegin.size());
  if (!rest.ends_with(kEnd)) return false;
  rest.remove_suffix(kEnd.size());
  const auto blanks_then = [](std::string_view& text, std::string_view after, bool one_at_least) {
    const std::size_t blanks = text.find_first_not_of(' ');
    if (blanks == std::string_view::npos || (one_at_least && blanks == 0)) return false;
    text.remove_prefix(blanks);
    if (!text.starts_with(after)) return false;
    text.remove_prefix(after.size());
    return true;
  };
  // Each check: " IF <condition> THEN SIGNAL SQLSTATE '…' SET MESSAGE_TEXT = '…'; END IF;", the
  // condition holding no ";", so it cannot end the check and start another statement.
  while (!rest.empty()) {
    if (!rest.starts_with(" IF ")) return false;
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) return false;
    std::string_view check = rest.substr(0, semicolon);
    const std::size_t signal = check.rfind(kSignal);
    if (signal == std::string_view::npos || signal <= 4) return false;
    check.remove_prefix(signal + kSignal.size());
    if (!blanks_then(check, kMessage, true)) return false;
    if (!check.empty() && check.find_first_not_of(' ') != check.size() - 1) return false;
    if (check.empty() || check.back() != '\'') return false;
    rest.remove_prefix(semicolon);
    if (!rest.starts_with(kEndIf)) return false;
    rest.remove_prefix(kEndIf.size());
  }
  return true;
}

std::optional<std::vector<std::string>> RequestHolds(std::string_view request) {
  std::vector<std::string> holds;
  for (int n = 1;; ++n) {
    std::string hold = Trim(ExtractField(request, "hold" + std::to_string(n)));
    if (hold.empty()) return holds;
    if (!IsHoldStatement(hold)) return std::nullopt;
    holds.push_back(std::move(hold));
  }
}

namespace {

// The ids a batch has registered, in registration order; a name may appear more than once and the
// newest entry wins.
class Placeholders {
 public:
  void Register(std::string name) { entries_.emplace_back(std::move(name), std::string()); }
  // The newest entry of the name, or nullptr.
  const std::string* Find(std::string_view name) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->first == name) return &it->second;
    }
    return nullptr;
  }
  // The newest entry has no id yet: the statement that runs next is the one it registered, or
  // follows one that had no id to give.
  bool NewestUnsettled() const { return !entries_.empty() && entries_.back().second.empty(); }
  // After a statement ran: the newest entry, while still without id, takes the connection's.
  void SettleNewest(MysqlConnection& mysql) {
    if (NewestUnsettled()) SettleNewestWith(GetLastInsertId(mysql));
  }
  void SettleNewestWith(long long id) {
    if (NewestUnsettled()) entries_.back().second = std::to_string(id);
  }
  // One member per name that has an id, in registration order; a later id replaces an earlier one.
  std::string ToJson() const {
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& entry : entries_) {
      const auto& [name, id] = entry;
      if (name.empty() || id.empty()) continue;
      auto same = std::find_if(members.begin(), members.end(),
                               [&entry](const auto& m) { return m.first == entry.first; });
      if (same != members.end()) {
        same->second = id;
      } else {
        members.emplace_back(name, id);
      }
    }
    std::string json = "{";
    for (const auto& [name, id] : members) {
      if (json.size() > 1) json += ',';
      json += JsonQuote(name) + ":" + JsonQuote(id);
    }
    return json + "}";
  }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// The statement that locks the kind rows of every numbering directive of the batch before any
// statement runs; empty when the batch has none. The transaction's first plain read fixes what later
// reads see; taken after these locks, it already holds the numbers that other batches of the same
// kinds committed, so no number is handed out twice.
std::string NumberedKindsLock(std::string_view request) {
  std::set<long long> kinds;
  for (int n = 1;; ++n) {
    const std::string statement = Trim(ExtractField(request, "sql" + std::to_string(n)));
    if (statement.empty()) break;
    if (!statement.starts_with("clBH,")) continue;
    std::vector<std::string_view> parts;
    std::string_view rest = statement;
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;
         rest.remove_prefix(comma + 1)) {
      parts.push_back(rest.substr(0, comma));
    }
    if (parts.size() < 4) continue;
    const long long kind = LeadingInteger(Trim(parts[3]));
    if (kind > 0) kinds.insert(kind);
  }
  if (kinds.empty()) return {};
  std::string ids;
  for (long long kind : kinds) ids += (ids.empty() ? "" : ",") + std::to_string(kind);
  return "select ID from klb where ID in (" + ids + ") order by ID for update";
}

// Statements whose preparation reads the database: everything before them has to have run.
bool PreparesFromDatabase(std::string_view statement) {
  return statement.starts_with("_pjkc") || statement.starts_with("clBH") || statement.starts_with("clbasebh");
}

// Runs the statements of one batch inside its transaction; the first failure ends it. Each round
// trip to the server costs the host a send, a wait and a wake-up, so statements are held back and
// sent together while nothing still to prepare depends on them: the transaction's start, and then
// plain row statements, each a single statement (SplitsCleanly), up to a registration's statement
// with the id query after it, a statement whose preparation reads the database, a statement run
// alone, or the end before the commit. The server stops at the first that fails, so what runs,
// what fails and with which message is what running them one by one gives.
class BatchRun {
 public:
  // A batch whose first statement locks tables (`under_lock`) begins no transaction: its lock would
  // commit it. The run ends with the bound's refusal once `deadline` has passed.
  BatchRun(SqlHandler& handler, MysqlConnection& mysql, bool under_lock,
           std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds whole_time)
      : handler_(handler),
        mysql_(mysql),
        under_lock_(under_lock),
        deadline_(deadline),
        whole_time_(whole_time),
        time_guard_(mysql, deadline) {
    if (!under_lock_) Hold("begin", Held::kBegin);
  }
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Empty when every statement ran, else the failure text.
  std::string Run(std::string_view request) {
    if (!under_lock_) {
      std::string failure = LockNumberedKinds(request);
      if (!failure.empty()) return failure;
    }
    for (int n = 1;; ++n) {
      std::string statement = Trim(ExtractField(request, "sql" + std::to_string(n)));
      if (statement.empty()) return {};
      if (std::string failure = TimeLeft(); !failure.empty()) return AfterHeld(std::move(failure));
      if (PreparesFromDatabase(statement)) {
        std::string failure = RunHeld();
        if (!failure.empty()) return failure;
      }
      std::string failure = Prepare(statement);
      // A batch is one transaction, begun and committed by the host, of statements from the list of the
      // verbs that write: nothing in it begins, ends or splits that transaction.
      if (failure.empty() && statement != "0")
        failure = ClientStatementRefusal(statement, ClientVerbKind::kSaveBatch);
      // MariaDB commits at a table lock's statement: one stands only where it commits nothing of the
      // batch, a lock first (before anything ran), an unlock last (the host commits before it).
      const SessionStep step = failure.empty() ? TableLockStep(statement) : SessionStep::kNone;
      if (step == SessionStep::kLocksTables && !(n == 1 && under_lock_)) failure = MisplacedLockRefusal(step);
      if (step == SessionStep::kUnlocksTables &&
          !Trim(ExtractField(request, "sql" + std::to_string(n + 1))).empty())
        failure = MisplacedLockRefusal(step);
      if (!failure.empty()) return AfterHeld(std::move(failure));
      // The tables are let go after the commit, at the batch's end.
      if (step == SessionStep::kUnlocksTables) return {};
      failure = Execute(statement);
      if (!failure.empty()) return failure;
      if (step == SessionStep::kLocksTables) {
        // Under the lock the rest is one transaction that only the host's commit or rollback ends:
        // START TRANSACTION would let the tables go.
        if (!mysql_.ExecuteOwn("SET autocommit=0")) return mysql_.error();
        failure = LockNumberedKinds(request);
        if (!failure.empty()) return failure;
      }
    }
  }

  // Claims the batch's save key first thing in its transaction. The claim goes to the server with the
  // transaction's start and the statements after it, so a keyed save makes no exchange more than the same
  // save without its key; the server stops at it when it fails, and claim_failed() then tells so.
  void ClaimKey(const SaveKey& key) { Hold(ClaimSaveKeyStatement(mysql_, key), Held::kClaim); }

  // Commits the transaction; empty when it did, else the failure text. The commit is sent only once
  // every statement has answered: statements sent together run to their end on the server even when
  // the host dies before them, and only a commit that never came makes their transaction go back.
  // A keyed batch stores its reply with the key in the same transaction, sent with the commit: the host's
  // own statement, with nothing in it to look at before the commit.
  std::string Commit(const SaveKey& key = {}, std::string_view reply = {}) {
    std::string failure = RunHeld();
    if (!failure.empty()) return failure;
    // From here on the batch is not ended by its bound, so that no commit is cut; past it, nothing commits.
    time_guard_.Stop();
    if (time_over()) return TimeRefusal();
    if (!key.empty()) Hold(SaveReplyStatement(mysql_, key, reply), Held::kReply);
    Hold(std::string(MysqlConnection::kCommit), Held::kStatement);
    failure = RunHeld();
    commit_in_doubt_ = !failure.empty() && CommitInDoubt(mysql_);
    return failure;
  }

  const Placeholders& placeholders() const { return placeholders_; }
  // Every statement run so far only read or changed rows.
  bool rows_only() const { return rows_only_; }
  // The transaction's start failed: nothing ran.
  bool begin_failed() const { return begin_failed_; }
  // The claim of the save key failed (the connection's error tells why): nothing after it ran.
  bool claim_failed() const { return claim_failed_; }
  // The link dropped while the commit was on its way: the server may have made it.
  bool commit_in_doubt() const { return commit_in_doubt_; }
  // The batch's whole time is over: whatever failed then was ended by the bound.
  bool time_over() const { return std::chrono::steady_clock::now() >= deadline_; }
  std::string TimeRefusal() const { return BatchTimeRefusal(whole_time_); }

 private:
  // What a statement held back is to the batch. The key's claim and reply call the host's routines: they
  // go with the others as the host's own statements (their warnings not read as a client's).
  enum class Held { kBegin, kClaim, kStatement, kIdQuery, kReply };

  static bool IsOwn(Held kind) { return kind == Held::kClaim || kind == Held::kReply; }

  void Hold(std::string statement, Held kind) {
    held_.push_back(std::move(statement));
    held_kinds_.push_back(kind);
  }

  // Sends the holds waiting to run, then the statements held back; empty when all ran, else the failure
  // of the one that failed.
  std::string RunHeld() {
    if (!pending_checks_.empty() || !held_.empty()) {
      if (std::string failure = TimeLeft(); !failure.empty()) return failure;
    }
    if (!pending_checks_.empty()) {
      const std::string holds =
          std::string(kHoldBegin) + std::exchange(pending_checks_, {}) + std::string(kHoldEnd);
      if (!mysql_.Execute(holds)) return mysql_.error();
    }
    if (held_.empty()) return {};
    const std::vector<std::string> statements = std::exchange(held_, {});
    const std::vector<Held> kinds = std::exchange(held_kinds_, {});
    return RunTogether(statements, kinds);
  }

  // Sends statements held back together; empty when all ran, else the failure of the one that failed.
  std::string RunTogether(std::span<const std::string> held, std::span<const Held> kinds) {
    // While everything run so far only read or changed rows, the batch can run again from its start, so
    // only statements that may well warn are looked at; one that warned unforeseen runs it again.
    const auto own = std::make_unique<bool[]>(kinds.size());
    std::transform(kinds.begin(), kinds.end(), own.get(), IsOwn);
    const std::vector<MysqlResult> results = mysql_.QueryTogether(
        held, rows_only_ ? MysqlConnection::Foresight::kForeseen : MysqlConnection::Foresight::kLookAtEach,
        std::span<const bool>(own.get(), kinds.size()));
    if (results.size() >= kinds.size()) {
      if (kinds.back() == Held::kIdQuery) {
        placeholders_.SettleNewestWith(LastInsertIdOf(results[kinds.size() - 1]));
      }
      return {};
    }
    switch (kinds[results.size()]) {
      case Held::kBegin:
        begin_failed_ = true;
        break;
      case Held::kIdQuery:
        // The link dropped: no id came, and nothing after it could run; the failure says so.
        if (mysql_.lost()) return mysql_.error();
        // Held last, so nothing after it was left out; a failed id query gives 0, as alone.
        placeholders_.SettleNewestWith(0);
        return {};
      case Held::kClaim:
        claim_failed_ = true;
        break;
      case Held::kReply:
      case Held::kStatement:
        break;
    }
    return mysql_.error();
  }

  // A refusal found before a statement is sent comes after the statements held back before it: the
  // failure of one of those, which ran first, wins.
  std::string AfterHeld(std::string refusal) {
    std::string earlier = RunHeld();
    return earlier.empty() ? refusal : earlier;
  }

  // Turns the batch's own statement forms into the statement to run; a failure text when refused.
  std::string Prepare(std::string& statement) {
    if (statement.starts_with("_pjkc")) {
      statement = handler_.ApplyStockLine(mysql_, statement);
      return Contains(statement, "error:") ? statement : std::string();
    }
    if (statement.starts_with("_")) {
      std::string name = RegisteredName(statement);
      statement.erase(0, name.size());
      placeholders_.Register(std::move(name));
      return {};
    }
    if (!Contains(statement, "_")) return {};
    const std::string lookup_failure =
        IsDirective(statement) ? ResolveDirectiveReference(statement) : ResolveQuotedReferences(statement);
    if (statement.starts_with("clBH")) {
      statement = handler_.AllocateDocumentNumber(mysql_, statement);
      if (Contains(statement, "error:")) return statement;
      if (Contains(statement, kAutoNumber)) return "编号处理中有[自动]，不能保存 " + statement;
    } else if (statement.starts_with("clbasebh")) {
      statement = handler_.AllocateBaseNumber(mysql_, statement);
      if (Contains(statement, "error:")) return statement;
    }
    return lookup_failure;
  }

  // A reference is a quoted value that is exactly a registered name, so typed text that merely
  // contains an underscore name is never touched. Each takes the id of the name's newest
  // registration; the first reference whose registration has no id yet gives the failure text.
  std::string ResolveQuotedReferences(std::string& statement) const {
    std::string failure;
    const std::vector<QuotedValue> values = QuotedValues(statement);
    // From the last value back, so that a replacement moves no value still to be read.
    for (auto value = values.rbegin(); value != values.rend(); ++value) {
      const std::string_view text = std::string_view(statement).substr(value->start, value->length);
      if (!text.starts_with('_')) continue;
      const std::string* id = placeholders_.Find(text);
      if (id == nullptr) continue;
      if (id->empty()) {
        failure = MissingIdText(text);
      } else {
        statement.replace(value->start, value->length, *id);
      }
    }
    return failure;
  }

  // In a numbering directive the record's id is its second field.
  std::string ResolveDirectiveReference(std::string& statement) const {
    const std::size_t start = statement.find(',');
    if (start == std::string::npos) return {};
    std::size_t end = statement.find(',', start + 1);
    if (end == std::string::npos) end = statement.size();
    const std::string_view field = std::string_view(statement).substr(start + 1, end - start - 1);
    const std::string* id = placeholders_.Find(field);
    if (id == nullptr) return {};
    if (id->empty()) return MissingIdText(field);
    statement.replace(start + 1, field.size(), *id);
    return {};
  }

  static std::string MissingIdText(std::string_view name) {
    return "没有获取" + std::string(name) + "，可能SQL语句排列错误！";
  }

  std::string Execute(const std::string& statement) {
    if (statement == "0") return {};  // a stock line that moves nothing
    std::string refusal = CheckWhereClause(statement);
    if (!refusal.empty()) return AfterHeld(std::move(refusal));
    if (IsRowStatement(statement) && SplitsCleanly(statement)) {
      Hold(statement, Held::kStatement);
      if (!placeholders_.NewestUnsettled()) return {};
      // The id of a registration: the statements after it may need it.
      Hold(std::string(kLastInsertIdQuery), Held::kIdQuery);
      return RunHeld();
    }
    // Holds that follow each other run as one compound, their checks in the order they came: the first
    // that fails ends it with its own message, as it would alone, and the holds cost one exchange.
    if (IsHoldStatement(statement) && !placeholders_.NewestUnsettled()) {
      const std::string_view checks = std::string_view(statement).substr(
          kHoldBegin.size(), statement.size() - kHoldBegin.size() - kHoldEnd.size());
      if (!held_.empty() || pending_checks_.size() + checks.size() > kMostHoldText) {
        std::string failure = RunHeld();
        if (!failure.empty()) return failure;
      }
      pending_checks_ += checks;
      return {};
    }
    std::string failure = RunHeld();
    if (!failure.empty()) return failure;
    if (failure = TimeLeft(); !failure.empty()) return failure;
    rows_only_ = rows_only_ && (IsRowStatement(statement) || IsHoldStatement(statement));
    if (!mysql_.Execute(statement)) return mysql_.error();
    placeholders_.SettleNewest(mysql_);
    // The id query's link dropped: the id read as 0 would be refused later as a wrong number.
    if (mysql_.lost()) return mysql_.error();
    return {};
  }

  // Locks the kind rows of the batch's numbering directives (NumberedKindsLock), if any.
  std::string LockNumberedKinds(std::string_view request) {
    const std::string lock = NumberedKindsLock(request);
    return lock.empty() ? std::string() : Execute(lock);
  }

  // The bound's refusal once the batch's time is over (a statement running then is ended by the guard).
  std::string TimeLeft() const { return time_over() ? TimeRefusal() : std::string(); }

  SqlHandler& handler_;
  MysqlConnection& mysql_;
  const bool under_lock_;
  const std::chrono::steady_clock::time_point deadline_;
  const std::chrono::milliseconds whole_time_;
  // Ends the statement running once the deadline passes, until the commit.
  BatchTimeGuard time_guard_;
  Placeholders placeholders_;
  std::vector<std::string> held_;
  std::vector<Held> held_kinds_;
  // The checks of holds not sent yet (their compounds without the words that open and close them).
  std::string pending_checks_;
  bool rows_only_ = true;
  bool begin_failed_ = false;
  bool claim_failed_ = false;
  bool commit_in_doubt_ = false;
};

}  // namespace

std::string CheckWhereClause(std::string_view statement) {
  constexpr std::string_view kWhere = "where";
  // ASCII letters only: a byte from 0x80 never reads as one of these.
  const auto where =
      std::search(statement.begin(), statement.end(), kWhere.begin(), kWhere.end(),
                  [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b; });
  if (where != statement.end()) return {};
  if (IsUpdateOrDeleteStatement(statement)) {
    return "更新或删除语句中没有where关键字\r\n\r\n  " + std::string(statement);
  }
  return {};
}

long long GetLastInsertId(MysqlConnection& mysql) {
  std::optional<MysqlResult> result = mysql.Query(kLastInsertIdQuery);
  return result ? LastInsertIdOf(*result) : 0;
}

std::uint64_t SqlHandler::GetAffectedRows(const MysqlConnection& mysql) {
  return mysql.affected_rows();
}

std::string SqlHandler::Update(MysqlConnection* mysql, std::string_view sql, const SaveKey& save_key) {
  if (!save_key.empty() && !IsSaveKey(save_key.key)) return BuildReply("400", kBadSaveKeyText);
  if (!HasConnection(mysql))
    return KeyedFailure(DatabaseOutOfReach(mysql), save_key, BuildReply("400", kNoMysqlConnectionMessage),
                        ReplyOf);
  std::string refusal = ClientStatementRefusal(sql, ClientVerbKind::kWrites);
  if (refusal.empty()) refusal = CheckWhereClause(sql);
  if (!refusal.empty()) return BuildReply("400", refusal);
  const bool insert = Contains(AsciiUpper(sql), "INSERT ");
  // Outside a transaction the statement is its own, which a deadlock rolls back whole.
  const bool alone = !mysql->in_transaction() && IsRowStatement(sql);
  if (!save_key.empty()) {
    // The key is kept in a transaction of the statement's own, whatever the statement's text reads as.
    // Inside the sender's transaction or its table locks there is none, nor for a statement that
    // begins or ends a transaction or locks tables itself.
    if (!mysql->in_transaction() && !mysql->tables_locked() && SessionStepOf(sql) == SessionStep::kNone)
      return KeyedUpdate(*mysql, sql, save_key, insert);
  }
  // Its reply must not pass for a keyed one: a repeat of it runs again.
  const std::string_view message = save_key.empty() ? std::string_view() : kKeyNotKeptText;
  // A statement runs in a transaction of its own whatever its text reads as, so that a refused value
  // leaves nothing behind; under LOCK TABLES the connection makes that one itself, keeping the locks.
  const bool own_transaction = !mysql->in_transaction() && mysql->check_stored_values() &&
                               !mysql->tables_locked() && SessionStepOf(sql) == SessionStep::kNone;
  for (int run = 1;; ++run) {
    bool ran = false;
    {
      DeadlockRerunTurn turn(*mysql, run);
      if (!own_transaction) {
        ran = mysql->Execute(sql);
      } else if (SplitsCleanly(sql)) {
        const std::string together[] = {"start transaction", std::string(sql)};
        ran = mysql->QueryTogether(together).size() == 2;
      } else {
        ran = mysql->Begin() && mysql->Execute(sql);
      }
    }
    if (ran) break;
    const std::string failure = mysql->error();
    const bool deadlock = mysql->failed_by_deadlock();
    // A refused value ends the transaction it ran in, whoever began it: nothing of it is stored.
    if (own_transaction || mysql->error_number() == MysqlConnection::kStoredValueRefused)
      (void)mysql->Rollback();
    if (!RunAgainAfterDeadlock(deadlock, alone, run, failure)) return BuildReply("400", failure);
  }
  // The id is read first: for an insert the affected rows are then those of the id query.
  std::string id;
  std::string affected;
  if (own_transaction) {
    // The statement was looked at, so the commit may go with the id query.
    const std::string statement_affected = std::to_string(GetAffectedRows(*mysql));
    std::vector<std::string> statements{std::string(MysqlConnection::kCommit)};
    if (insert) statements.insert(statements.begin(), std::string(kLastInsertIdQuery));
    const std::vector<MysqlResult> results = mysql->QueryTogether(statements);
    if (results.size() < statements.size()) {
      const std::string failure = mysql->error();
      (void)mysql->Rollback();
      return BuildReply("400", failure);
    }
    if (insert) id = std::to_string(LastInsertIdOf(results[0]));
    affected = insert ? std::to_string(results[0].rows.size()) : statement_affected;
  } else {
    if (insert) id = std::to_string(GetLastInsertId(*mysql));
    affected = std::to_string(GetAffectedRows(*mysql));
  }
  return BuildReply("200", message, "{\"id\":" + JsonQuote(id) + ",\"affrows\":" + JsonQuote(affected) + "}",
                    true);
}

namespace {

// How a keyed `upd` whose statement ran ends.
struct KeyedClose {
  std::string reply;    // the reply stored with the key, when committed
  std::string failure;  // what failed, the transaction still to be rolled back
  bool in_doubt = false;
};

// Ends a keyed `upd` whose statement ran, in one exchange: its id read (an insert), its reply stored with
// the key, and the commit. The reply is the one the same `upd` gives without its key; the stored one takes
// an insert's id from MariaDB as it stores it, the very id the query beside it reads.
KeyedClose CloseKeyedUpdate(MysqlConnection& mysql, const SaveKey& key, bool insert) {
  // For an insert the affected rows are those of the id query, as an unkeyed insert answers: its one row.
  const std::string affected = insert ? "1" : std::to_string(SqlHandler::GetAffectedRows(mysql));
  const auto reply_with = [&affected](std::string_view id) {
    return BuildReply("200", "", "{\"id\":" + JsonQuote(id) + ",\"affrows\":" + JsonQuote(affected) + "}",
                      true);
  };
  std::vector<std::string> closing;
  if (insert) {
    // The reply without its id, split where the id goes.
    const std::string without_id = reply_with("");
    constexpr std::string_view kIdOpens = R"({"id":")";
    const std::size_t at = without_id.find(kIdOpens) + kIdOpens.size();
    closing.emplace_back(kLastInsertIdQuery);
    closing.push_back(SaveReplyAroundInsertIdStatement(mysql, key, std::string_view(without_id).substr(0, at),
                                                       std::string_view(without_id).substr(at)));
  } else {
    closing.push_back(SaveReplyStatement(mysql, key, reply_with("")));
  }
  closing.emplace_back(MysqlConnection::kCommit);
  const bool own[] = {false, true, false};
  const std::vector<MysqlResult> results =
      mysql.QueryTogether(closing, MysqlConnection::Foresight::kLookAtEach,
                          std::span<const bool>(insert ? own : own + 1, closing.size()));
  if (results.size() < closing.size()) {
    // Where the link dropped, the text had gone out whole: the server may have made the commit.
    return {{}, mysql.error(), CommitInDoubt(mysql)};
  }
  return {reply_with(insert ? std::to_string(LastInsertIdOf(results[0])) : std::string()), {}, false};
}

}  // namespace

std::string SqlHandler::KeyedUpdate(MysqlConnection& mysql, std::string_view sql, const SaveKey& key,
                                    bool insert) {
  const SaveReplyOf reply_of = ReplyOf;
  // The claim goes to the server with the transaction's start and the statement (when a ';' after it ends
  // it as one), the reply with the commit, so the key costs no exchange of its own. A request sent again
  // under the key of one stored fails at its claim: answered as that one was, nothing after it run.
  const bool together = SplitsCleanly(sql);
  static constexpr bool kOwnInOpening[] = {false, true, false};
  for (int run = 1;; ++run) {
    std::string failure;
    {
      DeadlockRerunTurn turn(mysql, run);
      std::vector<std::string> opening{"start transaction", ClaimSaveKeyStatement(mysql, key)};
      if (together) opening.emplace_back(sql);
      const std::vector<MysqlResult> opened =
          mysql.QueryTogether(opening, MysqlConnection::Foresight::kLookAtEach,
                              std::span<const bool>(kOwnInOpening, opening.size()));
      if (opened.empty())
        return KeyedFailure(DatabaseOutOfReach(&mysql), key, BuildReply("400", mysql.error()), reply_of);
      if (opened.size() == 1) {
        failure = mysql.error();
        if (std::optional<std::string> answer = AnswerOfFailedClaim(mysql, key, "400", reply_of))
          return *answer;
      } else if (together ? opened.size() < opening.size() : !mysql.Execute(sql)) {
        failure = mysql.error();
      } else {
        const KeyedClose closed = CloseKeyedUpdate(mysql, key, insert);
        if (closed.in_doubt) return UndecidedSaveReply(reply_of);
        if (closed.failure.empty()) return closed.reply;
        failure = closed.failure;
      }
    }
    const bool deadlock = mysql.failed_by_deadlock();
    const bool out_of_reach = DatabaseOutOfReach(&mysql);
    (void)mysql.Rollback();
    if (!RunAgainAfterDeadlock(deadlock, true, run, failure))
      return KeyedFailure(out_of_reach, key, BuildReply("400", failure), reply_of);
  }
}

namespace {

// The answer of a keyed batch in a function's own reply form.
std::string KeyedBatchFailure(bool out_of_reach, const SaveKey& key, const std::string& failure) {
  return KeyedFailure(out_of_reach, key, BuildReply("400", failure), ReplyOf);
}

// A batch leaves no table locked and no transaction open, stored or refused: what its LOCK TABLES took is
// let go at its end (after its commit or rollback: UNLOCK TABLES would commit what is still open), so no
// client holds another desk's writes past its own request, and the session commits by itself again.
class LetGoOfTables {
 public:
  explicit LetGoOfTables(MysqlConnection& mysql) : mysql_(mysql) {}
  LetGoOfTables(const LetGoOfTables&) = delete;
  LetGoOfTables& operator=(const LetGoOfTables&) = delete;
  ~LetGoOfTables() { Now(); }
  void Now() {
    if (!mysql_.connected()) return;
    if (!mysql_.autocommit()) {
      (void)mysql_.Execute(MysqlConnection::kRollback);
      (void)mysql_.ExecuteOwn("SET autocommit=1");
    }
    if (mysql_.tables_locked()) (void)mysql_.ExecuteOwn("UNLOCK TABLES");
  }

 private:
  MysqlConnection& mysql_;
};

// Claims a locked batch's key in a transaction of its own, committed before the batch's LOCK TABLES (which
// would commit it anyway, and under which `savekey` cannot be written). Nothing when the claim is made;
// else the answer: the stored reply of a run before, the refusal of another request, or undecided.
std::optional<std::string> ClaimKeyBeforeTheLock(MysqlConnection& mysql, const SaveKey& key) {
  if (!mysql.Begin()) return KeyedBatchFailure(DatabaseOutOfReach(&mysql), key, mysql.error());
  if (!mysql.ExecuteOwn(ClaimSaveKeyStatement(mysql, key))) {
    const std::string failure = mysql.error();
    if (std::optional<std::string> answer = AnswerOfFailedClaim(mysql, key, "400", ReplyOf)) return answer;
    // Given up to end a deadlock: nothing was claimed or run.
    (void)mysql.Rollback();
    return BuildReply("400", failure);
  }
  if (mysql.Commit()) return std::nullopt;
  if (CommitInDoubt(mysql)) return UndecidedSaveReply(ReplyOf);
  const std::string failure = mysql.error();
  (void)mysql.Rollback();
  return BuildReply("400", failure);
}

// Stores a locked batch's outcome under its claimed key, in a transaction of its own after the batch's
// commit or rollback: the key answers it from then on. False when it could not be stored.
bool StoreKeyOutcome(MysqlConnection& mysql, const SaveKey& key, std::string_view reply) {
  if (!mysql.connected() || !mysql.Begin()) return false;
  if (mysql.ExecuteOwn(SaveReplyStatement(mysql, key, reply)) && mysql.Commit()) return true;
  (void)mysql.Rollback();
  return false;
}

}  // namespace

std::string SqlHandler::RunLockedBatch(MysqlConnection& mysql, std::string_view request, const SaveKey& key,
                                       std::chrono::steady_clock::time_point deadline,
                                       std::chrono::milliseconds whole_time) {
  if (!key.empty()) {
    if (std::optional<std::string> answer = ClaimKeyBeforeTheLock(mysql, key)) return *answer;
  }
  std::string failure;
  std::string reply;
  bool in_doubt = false;
  bool out_of_reach = false;
  {
    LetGoOfTables let_go(mysql);
    BatchRun batch(*this, mysql, true, deadline, whole_time);
    failure = batch.Run(request);
    if (failure.empty()) reply = BuildReply("200", "", batch.placeholders().ToJson(), true);
    // One commit of everything the batch ran, before its tables are let go.
    if (failure.empty()) failure = batch.Commit();
    if (!failure.empty() && batch.time_over()) failure = batch.TimeRefusal();
    in_doubt = batch.commit_in_doubt();
    out_of_reach = DatabaseOutOfReach(&mysql);
    // A refusal takes back everything the batch ran, before the tables go.
    let_go.Now();
  }
  if (key.empty()) return failure.empty() ? reply : BuildReply("400", failure);
  // The claim stays without a reply: the key answers "result unknown" and never "not stored".
  if (in_doubt || (!failure.empty() && out_of_reach)) return UndecidedSaveReply(ReplyOf);
  if (!failure.empty()) reply = BuildReply("400", failure);
  // Stored or refused, the key keeps the answer, so that the same request sent again is answered as
  // this one. A store that fails leaves the key undecided; this answer still stands.
  (void)StoreKeyOutcome(mysql, key, reply);
  return reply;
}

std::string SqlHandler::RunBatch(MysqlConnection* mysql, std::string_view request,
                                 std::chrono::milliseconds whole_time) {
  const auto deadline = std::chrono::steady_clock::now() + whole_time;
  // A batch sent again with the key of one already stored is answered as that one was: its claim of the
  // key, the first statement of its transaction, fails as a duplicate, and nothing after it runs.
  const SaveKey key = KeyOfRequest(request);
  if (!key.empty() && !IsSaveKey(key.key)) return BuildReply("400", kBadSaveKeyText);
  const SaveReplyOf reply_of = ReplyOf;
  // A keyed batch's failure while the database is out of reach leaves its outcome to its repeat.
  const auto failed = [&](const std::string& failure, bool out_of_reach) {
    return KeyedFailure(out_of_reach, key, BuildReply("400", failure), reply_of);
  };
  if (!HasConnection(mysql)) return failed(std::string(kNoMysqlConnectionMessage), DatabaseOutOfReach(mysql));
  if (LocksTablesFirst(request)) return RunLockedBatch(*mysql, request, key, deadline, whole_time);
  LetGoOfTables let_go(*mysql);
  for (int run = 1;; ++run) {
    std::string failure;
    bool deadlock = false;
    bool unforeseen = false;
    bool rows_only = true;
    bool out_of_reach = false;
    {
      DeadlockRerunTurn turn(*mysql, run);
      // Each run starts from nothing: no registered id, number or stock read of an earlier run is kept.
      BatchRun batch(*this, *mysql, false, deadline, whole_time);
      if (!key.empty()) batch.ClaimKey(key);
      failure = batch.Run(request);
      std::string reply;
      if (failure.empty()) reply = BuildReply("200", "", batch.placeholders().ToJson(), true);
      // A commit that fails has saved nothing, and is answered as the failure it is.
      if (failure.empty()) failure = batch.Commit(key, reply);
      if (batch.begin_failed()) return failed(failure, DatabaseOutOfReach(mysql));
      if (failure.empty()) return reply;
      if (!key.empty() && batch.commit_in_doubt()) return UndecidedSaveReply(reply_of);
      if (batch.claim_failed()) {
        // The same save, stored before or sent again while the first was still running, is answered as
        // it was; another save under the key is refused, and a claim still held elsewhere is undecided.
        if (std::optional<std::string> answer = AnswerOfFailedClaim(*mysql, key, "400", reply_of))
          return *answer;
      }
      // The first failure ended the run, so the connection's error is still that failure's own.
      deadlock = mysql->failed_by_deadlock();
      unforeseen = mysql->error_number() == MysqlConnection::kUnforeseenWarnings;
      rows_only = batch.rows_only();
      out_of_reach = DatabaseOutOfReach(mysql);
      (void)mysql->Execute(MysqlConnection::kRollback);
      if (batch.time_over()) return failed(batch.TimeRefusal(), out_of_reach);
    }
    // A warning not foreseen took the run back whole; the connection now looks at every statement, so
    // the next run reads it and takes or refuses the value.
    if (unforeseen && rows_only && run < kDeadlockRuns) continue;
    if (!RunAgainAfterDeadlock(deadlock, rows_only, run, failure)) return failed(failure, out_of_reach);
  }
}

}  // namespace vz
