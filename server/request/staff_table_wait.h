// A login and a restore's first step read the staff table on the company's own link. A client of the
// company may hold that table locked (LOCK TABLES ... WRITE in a save batch, for as long as the batch's
// whole time): such a read waits only a few seconds, and is then answered with who holds the table, as
// far as this host knows.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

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
// link of another host (or has just let go). For a caller known as one of the company's operators.
std::string StaffTableLockedRefusal(const RequestContext& context, std::string_view database,
                                    std::uint32_t own);
// The same refusal naming nobody: whoever else waited is told nothing of who is logged in.
std::string StaffTableLockedText();

// The logins this host has let in, as salted digests of company, staff code and password (never the
// password itself): a login whose password cannot be checked while the staff table is locked is known
// for an operator's only when the same login was let in before.
class KnownLogins {
 public:
  KnownLogins();
  void Remember(std::string_view database, std::string_view code, std::string_view password);
  bool Knows(std::string_view database, std::string_view code, std::string_view password) const;

 private:
  std::string Digest(std::string_view database, std::string_view code, std::string_view password) const;

  std::string salt_;  // random, the process's own
  mutable std::mutex mutex_;
  std::unordered_set<std::string> digests_;
};

}  // namespace vz
