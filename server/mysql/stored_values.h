// What MariaDB did with the values a statement stored. The connections serve sql_mode '' (the system
// writes '' into number and date columns), where a value the server cannot store as sent is changed
// with only a warning: a text cut to its column, a non-number read as 0 or as its leading digits, a
// number put at the end of its range, a character the table's character set cannot hold turned into
// "?". Such a statement must end its save; the conversions the system relies on ('' or blanks into a
// number column as 0, into a date column as the zero date) and notes are not refusals. A text that is
// no date, stored as the zero date, is one; a client's writing session adds NO_ZERO_IN_DATE, so a date
// with a zero month or day, however the statement makes it, is such a text to MariaDB.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// A statement that may store values: any statement not known to store none. Known are reads (select,
// show, ...), transaction and session control (begin, commit, lock, ...), deletes and drops, and a compound
// statement (clients send only a save's hold, which reads). The statement behind "SET STATEMENT ... FOR"
// is the one read. Comments are blanks: the host takes no text holding one that MariaDB runs.
bool StoresValues(std::string_view statement);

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
// and so is a changed value in a column of a kind the net does not know (blob, binary, ...). A statement
// that stores, where a function or cast made no date of a text (str_to_date giving NULL), is refused as
// no date.
std::string StoredValueRefusalOf(std::string_view statement, const std::vector<StatementWarning>& warnings,
                                 const ColumnTypeOf& column_type);

// The refusal of a statement whose warnings could not all be read: MariaDB counted `made`, `read` came
// back. A value among the unread ones may have been cut, so nothing of it may be kept.
std::string UnreadWarningsRefusal(unsigned made, std::size_t read);

}  // namespace vz
