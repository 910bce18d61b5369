// One connection to the MariaDB server through the MySQL C API: statements, rows read as texts,
// escaping and transactions. Every connection speaks utf8mb4 with an empty sql_mode, which the stored
// data and the statements of the system rely on (a client link adds NO_ZERO_IN_DATE while it writes,
// SetWriting). A connection is used by one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/stored_values.h"

struct st_mysql;
struct st_mysql_res;

namespace vz {

// Where and as whom a connection logs in. The server always works with the local MariaDB.
struct MysqlSettings {
  std::string host = "127.0.0.1";
  unsigned port = 3306;
  std::string user = "root";
  std::string password;
  std::string database;  // empty: no default database
  unsigned connect_timeout_seconds = 10;
  // How long one read or write on the link may wait for the server; 0 waits as long as it takes.
  // A stalled server then fails a statement after this time instead of holding it forever.
  unsigned read_timeout_seconds = 0;
  unsigned write_timeout_seconds = 0;
  // A link that runs what clients send (their login's company link). Its session reads only by
  // default (tx_read_only), so that MariaDB itself refuses any write of a verb that reads; the verbs
  // that write lift that for their run (SetWriting). MariaDB reports every change of a session
  // setting (session_track_system_variables='*'), and one a client's statement made ends the session.
  bool client_link = false;
  // On a client link: how long one statement may run (max_statement_time) and wait for a table's lock
  // (lock_wait_timeout), the host's own time for a request; 0 leaves the server's defaults.
  unsigned statement_time_seconds = 0;
  // On a client link: the host's desk connection whose requests it runs, as the company link admission
  // knows the desk (a restore's hold lets its own desk's link in).
  std::uint64_t desk = 0;
  // A link of a restore's own work (its hold's links, the tables it empties and loads) or of the
  // migrations that end a hold: it works in the database while the hold is there, and judges the hold
  // itself, so the company link admission is not asked. Only those set it.
  bool restore_own = false;
};

// Asked each time a link that names a database is opened (a client's company link, and a link of the
// host's own work: its timed work, a backup), once its session stands and before it runs anything, unless
// it is a restore's own (MysqlSettings::restore_own): "" lets it in, any other text is why not (a restore
// holds its database). Installed once by the host's start-up; every way of opening a link passes Connect,
// its own reopening after an error too, so none is opened without asking. Without one every link is let in.
using CompanyLinkAdmission = std::function<std::string(const MysqlSettings& link)>;
void SetCompanyLinkAdmission(CompanyLinkAdmission admission);

// The port of the local MariaDB: VIDAZURO_MYSQL_PORT when it holds a port number, else 3306.
unsigned DefaultMysqlPort();

// True for a text that a ';' after it ends as one statement: nothing in it can end a statement or
// carry the ';' into a quoted value or a comment. Every quote is closed (a backslash escapes within
// '...' and "...", a doubled quote stands for one), and it holds no ';', no zero byte, no comment
// outside quotes, and no backslash or backquote right after a byte from 0x80, so that it reads so in
// any character set a session may use.
bool SplitsCleanly(std::string_view statement);

// True for a name that may stand unquoted in a statement as a database, table or column name: 1 to 64
// ASCII letters, digits and underscores, not digits only.
bool IsPlainIdentifier(std::string_view name);

// The name the server knows a database by: MariaDB runs with lower_case_table_names=1, so `WX` and `wx`
// are one database, and whatever the host keys by a database's name (a lock, a login's turn) it keys by this.
std::string DatabaseNameKey(std::string_view name);

// A whole result set; a NULL value is std::nullopt, so it differs from the empty text.
struct MysqlResult {
  using Value = std::optional<std::string>;
  std::vector<std::string> fields;
  // Per field: its values are bytes (the character set binary: BLOB, VARBINARY, numbers, dates),
  // not text. Under character_set_results = binary every field reads as binary; under NULL each
  // field keeps its column's own character set.
  std::vector<bool> binary;
  std::vector<std::vector<Value>> rows;

