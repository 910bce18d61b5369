#include "server/mysql/mysql_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <utility>

#include "server/mysql/stored_values.h"

namespace vz {
namespace {

// The number the server gives the character set binary in a field's description.
constexpr unsigned kBinaryCharsetNumber = 63;

// mysql_library_init is not thread-safe; the first connection of the process runs it once.
void InitLibraryOnce() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The session every statement of the system expects: texts in utf8mb4 (the server converts to the
// gbk of the company databases) and the permissive mode that accepts '' in number and date columns.
// SHOW WARNINGS answers at most max_error_count rows (64 by default) while an insert of a sheet makes
// hundreds: the session keeps as many as the server counts for a statement.
constexpr unsigned kMostWarningsCounted = 65535;
constexpr std::string_view kSessionSetup[] = {"SET NAMES utf8mb4",
                                              "SET SESSION sql_mode='', max_error_count=65535"};
// A client link's session besides: it reads only until a verb that writes lifts that, and MariaDB reports
// in each statement's answer the change of any session setting. Measured on MariaDB 10.11, a read-only
// session refuses (1792) autocommit inserts, updates and deletes, SELECT ... FOR UPDATE, CREATE (temporary
// tables too), ALTER, DROP, TRUNCATE and LOCK TABLES ... WRITE, and SET PASSWORD; it allows LOCK TABLES ...
// READ. The host takes no SET from a client at all (client_statements.h); the tracking of every setting is
// the second net behind that. The state change is tracked too: a SET that empties the list of settings
// tracked is reported by no name, only by that flag.
// Its settings go with the session's own SET, one statement (each costs a login a round trip).
constexpr std::string_view kClientLinkSetup =
    ", tx_read_only=1, session_track_system_variables='*', session_track_state_change=ON";

// A client link that writes also has NO_ZERO_IN_DATE, on the same SET that lets it write: MariaDB then
// stores a date with a zero month or day ('2026-00-10', '2026-12-00'), however the statement makes it
// (a text, a number, concat, a hex literal, insert ... select), as the zero date with a warning (1265), and
// str_to_date makes NULL of it with one (1411), so the net refuses it as it refuses any text that is no
// date. '0000-00-00', '' and NULL are stored as before. Reads keep sql_mode '': there str_to_date, cast and
// date() still read such a text as it is written; stored values and comparisons read alike in both.
constexpr std::string_view kWritingSession = "SET SESSION tx_read_only=0, sql_mode='NO_ZERO_IN_DATE'";
constexpr std::string_view kReadingSession = "SET SESSION tx_read_only=1, sql_mode=''";

std::mutex& AdmissionMutex() {
  static std::mutex mutex;
  return mutex;
}
CompanyLinkAdmission& Admission() {
  static CompanyLinkAdmission admission;
  return admission;
}

// The failures after which the link is gone: the server went away or ended, the connection was
// killed, a read or write timed out (the client library closes the link then).
bool IsLinkLoss(unsigned error_number) {
  switch (error_number) {
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
    case ER_CONNECTION_KILLED:
    case ER_SERVER_SHUTDOWN:
      return true;
    default:
      return false;
  }
}

// Together, the statements of one exchange stay a small share of the server's packet limit.
constexpr std::size_t kMostTextTogether = 256 * 1024;

// A statement whose values may well make a warning as sent: one with a quoted value that is empty or
// only blanks (spaces, tabs, line breaks), which the system writes into number and date columns and
// MariaDB then warns about.
// A guess, and one that only costs: a statement it passes over that does warn is found by its count.
bool MayWarnAsSent(std::string_view statement) {
  for (std::size_t at = 0; at < statement.size(); ++at) {
    const char quote = statement[at];
    if (quote != '\'' && quote != '"') continue;
    bool blank = true;
    for (++at;; ++at) {
      if (at >= statement.size()) return true;
      const char c = statement[at];
      if (c == '\\') {
        blank = false;
        ++at;
      } else if (c == quote) {
        if (at + 1 < statement.size() && statement[at + 1] == quote) {
          blank = false;
          ++at;
        } else {
          break;
        }
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        blank = false;
      }
    }
    if (blank) return true;
  }
  return false;
}

// The first session setting that the last statement's answer reports changed (every one is tracked on a
// client link); "" when it reports none. The report comes with a statement's closing status, so it is read
// only when that status says the session changed. A change reported without a setting named (what a
// tracking switched off would leave) is a change all the same.
// Settings the server changes by itself are passed over: no client can set them (last_gtid, read only,
// names the GTID of the session's last commit on a server writing a binary log, a replication primary).
std::string ChangedSessionSetting(MYSQL* handle) {
  if ((handle->server_status & SERVER_SESSION_STATE_CHANGED) == 0) return {};
  const char* text = nullptr;
  std::size_t length = 0;
  if (mysql_session_track_get_first(handle, SESSION_TRACK_SYSTEM_VARIABLES, &text, &length) != 0 ||
      length == 0)
    return "(未指明的会话状态)";
  // Each setting's name is followed by its value.
  for (bool name = true;; name = !name) {
    if (name && std::string_view(text, length) != "last_gtid") return std::string(text, length);
    if (mysql_session_track_get_next(handle, SESSION_TRACK_SYSTEM_VARIABLES, &text, &length) != 0) return {};
  }
}

// A whole result set as Query gives it.
MysqlResult ReadWholeResult(MYSQL_RES* result) {
  MysqlResult answer;
  const unsigned count = mysql_num_fields(result);
  MYSQL_FIELD* fields = mysql_fetch_fields(result);
  answer.fields.reserve(count);
  answer.binary.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    answer.fields.emplace_back(fields[i].name, fields[i].name_length);
    answer.binary.push_back(fields[i].charsetnr == kBinaryCharsetNumber);
  }
  answer.rows.reserve(mysql_num_rows(result));
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    const unsigned long* lengths = mysql_fetch_lengths(result);
    auto& values = answer.rows.emplace_back();
    values.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      if (row[i] == nullptr) {
        values.emplace_back(std::nullopt);
      } else {
        values.emplace_back(std::string(row[i], lengths[i]));
      }
    }
  }
  return answer;
}

