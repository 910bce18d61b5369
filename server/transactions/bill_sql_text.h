// Small helpers shared by the bill workers for composing their statements: every value goes in
// escaped, every id as the number it reads as.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

// The values escaped, each between single quotes, joined by commas: 'a','b','c'.
std::string QuotedList(const MysqlConnection& mysql, const std::vector<std::string>& values);

// Runs the statements in their order; "" or MariaDB's text for the first one that fails.
std::string RunStatements(MysqlConnection& mysql, const std::vector<std::string>& statements);

// An id as it goes into a statement: the whole number that the text reads as ("12abc" gives "12",
// "" gives "0").
std::string IdText(std::string_view text);
// True when the text reads as a number above zero.
bool IsPositiveId(std::string_view text);

// The amount's text for a statement: a plain decimal number, never inf or nan.
std::string AmountText(double value);

}  // namespace vz
