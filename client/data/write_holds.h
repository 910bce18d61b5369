// The sender's check that every write of a stored row travels with its hold. A batch (or a single
// statement) whose write of a record table is not held in the same batch is refused before anything
// is sent: a save that forgot to hold what it showed is a programming error, and it is made loud
// instead of writing over another desk's work.
//
// The statements are read as MariaDB reads them (comments, quotes, backslash escapes); a statement
// the check cannot read is refused. Every form that writes is a write: update, delete, replace,
// truncate and an insert that updates the row it meets. A hold is a compound made only of checks of
// the hold routines of client/documents (HoldStatement, ChildRowsHoldStatement, HoldRowsAsRead,
// RefusalStatement) that end the batch when they fail: "IF NOT EXISTS (select 1 from T where ID = 'n'
// and ifnull(C,'') = 'v' ...)" holds row n of T and the shown value of each column compared with "=".
// A write is released only
// - by a hold of its own table and row (its condition's "ID = 'n'", joined by "and") that holds every
//   column it writes;
// - for a column computed from its own stored value ("N = N + 1"), by a hold of its row's existence:
//   it loses no other desk's change, but a row deleted meanwhile refuses the batch instead of matching
//   nothing;
// - when it writes a row this batch inserted (its id placeholder, "ID = '_invoiceid_'");
// - for rows of a parent ("DJID = '5'"): by a hold of that set as shown, a check refusing any row of
//   the parent but the shown ones and a hold of each shown row with the columns written;
// - for the rows that belong to a record the batch deletes, held (its lines, postings, the marks that
//   name it), and the names that follow a record's held rename: two short lists in write_holds.cpp;
// - for a table the batch locks whole for writing first (the system rebuild's resets);
// - or by the list of tables and columns that need no hold, each with its reason.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The start of a refusal; the unheld statement follows it.
inline constexpr std::string_view kUnheldWriteText = "保存的语句改写了未核对的记录，不能保存（程序错误）：";

// A tool (not a desk path) that writes seed rows it never showed, such as the screenshot tour's
// seeding. While one lives on the thread, the check lets the writes of its tables (comma separated,
// "*" for any) through. Every desk path holds what it writes; none uses this.
class UnheldSeedWrites {
 public:
  UnheldSeedWrites(std::string_view path, std::string_view tables);
  ~UnheldSeedWrites();
  UnheldSeedWrites(const UnheldSeedWrites&) = delete;
  UnheldSeedWrites& operator=(const UnheldSeedWrites&) = delete;

 private:
  std::string_view tables_;
};

// The refusal of the first update or delete of the statements that is not held, "" when every one is.
std::string UnheldWriteRefusal(const std::vector<std::string>& statements);

// Told of every refusal, as it is made; the program sets none. Test fixtures set one that fails the
// running test, so that a test reaching an unheld write fails wherever the refusal is shown or lost.
using UnheldWriteHook = std::function<void(const std::string& refusal)>;
void SetUnheldWriteHook(UnheldWriteHook hook);
// The refusal of the statements (as UnheldWriteRefusal), told to the hook when not empty.
std::string RefuseUnheldWrites(const std::vector<std::string>& statements);

}  // namespace vz