// The refusal of a statement that stored values with `made` warnings (mysql_warning_count) of which
// `warnings` were read: the first that means a value was not stored as sent, else, when fewer came back
// than were made (or the count stands at the most the server tells), the unread ones may hide one.
std::string RefusalOfWarnings(std::string_view statement, unsigned made,
                              const std::vector<StatementWarning>& warnings,
                              const ColumnTypeOf& column_type) {
  std::string refusal = StoredValueRefusalOf(statement, warnings, column_type);
  if (refusal.empty() && (warnings.size() < made || made >= kMostWarningsCounted))
    refusal = UnreadWarningsRefusal(made, warnings.size());
  return refusal;
}

// The rows of SHOW WARNINGS.
std::vector<StatementWarning> WarningsOf(const MysqlResult& shown) {
  std::vector<StatementWarning> warnings;
  for (const auto& row : shown.rows) {
    if (row.size() < 3) continue;
    StatementWarning& warning = warnings.emplace_back();
    warning.level = row[0].value_or("");
    warning.code = static_cast<unsigned>(std::strtoul(row[1].value_or("0").c_str(), nullptr, 10));
    warning.message = row[2].value_or("");
  }
  return warnings;
}

}  // namespace

void SetCompanyLinkAdmission(CompanyLinkAdmission admission) {
  std::lock_guard lock(AdmissionMutex());
  Admission() = std::move(admission);
}

bool SplitsCleanly(std::string_view statement) {
  char quote = 0;
  for (std::size_t at = 0; at < statement.size(); ++at) {
    const char c = statement[at];
    if (c == ';' || c == '\0') return false;
    // In gbk, big5 or sjis, which a session may have set, a backslash or backquote after a byte from
    // 0x80 may be the second half of a character: only there could the server read quotes otherwise.
    if ((c == '\\' || c == '`') && at > 0 && static_cast<unsigned char>(statement[at - 1]) >= 0x80)
      return false;
    if (quote != 0) {
      if (c == '\\' && quote != '`') {
        ++at;
      } else if (c == quote) {
        if (at + 1 < statement.size() && statement[at + 1] == quote) {
          ++at;
        } else {
          quote = 0;
        }
      }
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == '#' || ((c == '-' || c == '/') && at + 1 < statement.size() &&
                            statement[at + 1] == (c == '-' ? '-' : '*'))) {
      return false;  // a comment: "#", "--" or "/*"
    }
  }
  return quote == 0;
}

unsigned DefaultMysqlPort() {
  const char* text = std::getenv("VIDAZURO_MYSQL_PORT");
  if (text == nullptr) return 3306;
  std::string_view view(text);
  unsigned port = 0;
  auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), port);
  if (ec != std::errc() || end != view.data() + view.size() || port == 0 || port > 65535) return 3306;
  return port;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  bool all_digits = true;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '_') return false;
    if (!std::isdigit(u)) all_digits = false;
  }
  return !all_digits;
}

std::string DatabaseNameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

int MysqlResult::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameNameIgnoringCase(fields[i], name)) return static_cast<int>(i);
  }
  return -1;
}

MysqlResult::Value MysqlResult::Get(std::size_t row, std::string_view field) const {
  const int column = FieldIndex(field);
  if (column < 0 || row >= rows.size()) return std::nullopt;
  return rows[row][static_cast<std::size_t>(column)];
}