  // The position of a field by its name in any case, or -1.
  int FieldIndex(std::string_view name) const;
  // The value of a field in a row; nullopt for NULL, an unknown field or a row out of range.
  Value Get(std::size_t row, std::string_view field) const;
};

class MysqlConnection;

// A result set read row by row as the server sends it, each row read in place in the client
// library's buffer and gone at the next: for answers written out as the rows come, with no copy of
// the whole result. While it is open its connection runs nothing else; destroying it reads and drops
// the rows left.
class MysqlRowStream {
 public:
  ~MysqlRowStream();
  MysqlRowStream(MysqlRowStream&& other) noexcept;
  MysqlRowStream& operator=(MysqlRowStream&& other) = delete;
  MysqlRowStream(const MysqlRowStream&) = delete;
  MysqlRowStream& operator=(const MysqlRowStream&) = delete;

  // The column names; none for a statement without a result set.
  const std::vector<std::string>& fields() const { return fields_; }
  // Per column: its values are bytes, not text (as MysqlResult::binary).
  const std::vector<bool>& binary() const { return binary_; }
  // Reads the next row. False after the last one, and when reading failed: then failed() is true
  // and the connection's error() tells why.
  bool Next();
  bool failed() const { return failed_; }
  // The value of a column in the current row; nullopt for NULL.
  std::optional<std::string_view> value(std::size_t column) const {
    const char* text = row_[column];
    if (text == nullptr) return std::nullopt;
    return std::string_view(text, lengths_[column]);
  }

 private:
  friend class MysqlConnection;
  explicit MysqlRowStream(MysqlConnection& owner) : owner_(&owner) {}

  MysqlConnection* owner_;
  st_mysql_res* result_ = nullptr;
  std::vector<std::string> fields_;
  std::vector<bool> binary_;
  char** row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  std::uint64_t rows_read_ = 0;
  bool failed_ = false;
  // The host's own statement (QueryStreamOwn): what it does to the session is not a client's.
  bool own_ = false;
};

class MysqlConnection {
 public:
  MysqlConnection() = default;
  ~MysqlConnection();
  MysqlConnection(MysqlConnection&& other) noexcept;
  MysqlConnection& operator=(MysqlConnection&& other) noexcept;
  MysqlConnection(const MysqlConnection&) = delete;
  MysqlConnection& operator=(const MysqlConnection&) = delete;

  // Closes any earlier connection, then logs in and sets the session up; a link that names a database is
  // then let in by the company link admission (but a restore's own), or closed again with kLinkRefused
  // and the admission's reason. False with the error kept.
  [[nodiscard]] bool Connect(const MysqlSettings& settings);
  bool connected() const { return handle_ != nullptr; }
  // The default database of the last Connect.
  const std::string& database() const { return settings_.database; }
  // The login of the last Connect: another link of the host's own work opens with it.
  const MysqlSettings& settings() const { return settings_; }
  // The server's id of the session (CONNECTION_ID()), 0 when not connected.
  unsigned long thread_id() const;
  void Close();

  // The link to the server broke (the server ended or restarted, the connection was killed or timed
  // out): every later statement would fail the same way until the connection is opened again. Stays
  // true after a failed Reconnect.
  bool lost() const { return lost_; }
  // Opens the connection again with the settings of the last Connect, session set up as then. False
  // with the error kept, and then not connected.
  [[nodiscard]] bool Reconnect();
  // Closes the connection as a broken link would leave it: lost() until it is opened again.
  void CloseAsLost();
  // The server's ID of this connection (CONNECTION_ID(), as its process list shows it); 0 when closed.
  std::uint64_t server_connection_id() const;
  // How many exchanges with the server this object has made (a text sent and its answers read, a change
  // of the statement mode; logins and session setups among them): each costs a round trip, and tests of
  // the host's work count them.
  std::uint64_t exchanges() const { return exchanges_; }

