#include "server/request/connection_table.h"

#include <cassert>
#include <ctime>

namespace vz {

namespace {
// Lets the login lock see whether this thread holds the connection lock.
thread_local int connection_lock_depth = 0;
}  // namespace

std::uint32_t TickCountMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  auto ms =
      static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

void ConnectionLock::Enter() {
  mutex_.lock();
  ++connection_lock_depth;
}

void ConnectionLock::Leave() {
  --connection_lock_depth;
  mutex_.unlock();
}

void LoginLock::Enter() {
  assert(connection_lock_depth == 0 && "the login lock is taken before the connection lock");
  mutex_.lock();
}

void LoginLock::Leave() {
  mutex_.unlock();
}

void ConnectionTable::Append(ConnectionRecord record) {
  std::lock_guard guard(lock_);
  records_.push_back(std::move(record));
}

std::optional<ConnectionRecord> ConnectionTable::Find(std::uint32_t connection_id) const {
  std::lock_guard guard(lock_);
  for (const auto& record : records_) {
    if (record.connection_id == connection_id) return record;
  }
  return std::nullopt;
}

std::optional<ConnectionRecord> ConnectionTable::Remove(std::uint32_t connection_id) {
  std::lock_guard guard(lock_);
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->connection_id == connection_id) {
      ConnectionRecord record = std::move(*it);
      records_.erase(it);
      return record;
    }
  }
  return std::nullopt;
}

std::size_t ConnectionTable::Count() const {
  std::lock_guard guard(lock_);
  return records_.size();
}

std::vector<ConnectionRecord> ConnectionTable::Snapshot() const {
  std::lock_guard guard(lock_);
  return records_;
}

}  // namespace vz
