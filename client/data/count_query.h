// The count query that DataClient::CountRows runs in place of a list's select statement.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// The statement in lower case when it already holds "count(" (wrapped as " select count(*) as count from
// (" + statement + ") as a" when it groups its own rows, so that it counts the groups); otherwise the lower-cased statement
// rewritten as " select count(*) as count from (" + inner select + ") as a", where the inner select
// keeps the statement's tables and conditions, drops its ordering clause and selects either the
// first list item that holds a parenthesis or the first table's id.
std::string CountQueryFor(std::string_view statement);

// Whether the statement (or a condition's tail) orders its own rows: "order by" outside quoted texts
// and nested selects, in any case.
bool HasOwnOrdering(std::string_view statement);

}  // namespace vz
