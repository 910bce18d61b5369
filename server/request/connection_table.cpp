/*
 * Keeps the connection records in a vector in the order they were appended, beside a map from each
 * connection id to the index of its first record, which lookups use. Appending and removing must
 * keep the two in step, so each does both under one hold of the connection lock. That lock also
 * counts its depth per thread, which the login lock asserts to be zero before it takes a company's
 * mutex.
 */
#include "server/request/connection_table.h"

#include <cassert>
#include <ctime>

#include "server/mysql/mysql_connection.h"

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
  // Keeps the low 32 bits: the count starts again from 0 after 2^32 ms, about 49.7 days.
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

std::unique_lock<std::mutex> LoginLock::Hold(std::string_view database) {
  assert(connection_lock_depth == 0 && "the login lock is taken before the connection lock");
  std::mutex* company = nullptr;
  const std::string key = DatabaseNameKey(database);
  {
    std::lock_guard guard(mutex_);
    auto found = companies_.find(key);
    if (found == companies_.end()) found = companies_.emplace(key, std::make_unique<std::mutex>()).first;
    company = found->second.get();
  }
  // Waits only after the map's guard is gone, so one company's wait does not block the others'
  // lookups. Entries are not erased, so the pointer stays good.
  return std::unique_lock<std::mutex>(*company);
}

void ConnectionTable::Append(ConnectionRecord record) {
  std::lock_guard guard(lock_);
  // Leaves an entry already there alone, so a second record of an id does not hide its first.
  first_.try_emplace(record.connection_id, records_.size());
  records_.push_back(std::move(record));
}

std::optional<ConnectionRecord> ConnectionTable::Find(std::uint32_t connection_id) const {
  std::lock_guard guard(lock_);
  const auto first = first_.find(connection_id);
  if (first == first_.end()) return std::nullopt;
  return records_[first->second];
}

std::optional<ConnectionRecord> ConnectionTable::Remove(std::uint32_t connection_id) {
  std::lock_guard guard(lock_);
  const auto first = first_.find(connection_id);
  if (first == first_.end()) return std::nullopt;
  const std::size_t at = first->second;
  first_.erase(first);
  ConnectionRecord record = std::move(records_[at]);
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
  // The records behind it moved one place forward: a connection's first record among them is
  // found one place earlier, and a later record of the removed connection becomes its first.
  for (std::size_t i = at; i < records_.size(); ++i) {
    // With ids 1, 2, 2 and the first removed, i = 0 moves connection 2 from 1 to 0; at i = 1 its
    // entry is 0, not 2, and stays.
    const auto [entry, added] = first_.try_emplace(records_[i].connection_id, i);
    if (!added && entry->second == i + 1) entry->second = i;
  }
  return record;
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