  // Runs one statement; a result set it produces is read and dropped.
  [[nodiscard]] bool Execute(std::string_view sql);
  // Runs one statement and reads its whole result set (empty for a statement without one).
  [[nodiscard]] std::optional<MysqlResult> Query(std::string_view sql);
  // Runs one statement and opens its result set for reading row by row (no rows for a statement
  // without one). The rows read count as affected_rows() once the last has been read.
  [[nodiscard]] std::optional<MysqlRowStream> QueryStream(std::string_view sql);
  // QueryStream for a statement of the host's own on a client link, such as a read bounded by
  // SET STATEMENT ... FOR: its change of a setting, which MariaDB reports, is not taken as a client's.
  [[nodiscard]] std::optional<MysqlRowStream> QueryStreamOwn(std::string_view sql);
  // Runs statements one after another as Query would, sent to the server together so that they cost
  // one exchange: the server stops at the first that fails. Statements whose stored values are
  // looked at are sent inside the caller's transaction: a refusal fails at that statement and rolls
  // the transaction back, with the statements after it, which ran. The caller gives only texts that hold
  // exactly one statement each, which a ';' after them ends (see SplitsCleanly). Answers the results
  // of the statements that ran: one per statement when all did, else those before the one that
  // failed, whose failure error() then keeps. A statement the server could not read fails with the
  // message it gives when it is sent alone. Statements sent together run to their end on the server
  // even when this process dies in the middle, so a commit goes after them, in an exchange that holds
  // nothing the host has still to look at before it commits (at most its own statements).
  //
  // With kForeseen, of the statements that store values only those that may well warn as sent (a
  // quoted value empty or blank, as the system writes into number and date columns) are followed by
  // SHOW WARNINGS, which costs the server a statement each. Every other one's warnings are still
  // counted in its answer: one that made any, which can no longer be read, rolls the transaction back
  // and fails with kUnforeseenWarnings, and the connection looks at every statement from then on; a
  // caller passes kForeseen only where it can run its transaction again from the start.
  //
  // `own` marks the host's own statements among them (as ExecuteOwn runs them: their warnings are not
  // looked at, their change of a setting is not a client's); none when it is empty.
  enum class Foresight { kLookAtEach, kForeseen };
  [[nodiscard]] std::vector<MysqlResult> QueryTogether(std::span<const std::string> statements,
                                                       Foresight foresight = Foresight::kLookAtEach,
                                                       std::span<const bool> own = {});

  // Runs one of the host's own statements that no client may send: a change of a session setting the
  // host itself makes and takes back, a table of the host's own made or changed. Its change of a setting
  // is not taken as a client's, and its warnings are not looked at.
  [[nodiscard]] bool ExecuteOwn(std::string_view sql);

  // Runs the session in the host's zone: its time_zone set to the host's present offset from UTC (such
  // as '+08:00', which needs no zone tables on the server), at each connect and again whenever that
  // offset has changed since, so that now() on the session, the dates the host numbers and stamps by
  // its own clock, and the desk's server time agree, whatever zone the server runs in. Sent only when it
  // changes; false when the server refuses the offset (the session then keeps the server's zone).
  [[nodiscard]] bool FollowHostZone();

  // Sets the session's now() to a fixed date-time ("YYYY-MM-DD HH:MM:SS"), or lets the clock run again for
  // "": for tests, which pin the host's clock through a file the host reads (HostOptions::test_clock_file).
  // Sent only when it changes; a session opened again runs on the clock until set again.
  [[nodiscard]] bool PinClock(std::string_view at);

  // On a client link (MysqlSettings::client_link): whether what runs next may write. Off after every
  // login and reconnect; a verb that writes turns it on for its run, a verb that reads off. Writing, the
  // session refuses a date with a zero month or day (sql_mode NO_ZERO_IN_DATE, on the same SET). Sent to
  // the server only when it changes. Turning it off inside an open transaction fails: that
  // transaction would still write. Elsewhere always true.
  [[nodiscard]] bool SetWriting(bool on);
  bool writing() const { return !settings_.client_link || writing_; }

  // The host's own ends of a transaction neither chain a new one nor end the session, whatever a
  // session's completion_type says.
  static constexpr std::string_view kCommit = "COMMIT AND NO CHAIN NO RELEASE";
  static constexpr std::string_view kRollback = "ROLLBACK AND NO CHAIN NO RELEASE";
  [[nodiscard]] bool Begin() { return Execute("start transaction"); }
  [[nodiscard]] bool Commit() { return Execute(kCommit); }
  // Takes the transaction back. When the server refuses to while the link stands, what the transaction
  // did may still be committed later in that session: the session is ended (the connection closed and
  // lost(), so that it is opened afresh) and outcome_unknown() tells that what it ran is not known.
  [[nodiscard]] bool Rollback();
  // A rollback failed and ended the session; until the next Connect.
  bool outcome_unknown() const { return outcome_unknown_; }

