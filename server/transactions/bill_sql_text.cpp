/*
 * Turns values into SQL text for a document's save and runs the finished list. The composing
 * functions only return text or append to a vector, and their statements reach the database when
 * RunStatements executes the list in order. The checks whose answer is needed first,
 * NumberTakenRefusal and LockStoredRow, query at once. Those that touch the database report
 * trouble as text, with an empty string for success, and leave the rollback to their caller.
 */
#include "server/transactions/bill_sql_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/stored_value_refusal.h"
#include "common/text.h"

namespace vz {

std::string QuotedList(const MysqlConnection& mysql, const std::vector<std::string>& values) {
  std::string list;
  for (const std::string& value : values) {
    if (!list.empty()) list += ',';
    list += '\'' + mysql.Escape(value) + '\'';
  }
  return list;
}

std::string RunStatements(MysqlConnection& mysql, const std::vector<std::string>& statements) {
  return RunStatements(mysql, statements, {});
}

std::string RunStatements(MysqlConnection& mysql, const std::vector<std::string>& statements,
                          const std::map<std::size_t, int>& line_of) {
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (mysql.Execute(statements[i])) continue;
    // An index without an entry belongs to no line, so its error goes out without a row number.
    const auto line = line_of.find(i);
    return line == line_of.end() ? mysql.error() : WithRefusedRow(mysql.error(), line->second);
  }
  return {};
}

std::string NumberTakenRefusal(MysqlConnection& mysql, std::string_view number, std::string_view id) {
  auto other = mysql.Query("select ID from wxsj where BH = '" + mysql.Escape(number) + "' and ID <> '" +
                           mysql.Escape(id) + "' limit 1");
  if (!other) return mysql.error();
  if (IsPositiveId(other->Get(0, "ID").value_or(""))) return std::string(kNumberTakenText);
  return {};
}

std::string LockStoredRow(MysqlConnection& mysql, std::string_view table, std::string_view id,
                          std::string_view columns, MysqlResult* row) {
  std::optional<MysqlResult> found =
      mysql.Query("select " + std::string(columns) + " from " + std::string(table) + " where ID = '" +
                  IdText(id) + "' for update");
  if (!found) return mysql.error();
  if (found->rows.empty()) return std::string(kRecordGoneText);
  // The result is moved out only after the emptiness check, so a refusal leaves the caller's row
  // untouched.
  if (row != nullptr) *row = std::move(*found);
  return {};
}

std::string IdText(std::string_view text) {
  const double value = std::trunc(LeadingNumber(text));
  // The bound keeps the digits within the buffer. Comparing with 0 also catches the -0 that trunc
  // makes of "-0.5", which would print as "-0".
  if (!std::isfinite(value) || std::fabs(value) >= 1e18 || value == 0) return "0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

bool IsPositiveId(std::string_view text) {
  const double value = LeadingNumber(text);
  return std::isfinite(value) && value > kNumberTolerance;
}

std::string AmountText(double value) {
  // -0 and values within the tolerance of 0 are written as 0.
  return std::isfinite(value) && !IsZeroNumber(value) ? FormatNumber(value) : "0";
}

std::string ReferenceGoneText(std::string_view kind, std::string_view id) {
  return "此单据所选的" + std::string(kind) + "【" + std::string(id) + "】已被删除，不能保存！";
}

void AppendRelativeUpdate(std::vector<std::string>& statements, std::string_view table, std::string_view id,
                          std::string_view assignments, std::string_view gone_message) {
  const std::string row = IdText(id);
  std::string hold = "BEGIN NOT ATOMIC IF NOT EXISTS (select 1 from " + std::string(table) + " where ID = '" +
                     row + "' for update) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '" +
                     EscapeSqlText(gone_message) + "'; END IF; END";
  // Holds are compared by their whole text, so the same row with another message gets a second
  // hold. The update is appended each time: two changes to one row give hold, update, update.
  if (std::find(statements.begin(), statements.end(), hold) == statements.end())
    statements.push_back(std::move(hold));
  statements.push_back("update " + std::string(table) + " set " + std::string(assignments) + " where ID ='" +
                       row + "'");
}

void TakeBackTakenOver(const Row& line, std::vector<std::string>& statements) {
  const std::string source = IdText(line.Get("TYDID"));
  const double taken = FiniteLeadingNumber(line.Get("TYSL"));
  if (!IsPositiveId(source) || IsZeroNumber(taken) || Trim(line.Get("ZT")) == "DB") return;
  // The parentheses keep a negative amount a single operand: a TYSL of -2 gives "TYSL -(-2)",
  // which adds 2.
  AppendRelativeUpdate(statements, "wxmx", source, "TYSL = TYSL -(" + AmountText(taken) + ")",
                       ReferenceGoneText(kSourceLineKind, source));
}

}  // namespace vz