MysqlConnection::~MysqlConnection() {
  Close();
}

MysqlConnection::MysqlConnection(MysqlConnection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      settings_(std::move(other.settings_)),
      lost_(std::exchange(other.lost_, false)),
      multi_statements_(std::exchange(other.multi_statements_, false)),
      check_stored_values_(other.check_stored_values_),
      writing_(std::exchange(other.writing_, false)),
      tables_locked_(other.tables_locked_.exchange(false)),
      column_types_(std::move(other.column_types_)),
      error_(std::move(other.error_)),
      error_number_(other.error_number_),
      affected_rows_(other.affected_rows_),
      last_insert_id_(other.last_insert_id_),
      exchanges_(other.exchanges_) {}

MysqlConnection& MysqlConnection::operator=(MysqlConnection&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    settings_ = std::move(other.settings_);
    lost_ = std::exchange(other.lost_, false);
    multi_statements_ = std::exchange(other.multi_statements_, false);
    check_stored_values_ = other.check_stored_values_;
    writing_ = std::exchange(other.writing_, false);
    tables_locked_ = other.tables_locked_.exchange(false);
    column_types_ = std::move(other.column_types_);
    error_ = std::move(other.error_);
    error_number_ = other.error_number_;
    affected_rows_ = other.affected_rows_;
    last_insert_id_ = other.last_insert_id_;
    exchanges_ = other.exchanges_;
  }
  return *this;
}

bool MysqlConnection::Connect(const MysqlSettings& settings) {
  Close();
  outcome_unknown_ = false;
  // Kept first: Reconnect passes this very member.
  if (&settings != &settings_) settings_ = settings;
  InitLibraryOnce();
  MYSQL* handle = mysql_init(nullptr);
  if (handle == nullptr) {
    error_ = "out of memory";
    error_number_ = CR_OUT_OF_MEMORY;
    return false;
  }
  // A silent reconnect would lose the session settings below, so it stays off.
  my_bool off = 0;
  mysql_optionsv(handle, MYSQL_OPT_RECONNECT, &off);
  unsigned timeout = settings.connect_timeout_seconds;
  mysql_optionsv(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  if (settings.read_timeout_seconds > 0) {
    unsigned read_timeout = settings.read_timeout_seconds;
    mysql_optionsv(handle, MYSQL_OPT_READ_TIMEOUT, &read_timeout);
  }
  if (settings.write_timeout_seconds > 0) {
    unsigned write_timeout = settings.write_timeout_seconds;
    mysql_optionsv(handle, MYSQL_OPT_WRITE_TIMEOUT, &write_timeout);
  }
  mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // With local infile on, a LOAD DATA LOCAL sent by a client would have the server ask this process for
  // any file the host can read (its settings and the company accounts among them).
  unsigned local_infile = 0;
  mysql_optionsv(handle, MYSQL_OPT_LOCAL_INFILE, &local_infile);
  const char* database = settings.database.empty() ? nullptr : settings.database.c_str();
  if (mysql_real_connect(handle, settings.host.c_str(), settings.user.c_str(), settings.password.c_str(),
                         database, settings.port, nullptr, 0) == nullptr) {
    error_ = mysql_error(handle);
    error_number_ = mysql_errno(handle);
    mysql_close(handle);
    return false;
  }
  handle_ = handle;
  lost_ = false;
  writing_ = false;
  pinned_clock_.clear();
  zone_.clear();
  std::vector<std::string> setup(std::begin(kSessionSetup), std::end(kSessionSetup));
  if (settings_.client_link) setup.back() += kClientLinkSetup;
  // A statement that runs or waits for a table longer than the host waits for its answer is ended by the
  // server too, so that nothing of a request goes on after its reply.
  if (settings_.client_link && settings_.statement_time_seconds > 0) {
    const std::string seconds = std::to_string(settings_.statement_time_seconds);
    setup.back() += ", lock_wait_timeout=" + seconds + ", max_statement_time=" + seconds;
  }
  for (const std::string& statement : setup) {
    if (!ExecuteOwn(statement)) {
      std::string error = std::move(error_);
      const unsigned number = error_number_;
      Close();
      error_ = std::move(error);
      error_number_ = number;
      return false;
    }
  }
  // A zone the server refuses leaves the session in the server's own, as before.
  (void)FollowHostZone();
  // Asked once the link stands in its database: a restore's hold taken before this moment is read here,
  // and one taken after it ends this link with the others in the company's database.
  if (!settings_.database.empty() && !settings_.restore_own) {
    CompanyLinkAdmission admission;
    {
      std::lock_guard lock(AdmissionMutex());
      admission = Admission();
    }
    if (admission) {
      std::string refusal = admission(settings_);
      if (!refusal.empty()) {
        Close();
        error_ = std::move(refusal);
        error_number_ = kLinkRefused;
        return false;
      }
    }
  }
  ClearError();
  return true;
}

bool MysqlConnection::Reconnect() {
  const bool reconnected = Connect(settings_);
  if (!reconnected) lost_ = true;
  return reconnected;
}

void MysqlConnection::CloseAsLost() {
  Close();
  lost_ = true;
}

std::uint64_t MysqlConnection::server_connection_id() const {
  return handle_ != nullptr ? mysql_thread_id(handle_) : 0;
}

void MysqlConnection::Close() {
  if (handle_ != nullptr) mysql_close(handle_);
  handle_ = nullptr;
  multi_statements_ = false;
  tables_locked_ = false;
}

bool MysqlConnection::SetWriting(bool on) {
  if (!settings_.client_link || writing_ == on) return true;
  if (!on && in_transaction()) {
    error_ = std::string(kOpenTransactionText);
    error_number_ = kStatementRefused;
    return false;
  }
  if (!ExecuteOwn(on ? kWritingSession : kReadingSession)) return false;
  writing_ = on;
  return true;
}

bool MysqlConnection::FollowHostZone() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  const long offset = local.tm_gmtoff;
  const long minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  if (zone == zone_ || handle_ == nullptr) return true;
  // Tried once per offset: a refused one is not sent again with every request.
  zone_ = zone;
  return ExecuteOwn("SET SESSION time_zone = '" + zone_ + "'");
}

