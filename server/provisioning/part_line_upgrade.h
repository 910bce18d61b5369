// Part lines that the parts steps (退旧, 核销) wrote under older rules, brought at the host's start to
// what the steps write today, so that later saves and deletes move the stock the lines really moved.
#pragma once

#include <cstdint>
#include <string>

#include "server/mysql/mysql_connection.h"
#include "server/provisioning/company_indexes.h"

namespace vz {

struct PartLineUpgrade {
  std::uint64_t intakes_made = 0;       // 退旧 intakes split off an order's own old-part intake
  std::uint64_t returns_marked = 0;     // 退旧 lines whose KCSL now says what the step moved
  std::uint64_t write_offs_placed = 0;  // 核销 lines that now name the warehouse their pieces left
};

// In the caller's transaction, on the connection's current database (KCSL must exist), once: the
// migration that runs it is recorded with it, since which warehouse is a technician's is master data
// an operator changes later:
// - an old part given back (退旧) whose intake line sits in the order's own old-part intake (the one
//   naming the order in ZDYGID, which the order's saves write again from the lines ticked 旧件入库)
//   moves, with its amount, into an intake of its own for the order, as the step files it today;
// - a 退旧 line whose KCSL was filled by its kind's rule (SL or 0) takes what the step moved, -SL;
// - a 核销 line that names a warehouse other than a technician's (the step moved the dialog's
//   warehouse and kept the line's) takes the one the dialog offered first, the order's technician's
//   warehouse; one whose order has no technician's warehouse is left. The counts are logged.
// Each read covers all orders in one statement, so the time grows with the rows changed. On a refusal
// `error` says why, and the caller takes the transaction back.
PartLineUpgrade BringPartLinesUpToDate(MysqlConnection& connection, const IndexLog& log, std::string& error);

}  // namespace vz
