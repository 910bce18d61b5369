// A save that the server gave up to end a deadlock is run again by the host. InnoDB ends a deadlock
// by rolling one of the transactions in it back whole and tells that client only to try again; a
// save that was the whole transaction can do so at once, and the operator never sees the refusal.
#pragma once

#include <mutex>
#include <string_view>

namespace vz {

class MysqlConnection;

// How many times in all a save is run while the server keeps giving it up to end deadlocks.
inline constexpr int kDeadlockRuns = 10;

// Held while a save runs for the `run`-th time. From the second run on, the runs again into one
// database take turns: saves that crossed once would otherwise likely cross again, and the lighter
// one, which the server picks to give up, is the one run again.
class DeadlockRerunTurn {
 public:
  DeadlockRerunTurn(const MysqlConnection& mysql, int run);

 private:
  std::unique_lock<std::mutex> turn_;
};

// Whether a save whose run `run` has just failed with `failure` runs again: only when `deadlock` (the
// server gave it up to end a deadlock), the save was the whole transaction, and runs are left. Then
// it logs the run again and waits a short random while that grows with each run, so that saves that
// crossed do not meet again in step. Any other failure is the save's answer at once.
bool RunAgainAfterDeadlock(bool deadlock, bool whole_transaction, int run, std::string_view failure);

}  // namespace vz