bool MysqlConnection::PinClock(std::string_view at) {
  if (at == pinned_clock_) return true;
  const bool digits =
      at.size() == 19 && std::all_of(at.begin(), at.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == ' ';
      });
  if (!at.empty() && !digits) return false;
  if (!ExecuteOwn(at.empty() ? std::string("SET SESSION timestamp = DEFAULT")
                             : "SET SESSION timestamp = unix_timestamp('" + std::string(at) + "')"))
    return false;
  pinned_clock_ = std::string(at);
  return true;
}

bool MysqlConnection::KeptSessionSettings() {
  if (!settings_.client_link || own_statement_ || handle_ == nullptr) return true;
  const std::string setting = ChangedSessionSetting(handle_);
  if (setting.empty()) return LeftNoTransaction();
  // The session is ended, and what it had begun goes back with it; the next statement runs on a
  // fresh one with the host's settings.
  (void)Reconnect();
  error_ = "会话设置 " + setting + " 由主机管理，客户端不能修改，没有执行！";
  error_number_ = kStatementRefused;
  return false;
}

bool MysqlConnection::LeftNoTransaction() {
  if (writing_ || !in_transaction()) return true;
  (void)Reconnect();
  error_ = std::string(kReadLeftTransactionText);
  error_number_ = kStatementRefused;
  return false;
}

