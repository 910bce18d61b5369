// A login and a restore's first step read the staff table on the company's own link. A client of the
// company may hold that table locked (LOCK TABLES ... WRITE in a save batch, for as long as the batch's
// whole time): such a read waits only a few seconds, and is then answered with who holds the table, as
// far as this host knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

class MysqlConnection;
struct RequestContext;

// How long a read of the staff table waits for a table lock another link holds.
inline constexpr unsigned kStaffTableWaitSeconds = 5;

// `select` with its wait for table locks bounded by kStaffTableWaitSeconds, still one statement (MariaDB's
// SET STATEMENT ... FOR): the host's own, which the client verbs would refuse
// (MysqlConnection::QueryStreamOwn).
std::string BoundedStaffTableRead(std::string_view select);

// The last failure of `mysql` was that wait running out.
bool StaffTableWaitRanOut(const MysqlConnection& mysql);

// The refusal after that wait: the staff table is locked by another link of the company `database`. It
// names the links of this host in that company that hold tables locked (desk connection, staff code,
// operator's ID, address), the waiting desk connection `own` left out; with none here, the holder is a
// link of another host (or has just let go).
std::string StaffTableLockedRefusal(const RequestContext& context, std::string_view database,
                                    std::uint32_t own);

}  // namespace vz
