// Small helpers shared by the bill workers for composing their statements: every value goes in
// escaped, every id as the number it reads as.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/part_line_rule.h"
#include "common/row.h"
#include "server/mysql/mysql_connection.h"

namespace vz {

// The values escaped, each between single quotes, joined by commas: 'a','b','c'.
std::string QuotedList(const MysqlConnection& mysql, const std::vector<std::string>& values);

// Runs the statements in their order; "" or MariaDB's text for the first one that fails.
std::string RunStatements(MysqlConnection& mysql, const std::vector<std::string>& statements);
// The same for a document whose lines' statements are among them: `line_of` gives the line (from 1) of
// the statement at an index, and a refusal of a value of a line's statement names that line.
std::string RunStatements(MysqlConnection& mysql, const std::vector<std::string>& statements,
                          const std::map<std::size_t, int>& line_of);

// A save of a stored record whose row another desk deleted meanwhile.
inline constexpr std::string_view kRecordGoneText = "此单据已被删除，不能保存！";

// Locks the stored row `id` of `table` to the end of the transaction, before a save writes anything
// of it: "" when it is there, kRecordGoneText when it is gone (nothing of the save may be stored then:
// its lines and stock would hang on a record nobody sees), or MariaDB's text. `columns` are read into
// `row` when given.
std::string LockStoredRow(MysqlConnection& mysql, std::string_view table, std::string_view id,
                          std::string_view columns = "ID", MysqlResult* row = nullptr);

// The refusal of a document number that another record of `wxsj` than `id` holds, as the work order's
// save gives it; "" when none does, or MariaDB's text.
inline constexpr std::string_view kNumberTakenText = "编号重复了，请修改！";
std::string NumberTakenRefusal(MysqlConnection& mysql, std::string_view number, std::string_view id);

// An id as it goes into a statement: the whole number that the text reads as ("12abc" gives "12",
// "" gives "0").
std::string IdText(std::string_view text);
// True when the text reads as a number above zero.
bool IsPositiveId(std::string_view text);

// The amount's text for a statement: a plain decimal number, never inf or nan.
std::string AmountText(double value);

// A record a document names that was deleted before the transaction ran: "此单据所选的往来单位【12】已被删除，
// 不能保存！" (the desk's refusal of the same case, with the record's ID).
inline constexpr std::string_view kPartnerKind = "往来单位";
inline constexpr std::string_view kSourceLineKind = "引用单据";
std::string ReferenceGoneText(std::string_view kind, std::string_view id);

// A write computed from a stored row's own value ("YE = YE + 30", "TYSL = TYSL - 2") matches nothing on
// a row deleted meanwhile while the rest of the transaction is stored. So it goes only after the hold
// of its row: a statement that locks the row and, when it is gone, fails with `gone_message`, which
// ends the transaction; then "update <table> set <assignments> where ID ='<id>'". The hold is not
// appended again when `statements` holds it already.
void AppendRelativeUpdate(std::vector<std::string>& statements, std::string_view table, std::string_view id,
                          std::string_view assignments, std::string_view gone_message);

// Appends the statements that give a deleted line's taken-over quantity (TYSL) back to the line it was
// taken from, with that line's hold (AppendRelativeUpdate); nothing when it took none. A transfer's
// mirror line ("DB") carries the copied TYSL but never added it.
void TakeBackTakenOver(const Row& line, std::vector<std::string>& statements);

}  // namespace vz