bool MysqlConnection::SetMultiStatements(bool on) {
  if (multi_statements_ == on) return true;
  ++exchanges_;
  if (mysql_set_server_option(
          handle_, on ? MYSQL_OPTION_MULTI_STATEMENTS_ON : MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0) {
    KeepError();
    return false;
  }
  multi_statements_ = on;
  return true;
}

bool MysqlConnection::Run(std::string_view sql) {
  affected_rows_ = 0;
  if (handle_ == nullptr) {
    error_ = "not connected to the MySQL server";
    error_number_ = CR_SERVER_GONE_ERROR;
    return false;
  }
  // A text that SplitsCleanly accepts is one statement in either mode; any other goes to the server
  // with the mode off, so that it never runs as several.
  if (multi_statements_ && !SplitsCleanly(sql) && !SetMultiStatements(false)) return false;
  const SessionStep step = SessionStepOf(sql);
  // A LOCK TABLES lets go of the tables locked before it, whether or not it gets its own.
  if (step == SessionStep::kLocksTables) tables_locked_ = false;
  ++exchanges_;
  if (mysql_real_query(handle_, sql.data(), static_cast<unsigned long>(sql.size())) != 0) {
    KeepError();
    return false;
  }
  TakeSessionStep(step);
  return true;
}

void MysqlConnection::TakeSessionStep(SessionStep step) {
  if (step == SessionStep::kLocksTables) tables_locked_ = true;
  if (step == SessionStep::kUnlocksTables || step == SessionStep::kBeginsTransaction) tables_locked_ = false;
}

bool MysqlConnection::BeginOwnTransaction() {
  // START TRANSACTION would let go of the tables the session locked: under LOCK TABLES the statement
  // runs with autocommit off instead, which a commit or rollback ends and leaves the locks held.
  return tables_locked_ ? ExecuteOwn("SET autocommit=0") : Begin();
}

bool MysqlConnection::NeedsOwnTransaction(std::string_view sql) const {
  if (!check_stored_values_ || handle_ == nullptr || own_statement_ || in_transaction()) return false;
  // On a client link that writes, every statement but transaction and lock control runs in the
  // host's transaction, whatever its text reads as: a value refused then leaves nothing behind.
  if (settings_.client_link) return writing_ && SessionStepOf(sql) == SessionStep::kNone;
  return StoresValues(sql);
}

bool MysqlConnection::EndOwnTransaction(bool ran) {
  // What the statement answered stays its answer, and so does its failure.
  const std::uint64_t affected = affected_rows_;
  const std::uint64_t insert_id = last_insert_id_;
  if (!ran) {
    RollbackKeepingFailure();
  } else if (!Execute(kCommit)) {
    ran = false;
  }
  if (tables_locked_) {
    std::string error = std::move(error_);
    const unsigned number = error_number_;
    if (!ExecuteOwn("SET autocommit=1") && ran) {
      ran = false;
    } else {
      error_ = std::move(error);
      error_number_ = number;
    }
  }
  affected_rows_ = affected;
  last_insert_id_ = insert_id;
  return ran;
}

void MysqlConnection::RollbackKeepingFailure() {
  std::string error = std::move(error_);
  const unsigned number = error_number_;
  // A session ended undecided says so instead.
  if (!Rollback() && outcome_unknown_) return;
  error_ = std::move(error);
  error_number_ = number;
}

bool MysqlConnection::Rollback() {
  if (Execute(kRollback)) return true;
  if (handle_ == nullptr || lost_) return false;
  // The server keeps what the transaction did (an XA transaction, a session in a state that refuses
  // the rollback): it must never be committed by a later statement of this session.
  Close();
  lost_ = true;
  outcome_unknown_ = true;
  error_ = std::string(kOutcomeUnknownText);
  error_number_ = kOutcomeUnknown;
  return false;
}

bool MysqlConnection::ExecuteOwn(std::string_view sql) {
  const bool before = std::exchange(own_statement_, true);
  const bool ran = Execute(sql);
  own_statement_ = before;
  return ran;
}

bool MysqlConnection::Execute(std::string_view sql) {
  if (NeedsOwnTransaction(sql)) {
    if (!BeginOwnTransaction()) return false;
    return EndOwnTransaction(ExecuteInPlace(sql));
  }
  return ExecuteInPlace(sql);
}

bool MysqlConnection::ExecuteInPlace(std::string_view sql) {
  if (!Run(sql)) return false;
  MYSQL_RES* result = mysql_store_result(handle_);
  if (result == nullptr && mysql_field_count(handle_) != 0) {
    KeepError();
    return false;
  }
  affected_rows_ = mysql_affected_rows(handle_);
  last_insert_id_ = mysql_insert_id(handle_);
  if (result != nullptr) mysql_free_result(result);
  ClearError();
  return AcceptStoredValues(sql);
}

std::optional<MysqlResult> MysqlConnection::Query(std::string_view sql) {
  if (NeedsOwnTransaction(sql)) {
    if (!BeginOwnTransaction()) return std::nullopt;
    std::optional<MysqlResult> answer = QueryInPlace(sql);
    if (!EndOwnTransaction(answer.has_value())) return std::nullopt;
    return answer;
  }
  return QueryInPlace(sql);
}

std::optional<MysqlResult> MysqlConnection::QueryInPlace(std::string_view sql) {
  if (!Run(sql)) return std::nullopt;
  MYSQL_RES* result = mysql_store_result(handle_);
  if (result == nullptr) {
    if (mysql_field_count(handle_) != 0) {
      KeepError();
      return std::nullopt;
    }
    affected_rows_ = mysql_affected_rows(handle_);
    last_insert_id_ = mysql_insert_id(handle_);
    ClearError();
    if (!AcceptStoredValues(sql)) return std::nullopt;
    return MysqlResult();
  }
  MysqlResult answer = ReadWholeResult(result);
  mysql_free_result(result);
  affected_rows_ = answer.rows.size();
  last_insert_id_ = mysql_insert_id(handle_);
  ClearError();
  // A statement that stores and answers rows (insert ... returning) is looked at too.
  if (!AcceptStoredValues(sql)) return std::nullopt;
  return answer;
}

std::vector<MysqlResult> MysqlConnection::QueryTogether(std::span<const std::string> statements,
                                                        Foresight foresight, std::span<const bool> own) {
  const auto own_at = [own](std::size_t at) { return at < own.size() && own[at]; };
  std::vector<MysqlResult> results;
  std::size_t length = 0;
  for (const std::string& statement : statements) length += statement.size() + 1;
  // More text than one exchange should carry, or a statement whose values are looked at that would run
  // outside a transaction, where a refusal could not take it back: each is sent alone, in a
  // transaction of its own where it needs one.
  std::vector<SessionStep> steps;
  steps.reserve(statements.size());
  for (const std::string& statement : statements) steps.push_back(SessionStepOf(statement));
  if (length > kMostTextTogether || StoresOutsideTransaction(statements, steps)) {
    for (std::size_t i = 0; i < statements.size(); ++i) {
      std::optional<MysqlResult> result = QueryAlone(statements[i], own_at(i));
      if (!result) break;
      results.push_back(std::move(*result));
    }
    return results;
  }
  if (statements.empty()) return results;
  // A statement that stores values is followed by SHOW WARNINGS, which answers that statement's
  // warnings before the next one clears them: each is looked at in the exchange that ran it.
  std::vector<bool> looked_at(statements.size(), false);
  // Statements whose warnings count, whatever their text reads as: every one but transaction and lock
  // control where stored values are looked at. With kForeseen only those that store values and may
  // well warn are followed by SHOW WARNINGS; any other that warns takes its transaction back.
  std::vector<bool> counted(statements.size(), false);
  const bool counts = check_stored_values_ && !own_statement_ && writing();
  std::string text;
  text.reserve(length);
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (!text.empty()) text += ';';
    text += statements[i];
    counted[i] = counts && !own_at(i) && steps[i] == SessionStep::kNone;
    looked_at[i] = counted[i] && (foresight == Foresight::kLookAtEach || look_at_every_statement_ ||
                                  (MayWarnAsSent(statements[i]) && StoresValues(statements[i])));
    if (looked_at[i]) text += ";SHOW WARNINGS";
  }
  affected_rows_ = 0;
  if (handle_ == nullptr) {
    error_ = "not connected to the MySQL server";
    error_number_ = CR_SERVER_GONE_ERROR;
    return results;
  }
  // A single statement reads the same either way, so it leaves the mode as it is.
  if ((statements.size() > 1 || looked_at[0]) && !SetMultiStatements(true)) return results;
  ++exchanges_;
  int status = mysql_real_query(handle_, text.data(), static_cast<unsigned long>(text.size()));
  // The warnings of each statement that stored values with some: its place, how many were made, and
  // those read.
  struct Warned {
    std::size_t at;
    unsigned made;
    std::vector<StatementWarning> warnings;
    bool unread = false;  // made by a statement that was not looked at: they are gone
  };
  std::vector<Warned> warned;
  bool warnings_next = false;  // the next answer is the SHOW WARNINGS after the last statement
  // A client's statement that changed a session setting the host relies on, and its place.
  std::string changed_setting;
  std::size_t changed_at = 0;
  std::uint64_t affected = 0;
  std::uint64_t insert_id = 0;
  for (;;) {
    if (status != 0) {
      KeepError();
      break;
    }
    MYSQL_RES* result = mysql_store_result(handle_);
    if (result == nullptr && mysql_field_count(handle_) != 0) {
      KeepError();
      break;
    }
    if (warnings_next) {
      warnings_next = false;
      if (result != nullptr) {
        if (!warned.empty() && warned.back().at + 1 == results.size())
          warned.back().warnings = WarningsOf(ReadWholeResult(result));
        mysql_free_result(result);
      }
    } else {
      const std::size_t at = results.size();
      warnings_next = at < statements.size() && looked_at[at];
      if (const unsigned made = mysql_warning_count(handle_); at < counted.size() && counted[at]) {
        if (made > 0) warned.push_back({at, made, {}, !warnings_next});
      }
      if (settings_.client_link && !own_statement_ && !own_at(at))
        changed_setting = ChangedSessionSetting(handle_);
      if (!changed_setting.empty()) {
        changed_at = at;
        if (result != nullptr) mysql_free_result(result);
        break;
      }
      if (result != nullptr) {
        results.push_back(ReadWholeResult(result));
        mysql_free_result(result);
        affected = results.back().rows.size();
      } else {
        results.emplace_back();
        affected = mysql_affected_rows(handle_);
      }
      insert_id = mysql_insert_id(handle_);
    }
    if (!mysql_more_results(handle_)) {
      ClearError();
      break;
    }
    status = mysql_next_result(handle_);
  }
  if (!changed_setting.empty()) {
    // The session is ended, and what it had begun goes back with it.
    (void)Reconnect();
    results.resize(changed_at);
    error_ = "会话设置 " + changed_setting + " 由主机管理，客户端不能修改，没有执行！";
    error_number_ = kStatementRefused;
    return results;
  }
  for (std::size_t i = 0; i < results.size(); ++i) TakeSessionStep(steps[i]);
  // What the last statement that ran answered, not its SHOW WARNINGS.
  affected_rows_ = affected;
  last_insert_id_ = insert_id;
  // A value refused comes before any failure of a statement after it: the statements up to it stand.
  const std::string failure = error_;
  const unsigned failure_number = error_number_;
  for (const auto& [at, made, warnings, unread] : warned) {
    if (unread) {
      // Not foreseen: what it stored cannot be told any more, so its transaction goes back, for the
      // caller to run again, and from now on this connection looks at every statement.
      look_at_every_statement_ = true;
      results.resize(at);
      error_ = std::string(kUnforeseenWarningsText);
      error_number_ = kUnforeseenWarnings;
      RollbackKeepingFailure();
      return results;
    }
    std::string refusal = RefusalOfWarnings(
        statements[at], made, warnings,
        [this](std::string_view table, std::string_view column) { return ColumnType(table, column); });
    if (refusal.empty()) continue;
    results.resize(at);
    error_ = std::move(refusal);
    error_number_ = kStoredValueRefused;
    RollbackKeepingFailure();
    return results;
  }
  error_ = failure;
  error_number_ = failure_number;
  if (error_number_ == 0) return results;
  // The server quotes the rest of the text it could not read, which here runs on into the statements
  // after the one that failed. Nothing of that statement ran, so it is sent again alone for the
  // message it gives alone, and the ones after it follow one by one.
  if (error_number_ == ER_PARSE_ERROR && statements.size() > 1 && results.size() < statements.size()) {
    for (std::size_t next = results.size(); next < statements.size(); ++next) {
      std::optional<MysqlResult> result = QueryAlone(statements[next], own_at(next));
      if (!result) break;
      results.push_back(std::move(*result));
    }
  }
  return results;
}