  // The text for a value between single quotes (mysql_real_escape_string). Without a connection it
  // escapes as the server's default character set would.
  std::string Escape(std::string_view value) const;

  // Rows changed, matched or read by the last statement, and the id its insert made.
  std::uint64_t affected_rows() const { return affected_rows_; }
  std::uint64_t last_insert_id() const { return last_insert_id_; }

  // The failure of the last operation; empty text and 0 after a success.
  const std::string& error() const { return error_; }
  unsigned error_number() const { return error_number_; }
  // Whether a statement is looked at after it ran: whenever MariaDB counts warnings for it
  // (mysql_warning_count, then SHOW WARNINGS; sent together, each statement that may store values is
  // followed by SHOW WARNINGS in the same exchange, and any other that warns takes its transaction
  // back as unforeseen), whatever its text reads as; on a client link only while it writes: one whose value
  // MariaDB cut, read as a number though it was none, put out of range or could not hold in the table's
  // character set fails with the refusal naming table and column (stored_values.h), error_number()
  // kStoredValueRefused, and the transaction it ran in is rolled back, whoever began it (statements sent
  // together after it ran, and go back with it). So does one whose warnings did not all come back. Outside a
  // transaction (Execute, Query, QueryStream, or sent together before any begin) it runs in one of its
  // own, which a success commits; under LOCK TABLES that one is made with autocommit off, so the
  // locks hold. Which statements a client may send at all is the verbs' to ask (client_statements.h).
  // On for every connection that stores what clients, peers or devices sent.
  void set_check_stored_values(bool on) { check_stored_values_ = on; }
  bool check_stored_values() const { return check_stored_values_; }
  // The error number of those failures, beside MariaDB's own.
  static constexpr unsigned kStoredValueRefused = 60001;
  // The error number of a transaction QueryTogether rolled back for a warning it had not foreseen.
  static constexpr unsigned kUnforeseenWarnings = 60002;
  static constexpr std::string_view kUnforeseenWarningsText =
      "数据库对一条语句给出了没有预料到的警告，已撤销，请重新保存！";
  // The error number of a client's statement refused: a change of a session setting, or a transaction
  // left open by a verb that reads; the session was ended.
  static constexpr unsigned kStatementRefused = 60003;
  // The refusal of a verb that reads while the session holds a transaction open that may write.
  static constexpr std::string_view kOpenTransactionText =
      "连接上还有没有结束的事务（可以写入），请先提交或撤销，再查询！";
  // The refusal of a client's statement of a verb that reads that left a transaction open.
  static constexpr std::string_view kReadLeftTransactionText =
      "查询命令留下了没有结束的事务，数据库会话已结束并重新打开，没有执行！";
  // The error number of a link the company link admission did not let in (a restore holds its
  // database); error() is the admission's reason.
  static constexpr unsigned kLinkRefused = 60005;
  // The error number of a rollback that failed and ended the session (outcome_unknown()).
  static constexpr unsigned kOutcomeUnknown = 60004;
  static constexpr std::string_view kOutcomeUnknownText =
      "数据库没有撤销这次保存，连接已断开重连，保存结果未知！";
  // The error number of a result refused by the room for rows (SetRowRoom).
  static constexpr unsigned kRowsBeyondRoom = 60006;
  // While set (and until it is set empty), every result the connection reads whole (Execute, Query,
  // QueryTogether) is read row by row as the server sends it, and before each row is kept `room` is asked
  // for the bytes of all rows the call keeps so far; a row it refuses (its answer is the refusal's text)
  // fails the statement with that text as error() (kRowsBeyondRoom), the rest of its rows read and
  // dropped. In QueryTogether the statements sent after it have run: their results are dropped and the
  // transaction is rolled back, as for a value refused. Execute keeps no rows: it drops them as they
  // come. For the verbs that run a client's statements and answer no rows of them.
  using RowRoom = std::function<std::string(std::size_t bytes)>;
  void SetRowRoom(RowRoom room) { row_room_ = std::move(room); }
  // The last failure was the server ending a deadlock by picking this connection's transaction to
  // give up (1213): the server has rolled the whole transaction back, so nothing of it remains and it
  // may be run again from its start.
  bool failed_by_deadlock() const;
  // The session holds tables locked by LOCK TABLES (until UNLOCK TABLES or a transaction's start). Read
  // from other threads too: a login kept waiting for a table names the links that hold tables locked.
  bool tables_locked() const { return tables_locked_; }
  // A transaction was open when the server last answered with success (a "begin", or a change with
  // autocommit off, not yet committed or rolled back), or autocommit is off, so that the next statement
  // joins one.
  bool in_transaction() const;
  // The session commits each statement by itself (autocommit on), as the server last answered. The host
  // turns it off only under a save batch's table locks, where START TRANSACTION would let the tables go.
  bool autocommit() const;

