// The bound of a save batch's whole time. Each statement of a client's session already ends within the
// session's own limit, but statements sent together, or one after another, could hold a batch's locks and
// rows for as long as the batch has statements: past the batch's deadline the statement its session runs
// is ended from a link of its own (KILL QUERY, which the company account may send for its own sessions),
// and the batch then refuses and rolls back.
#pragma once

#include <chrono>
#include <cstdint>

#include "server/mysql/mysql_connection.h"

namespace vz {

class BatchTimeGuard {
 public:
  // Watches the session of `mysql` (as connected now) until Stop or the end of the guard.
  BatchTimeGuard(const MysqlConnection& mysql, std::chrono::steady_clock::time_point deadline);
  ~BatchTimeGuard() { Stop(); }
  BatchTimeGuard(const BatchTimeGuard&) = delete;
  BatchTimeGuard& operator=(const BatchTimeGuard&) = delete;

  // Once it returns, no statement of the session is ended by the guard (one being ended has been).
  void Stop();

 private:
  std::uint64_t id_ = 0;  // 0: nothing watched
};

}  // namespace vz
