// Feeds arbitrary text to every reading the host makes of a client's statement: whether a verb that reads
// or writes accepts it, whether it is a save's hold, whether it stores values, its step in the session's
// transaction, the tables it writes, and the refusal of the warnings MariaDB could give it. None may crash
// or hang on any text; a text accepted is read to its end, so a comment MariaDB runs or a second statement
// after it is refused; and a value MariaDB cut in a text column is refused whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/client_statements.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/stored_values.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The text after the first zero byte, if any, is the column a warning names.
  const std::size_t zero = input.find('\0');
  const std::string_view statement = input.substr(0, zero);
  const std::string column(zero == std::string_view::npos ? std::string_view("MC") : input.substr(zero + 1));

  (void)vz::StoresValues(statement);
  const bool reads = vz::ClientStatementRefusal(statement, vz::ClientVerbKind::kReads).empty();
  const bool writes = vz::ClientStatementRefusal(statement, vz::ClientVerbKind::kWrites).empty();
  const bool batch = vz::ClientStatementRefusal(statement, vz::ClientVerbKind::kSaveBatch).empty();
  // A save batch takes all that `upd` takes.
  Check(!writes || batch);
  const bool hold = vz::IsHoldCompound(statement);
  // A hold is a write verb's compound, and no read verb's.
  Check(!hold || (writes && !reads));
  if (reads || batch) {
    const std::string text(statement);
    const vz::ClientVerbKind kind = batch ? vz::ClientVerbKind::kSaveBatch : vz::ClientVerbKind::kReads;
    // Read to its end: whatever follows on a line of its own is read as MariaDB reads it.
    Check(vz::ClientStatementRefusal(text + "\n/*!50000 KILL 1 */", kind) == vz::kExecutableCommentRefusal);
    Check(vz::ClientStatementRefusal(text + "\n/*M!100000 KILL 1 */", kind) == vz::kExecutableCommentRefusal);
    Check(!vz::ClientStatementRefusal(text + "\n; select 1", kind).empty());
    Check(text.find('\0') == std::string::npos);
  }
  (void)vz::SessionStepOf(statement);
  (void)vz::SplitsCleanly(statement);
  (void)vz::StatementTables(statement);

  const vz::ColumnTypeOf text_columns = [](std::string_view, std::string_view) {
    return std::string("varchar(10)");
  };
  const vz::ColumnTypeOf date_columns = [](std::string_view, std::string_view) {
    return std::string("datetime");
  };
  const vz::ColumnTypeOf no_columns = [](std::string_view, std::string_view) { return std::string(); };
  const std::vector<vz::StatementWarning> truncated{
      {"Warning", 1265, "Data truncated for column '" + column + "' at row 2"}};
  const std::vector<vz::StatementWarning> too_long{
      {"Warning", 1406, "Data too long for column '" + column + "' at row 1"}};
  const std::vector<vz::StatementWarning> incorrect{
      {"Warning", 1366,
       "Incorrect integer value: '" + column + "' for column `c`.`t`.`" + column + "` at row 1"}};
  const std::vector<vz::StatementWarning> note{
      {"Note", 1265, "Data truncated for column '" + column + "' at row 1"}};

  // A value cut in a text column, or too long for any column, is never taken as sent.
  Check(!vz::StoredValueRefusalOf(statement, truncated, text_columns).empty());
  Check(!vz::StoredValueRefusalOf(statement, too_long, text_columns).empty());
  Check(!vz::StoredValueRefusalOf(statement, too_long, date_columns).empty());
  // A column no table has cannot be placed: refused.
  Check(!vz::StoredValueRefusalOf(statement, truncated, no_columns).empty());
  (void)vz::StoredValueRefusalOf(statement, truncated, date_columns);
  (void)vz::StoredValueRefusalOf(statement, incorrect, date_columns);
  // A note is never a refusal.
  Check(vz::StoredValueRefusalOf(statement, note, text_columns).empty());
  return 0;
}
