// Codes for new records: the next code of a master record from the last one of its table (or from
// its kind's numbering pattern), and a kind's numbering pattern filled with a date and a counter.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vz {

class TableGateway;

// With a prefix: the last code of the table plus one, keeping its width ("DW-0099" gives "DW-0100",
// an empty table prefix + "-0001"). Without one: the pattern of the document kind whose KMC is the
// table, filled for `date` with its next running number; "" when there is no such kind. A table the
// gateway does not serve, or one without codes, is refused before anything is sent. A failed read
// gives "error:" + its error text.
std::string NextRecordCode(TableGateway& gateway, std::string_view table, std::string_view prefix,
                           std::chrono::year_month_day date);

// Prefix + the pattern with its date placeholders (YYYY, YY, MM, M, DD, D, case ignored) filled;
// with fill_counter 1 the bracketed part ("[000000]") becomes running_number + 1 with leading zeros
// to the bracket's inner width.
std::string FormatCodeFromPattern(std::string_view pattern, std::string_view prefix, long long running_number,
                                  int fill_counter, std::chrono::year_month_day date);

// The desk's calendar day in its own zone: the day the operator reads on the desk's clock, which the
// host (in the same zone as its company) also numbers by. The UTC day is yesterday's before 08:00 in China.
std::chrono::year_month_day LocalToday();

}  // namespace vz
