// What MariaDB did with the values a statement stored. The connections serve sql_mode '' (the system
// writes '' into number and date columns), where a value the server cannot store as sent is changed
// with only a warning: a text cut to its column, a non-number read as 0 or as its leading digits, a
// number put at the end of its range, a character the table's character set cannot hold turned into
// "?". Such a statement must end its save; the conversions the system relies on ('' or blanks into a
// number column as 0, into a date column as the zero date) and notes are not refusals. A text that is
// no date, stored as the zero date, is one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// A statement that may store values: any statement not known to store none. Known are reads (select,
// show, ...), transaction and session control (begin, commit, set, lock, ...), deletes and drops, and a
// compound statement, which runs only when it writes nothing. The statement behind "SET STATEMENT ...
// FOR" is the one read, and a versioned comment's text is read both as run and as skipped.
bool StoresValues(std::string_view statement);

// A statement that writes rows: an insert, replace, update or delete, read as StoresValues reads it
// (after comments and "SET STATEMENT ... FOR", a versioned comment's text read both as run and as
// skipped). Such a statement keeps to the transaction it runs in.
bool WritesRows(std::string_view statement);

// A compound statement (BEGIN NOT ATOMIC ... END, IF, CASE, a loop) that holds a statement writing
// rows or tables ("update (t) set ..." and "SET STATEMENT ... FOR UPDATE t" among them). Its statements'
// warnings cannot be read one by one, so such a compound is not run where stored values are looked at; the
// compounds the system sends only read.
bool IsCompoundThatWrites(std::string_view statement);

// The refusal of a statement the host runs for no client, because it writes where the net cannot read
// its warnings or undo it, or changes how the net reads: routines, triggers and events made, changed,
// dropped or called, prepared statements (PREPARE, EXECUTE, DEALLOCATE), XA transactions, and a SET of
// a session setting the net reads by (sql_mode, the character set and collation, max_error_count,
// lc_messages); reading files (LOAD DATA, LOAD XML), ending sessions (KILL), changing an account, a
// password or a right (GRANT, REVOKE, CREATE/ALTER/DROP/RENAME USER or ROLE, SET PASSWORD, SET ROLE,
// SET DEFAULT ROLE), and making, changing or dropping tables, indexes, views, sequences and databases
// (a table turned to an engine without transactions would keep what a refusal takes back). Whatever form it
// comes in: behind SET STATEMENT ... FOR, inside a compound or a versioned comment, either as run or as
// skipped. "" for any other statement.
std::string ClientStatementRefusal(std::string_view statement);

// The transaction control a statement holds, named as MariaDB writes it: BEGIN, START TRANSACTION,
// COMMIT, ROLLBACK (also to a savepoint), SAVEPOINT, RELEASE SAVEPOINT or "SET autocommit", in any
// form (behind SET STATEMENT ... FOR, inside a compound or a versioned comment, either as run or as
// skipped). "" for any other statement. A save's batch runs in one transaction that none may end.
std::string TransactionControlKind(std::string_view statement);

// What a statement does to the session's transaction and table locks (LOCK TABLES): beginning a
// transaction also lets go of the tables locked.
enum class SessionStep { kNone, kBeginsTransaction, kEndsTransaction, kLocksTables, kUnlocksTables };
SessionStep SessionStepOf(std::string_view statement);

// The tables a storing statement writes, as it names them: the one after "insert into", "replace
// into" or "update", and for an update the further ones listed or joined before its "set".
std::vector<std::string> StatementTables(std::string_view statement);

// One row of SHOW WARNINGS.
struct StatementWarning {
  std::string level;  // "Note", "Warning" or "Error"
  unsigned code = 0;
  std::string message;
};

// A column's type as information_schema's COLUMN_TYPE gives it ("varchar(150)", "double", "datetime"),
// lower case; empty when the table has no such column.
using ColumnTypeOf = std::function<std::string(std::string_view table, std::string_view column)>;

// The refusal (common/stored_value_refusal.h) of the first warning that means a value was not stored
// as sent; "" when there is none. A warning about a column is placed on the column the statement writes
// (read through its table or alias); one that cannot be placed on exactly one written column is refused,
// and so is a changed value in a column of a kind the net does not know (blob, binary, ...).
std::string StoredValueRefusalOf(std::string_view statement, const std::vector<StatementWarning>& warnings,
                                 const ColumnTypeOf& column_type);

// The refusal of a statement whose warnings could not all be read: MariaDB counted `made`, `read` came
// back. A value among the unread ones may have been cut, so nothing of it may be kept.
std::string UnreadWarningsRefusal(unsigned made, std::size_t read);

}  // namespace vz