std::optional<MysqlResult> MysqlConnection::QueryAlone(const std::string& sql, bool own) {
  const bool before = std::exchange(own_statement_, own_statement_ || own);
  std::optional<MysqlResult> result = Query(sql);
  own_statement_ = before;
  return result;
}

bool MysqlConnection::StoresOutsideTransaction(std::span<const std::string> statements,
                                               std::span<const SessionStep> steps) const {
  if (!check_stored_values_ || handle_ == nullptr) return false;
  bool open = in_transaction();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const std::string& statement = statements[i];
    const SessionStep step = steps[i];
    if (step == SessionStep::kBeginsTransaction) open = true;
    if (step == SessionStep::kEndsTransaction) open = false;
    if (!open && step == SessionStep::kNone && (settings_.client_link ? writing_ : StoresValues(statement)))
      return true;
  }
  return false;
}

bool MysqlConnection::AcceptStoredValues(std::string_view sql) {
  if (!KeptSessionSettings()) return false;
  // The count comes with the statement's answer: a statement without warnings costs no further read.
  // Every statement's count is read, whatever its text reads as; a link that only reads stores nothing.
  const unsigned made = handle_ == nullptr ? 0 : mysql_warning_count(handle_);
  if (!check_stored_values_ || own_statement_ || !writing()) return true;
  if (made == 0) return true;
  // What the statement answered stays its answer: the reads below are the check's own.
  const std::uint64_t affected = affected_rows_;
  const std::uint64_t insert_id = last_insert_id_;
  std::vector<StatementWarning> warnings;
  if (made > 0) {
    const bool before = std::exchange(own_statement_, true);
    if (std::optional<MysqlResult> shown = Query("SHOW WARNINGS")) warnings = WarningsOf(*shown);
    own_statement_ = before;
  }
  std::string refusal = RefusalOfWarnings(
      sql, made, warnings,
      [this](std::string_view table, std::string_view column) { return ColumnType(table, column); });
  affected_rows_ = affected;
  last_insert_id_ = insert_id;
  if (refusal.empty()) {
    ClearError();
    return true;
  }
  error_ = std::move(refusal);
  error_number_ = kStoredValueRefused;
  // Whoever began the transaction, a refused value ends it: nothing of it can be committed later.
  RollbackKeepingFailure();
  return false;
}

