/*
 * Decides whether a save given up to a deadlock runs again, and spaces the repeats out: a random
 * pause first, then one mutex per database name that repeated runs hold in turn. First runs take
 * no mutex, so ordinary saves are not queued.
 */
#include "server/request/deadlock_rerun.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "server/mysql/mysql_connection.h"
#include "server/request/output_log.h"

namespace vz {
namespace {

constexpr int kFirstPauseMs = 5;
constexpr int kLongestPauseMs = 200;

std::mutex& RerunMutexOf(const std::string& database) {
  static std::mutex registry_lock;
  // Kept to the end of the process: a connection's thread may still run a save while it ends.
  static auto* mutexes = new std::map<std::string, std::mutex>;
  std::lock_guard guard(registry_lock);
  // Map nodes do not move when others are added, so the reference outlives the guard.
  return (*mutexes)[database];
}

}  // namespace

DeadlockRerunTurn::DeadlockRerunTurn(const MysqlConnection& mysql, int run) {
  if (run > 1) turn_ = std::unique_lock(RerunMutexOf(mysql.database()));
}

bool RunAgainAfterDeadlock(bool deadlock, bool whole_transaction, int run, std::string_view failure) {
  if (!deadlock || !whole_transaction || run >= kDeadlockRuns) return false;
  LogOutput(" > 死锁，MySQL已回滚事务，重新执行（第" + std::to_string(run + 1) + "次）：" +
            std::string(failure));
  thread_local std::minstd_rand random(std::random_device{}());
  // The upper bound doubles with each run: 5 ms after run 1, 10 after run 2, 160 after run 6, then
  // 200.
  std::uniform_int_distribution<int> pause_ms(
      1, std::min(kLongestPauseMs, kFirstPauseMs << std::min(run - 1, 8)));
  std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
  return true;
}

}  // namespace vz
