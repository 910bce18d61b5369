// Turns one stock line of a save batch ("_pjkc,<warehouse>,<part>,<quantity>,<unit cost>,<cost mode>,
// <fallback cost>,") into the statement that moves the stock of that part in that warehouse, keeping
// a moving average cost in cost mode "3". The `pjkc` row is read "for update", so concurrent batches
// that move the same part in the same warehouse take turns until each commits.
#pragma once

#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

// Answers one of:
//   an UPDATE or INSERT on `pjkc`: the batch runs it as its next statement;
//   "0": the line moves nothing; the batch skips it and goes on;
//   a text containing "error:": the batch rolls back and answers that text.
// Must run inside the batch's transaction on the batch's connection, so the row lock lasts to the
// commit. Ids and numbers of the line are parsed before they reach the statement; no statement ever
// writes inf or nan, and a quantity of NULL in stock counts as 0.
[[nodiscard]] std::string ApplyStockLine(MysqlConnection& conn, std::string_view line);

}  // namespace vz