std::string MysqlConnection::ColumnType(std::string_view table, std::string_view column) {
  std::string key = std::string(table) + "." + std::string(column);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const auto found = column_types_.find(key); found != column_types_.end()) return found->second;
  if (!IsPlainIdentifier(table) || !IsPlainIdentifier(column)) return {};
  const bool before = std::exchange(own_statement_, true);
  std::optional<MysqlResult> read = Query(
      "select COLUMN_TYPE from information_schema.COLUMNS where TABLE_SCHEMA = database() and TABLE_NAME = "
      "'" +
      std::string(table) + "' and COLUMN_NAME = '" + std::string(column) + "'");
  own_statement_ = before;
  if (!read) return {};
  std::string type = read->rows.empty() ? std::string() : read->rows[0][0].value_or("");
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  column_types_.emplace(std::move(key), type);
  return type;
}

MysqlRowStream::~MysqlRowStream() {
  if (result_ != nullptr) mysql_free_result(result_);
}

MysqlRowStream::MysqlRowStream(MysqlRowStream&& other) noexcept
    : owner_(other.owner_),
      result_(std::exchange(other.result_, nullptr)),
      fields_(std::move(other.fields_)),
      row_(std::exchange(other.row_, nullptr)),
      lengths_(std::exchange(other.lengths_, nullptr)),
      rows_read_(other.rows_read_),
      failed_(other.failed_),
      own_(other.own_) {}