 private:
  friend class MysqlRowStream;
  bool Run(std::string_view sql);
  bool ExecuteInPlace(std::string_view sql);
  // Query, as the host's own statement when `own`.
  std::optional<MysqlResult> QueryAlone(const std::string& sql, bool own);
  std::optional<MysqlResult> QueryInPlace(std::string_view sql);
  // Reads a result obtained by mysql_use_result whole within the room for rows, `kept` counting what the
  // call keeps so far; false with the refusal (or the failure of reading) as error(), the rest read and
  // dropped.
  bool ReadWithinRowRoom(st_mysql_res* result, MysqlResult& out, std::size_t& kept);
  // Reads and drops the rows of a result obtained by mysql_use_result; their count, or nothing when
  // reading failed (error() set).
  std::optional<std::uint64_t> DropRows(st_mysql_res* result);
  // A statement that stores values is to be looked at outside a transaction: it needs one of its own.
  bool NeedsOwnTransaction(std::string_view sql) const;
  // Opens that transaction; under LOCK TABLES by autocommit off, so that the locks hold.
  bool BeginOwnTransaction();
  // Statements sent together would store values outside any transaction.
  bool StoresOutsideTransaction(std::span<const std::string> statements,
                                std::span<const SessionStep> steps) const;
  // Follows what a statement that ran did to the session's table locks.
  void TakeSessionStep(SessionStep step);
  // Ends that transaction after the statement: commits when `ran`, else rolls back keeping the
  // statement's failure. What the statement answered stays; false when it failed or the commit did.
  bool EndOwnTransaction(bool ran);
  void RollbackKeepingFailure();
  // After `sql` ran with success: false when the values it stored were refused (check_stored_values).
  bool AcceptStoredValues(std::string_view sql);
  // After a client's statement ran on a client link: false, the session ended and opened afresh, when
  // MariaDB reports that it changed a session setting the host relies on.
  bool KeptSessionSettings();
  // After a client's statement of a verb that reads: false, the session ended and opened afresh, when
  // it left a transaction open (which would hold its locks and might write later).
  bool LeftNoTransaction();
  std::string ColumnType(std::string_view table, std::string_view column);
  bool SetMultiStatements(bool on);
  void KeepError();
  void ClearError();

  st_mysql* handle_ = nullptr;
  MysqlSettings settings_;
  bool lost_ = false;
  // The server accepts several statements in one text. Only QueryTogether turns it on; a statement
  // that could read as several turns it off first, so a client's statement never runs as several.
  bool multi_statements_ = false;
  bool check_stored_values_ = false;
  RowRoom row_room_;
  // The statement running is the host's own (the session's setup, ExecuteOwn): no client's refusal.
  bool own_statement_ = false;
  bool outcome_unknown_ = false;
  // A client link's session may write (SetWriting).
  bool writing_ = false;
  // The date-time PinClock set as the session's now(); "" while it runs on the clock.
  std::string pinned_clock_;
  // The offset FollowHostZone last set on this session ("" before it did).
  std::string zone_;
  // A statement sent with kForeseen made a warning that was not foreseen: every one is looked at now.
  bool look_at_every_statement_ = false;
  // The session holds tables locked by LOCK TABLES, which a START TRANSACTION would let go of.
  std::atomic<bool> tables_locked_ = false;
  // Column types read for the check, by "table.column" in lower case.
  std::map<std::string, std::string, std::less<>> column_types_;
  std::string error_;
  unsigned error_number_ = 0;
  std::uint64_t affected_rows_ = 0;
  std::uint64_t last_insert_id_ = 0;
  std::uint64_t exchanges_ = 0;
};

}  // namespace vz
