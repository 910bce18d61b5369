// The sender's check that every write of a stored row travels with its hold. A batch (or a single
// statement) whose `update` or `delete` of a record table is not held in the same batch is refused
// before anything is sent: a save that forgot to hold what it showed is a programming error, and it
// is made loud instead of writing over another desk's work.
//
// A write counts as held when, in the same batch:
// - a hold statement (the hold routines of client/documents: HoldStatement, ChildRowsHoldStatement,
//   HoldRowsAsRead, RefusalStatement) holds each row it names by ID: the row's existence (a
//   "not exists" check), and for an update the shown value of every column it writes (the check
//   names the column); a column computed from its own stored value ("N = N + 1") loses no other
//   desk's change and needs only the row;
// - or, for a write of a parent's child rows ("DJID = '5'"), a hold of that parent's set of rows
//   (ChildRowsHoldStatement, HoldRowsAsRead), the written columns named by the holds of that table;
// - or the statement carries the shown condition itself (ShownCondition): an update whose condition
//   names every column it writes, a delete of rows by ID whose condition names a shown column too;
// - or it writes a row this batch inserted (its id placeholder, "_invoiceid_");
// - or it deletes the rows of a record ("DJID = '5'") that the batch deletes, held, as well;
// - or every column it writes is computed from its own stored value ("N = N + 1").
// The few tables and columns that need no hold are one list in write_holds.cpp, each with its reason.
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