bool MysqlRowStream::Next() {
  if (result_ == nullptr) return false;
  row_ = mysql_fetch_row(result_);
  if (row_ != nullptr) {
    lengths_ = mysql_fetch_lengths(result_);
    ++rows_read_;
    return true;
  }
  // The end of the rows, or a connection lost on the way.
  if (mysql_errno(owner_->handle_) != 0) {
    failed_ = true;
    owner_->KeepError();
  } else {
    owner_->affected_rows_ = rows_read_;
    owner_->ClearError();
  }
  mysql_free_result(result_);
  result_ = nullptr;
  // The statement's closing status came after its last row: what it did to the session is read now.
  if (!failed_ && !own_ && !owner_->KeptSessionSettings()) failed_ = true;
  return false;
}

std::optional<MysqlRowStream> MysqlConnection::QueryStreamOwn(std::string_view sql) {
  const bool before = std::exchange(own_statement_, true);
  std::optional<MysqlRowStream> stream = QueryStream(sql);
  own_statement_ = before;
  if (stream) stream->own_ = true;
  return stream;
}

std::optional<MysqlRowStream> MysqlConnection::QueryStream(std::string_view sql) {
  // A statement that stores values is read whole, so that its warnings can be read before its
  // transaction ends; its rows, if any, are then read from the copy.
  const bool own_transaction = NeedsOwnTransaction(sql);
  const bool looked_at = check_stored_values_ && (own_transaction || (writing() && StoresValues(sql)));
  if (own_transaction && !BeginOwnTransaction()) return std::nullopt;
  if (!Run(sql)) {
    if (own_transaction) (void)EndOwnTransaction(false);
    return std::nullopt;
  }
  MysqlRowStream stream(*this);
  stream.result_ = looked_at ? mysql_store_result(handle_) : mysql_use_result(handle_);
  last_insert_id_ = mysql_insert_id(handle_);
  if (stream.result_ == nullptr && mysql_field_count(handle_) != 0) {
    KeepError();
    if (own_transaction) (void)EndOwnTransaction(false);
    return std::nullopt;
  }
  if (stream.result_ == nullptr) affected_rows_ = mysql_affected_rows(handle_);
  ClearError();
  if (stream.result_ == nullptr && !looked_at && !KeptSessionSettings()) return std::nullopt;
  if (looked_at) {
    const bool accepted = AcceptStoredValues(sql);
    if (!(own_transaction ? EndOwnTransaction(accepted) : accepted)) return std::nullopt;
  }
  if (stream.result_ == nullptr) return stream;
  const unsigned count = mysql_num_fields(stream.result_);
  MYSQL_FIELD* fields = mysql_fetch_fields(stream.result_);
  stream.fields_.reserve(count);
  for (unsigned i = 0; i < count; ++i) stream.fields_.emplace_back(fields[i].name, fields[i].name_length);
  ClearError();
  return stream;
}

std::string MysqlConnection::Escape(std::string_view value) const {
  std::string escaped(value.size() * 2 + 1, '\0');
  unsigned long length =
      handle_ != nullptr
          ? mysql_real_escape_string(handle_, escaped.data(), value.data(),
                                     static_cast<unsigned long>(value.size()))
          : mysql_escape_string(escaped.data(), value.data(), static_cast<unsigned long>(value.size()));
  escaped.resize(length);
  return escaped;
}

bool MysqlConnection::failed_by_deadlock() const {
  return error_number_ == ER_LOCK_DEADLOCK;
}

bool MysqlConnection::in_transaction() const {
  // With autocommit off every statement joins the session's open transaction, begun or not yet.
  return handle_ != nullptr && ((handle_->server_status & SERVER_STATUS_IN_TRANS) != 0 || !autocommit());
}

unsigned long MysqlConnection::thread_id() const {
  return handle_ == nullptr ? 0 : mysql_thread_id(handle_);
}

bool MysqlConnection::autocommit() const {
  return handle_ == nullptr || (handle_->server_status & SERVER_STATUS_AUTOCOMMIT) != 0;
}

void MysqlConnection::KeepError() {
  error_ = mysql_error(handle_);
  error_number_ = mysql_errno(handle_);
  if (IsLinkLoss(error_number_)) lost_ = true;
}

void MysqlConnection::ClearError() {
  error_.clear();
  error_number_ = 0;
}

}  // namespace vz
