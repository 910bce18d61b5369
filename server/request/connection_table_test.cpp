/*
 * Tests the connection table and the two locks. The table cases use user names as marks to tell
 * which record a lookup, a removal or a snapshot gives, first on one thread and then with eight
 * appending and removing at once. The lock cases check that the wrong order of taking the locks
 * ends the process, and that logins wait for each other by company.
 */
#include "server/request/connection_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vz {
namespace {

ConnectionRecord Record(std::uint32_t id, std::string user) {
  ConnectionRecord record;
  record.connection_id = id;
  record.user_id = std::move(user);
  return record;
}

TEST(ConnectionTable, KeepsLoginOrderAndRemovesOnlyTheConnectionsRecord) {
  ConnectionLock lock;
  ConnectionTable table(lock);
  table.Append(Record(3, "a"));
  table.Append(Record(1, "b"));
  table.Append(Record(2, "c"));
  EXPECT_EQ(table.Find(1)->user_id, "b");
  EXPECT_FALSE(table.Find(9));
  EXPECT_FALSE(table.Remove(9));
  EXPECT_EQ(table.Remove(1)->user_id, "b");
  auto rest = table.Snapshot();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].user_id, "a");
  EXPECT_EQ(rest[1].user_id, "c");
}

// Removing a record moves those behind it; each connection is still found at its first record, and
// a second record of a connection takes the first's place once that is gone.
TEST(ConnectionTable, FindsEachConnectionsFirstRecordAfterRecordsBeforeItWereRemoved) {
  ConnectionLock lock;
  ConnectionTable table(lock);
  table.Append(Record(1, "a"));
  table.Append(Record(2, "b"));
  table.Append(Record(1, "c"));
  table.Append(Record(3, "d"));
  table.Append(Record(4, "e"));
  EXPECT_EQ(table.Find(1)->user_id, "a");
  // Index 0 goes, so b, c, d, e move to 0 to 3, and connection 1 is entered again at 1, where c
  // now is.
  EXPECT_EQ(table.Remove(1)->user_id, "a");
  EXPECT_EQ(table.Find(1)->user_id, "c");
  EXPECT_EQ(table.Find(2)->user_id, "b");
  // Here c moves from 1 to 0, so the entry made by the removal before must itself be moved.
  EXPECT_EQ(table.Remove(2)->user_id, "b");
  EXPECT_EQ(table.Find(1)->user_id, "c");
  EXPECT_EQ(table.Find(3)->user_id, "d");
  EXPECT_EQ(table.Find(4)->user_id, "e");
  EXPECT_EQ(table.Remove(1)->user_id, "c");
  EXPECT_FALSE(table.Find(1));
  EXPECT_EQ(table.Find(4)->user_id, "e");
  // Connection 1 has no entry left; its new record goes behind d and e, at index 2.
  table.Append(Record(1, "f"));
  EXPECT_EQ(table.Find(1)->user_id, "f");
  const auto rest = table.Snapshot();
  ASSERT_EQ(rest.size(), 3u);
  EXPECT_EQ(rest[0].user_id, "d");
  EXPECT_EQ(rest[1].user_id, "e");
  EXPECT_EQ(rest[2].user_id, "f");
}

TEST(ConnectionTable, ConcurrentLoginsAndClosesLoseNoRecord) {
  ConnectionLock lock;
  ConnectionTable table(lock);
  std::vector<std::thread> threads;
  for (std::uint32_t t = 0; t < 8; ++t) {
    threads.emplace_back([&table, t] {
      for (std::uint32_t i = 0; i < 500; ++i) {
        // Threads use separate ranges, 0 to 499, 1000 to 1499 and so on, so each removal can only
        // concern the record its own thread has just appended.
        std::uint32_t id = t * 1000 + i;
        table.Append(Record(id, "u"));
        if (i % 2) {
          EXPECT_TRUE(table.Remove(id));
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Of its 500 ids each thread removes the 250 odd ones and leaves the 250 even ones.
  EXPECT_EQ(table.Count(), 8u * 250u);
}

#ifndef NDEBUG
// The check is an assert, which NDEBUG compiles out, so the case is built only without it.
TEST(ConnectionLockDeathTest, TakingTheLoginLockInsideTheConnectionLockIsCaught) {
  ConnectionLock connection_lock;
  LoginLock login_lock;
  {
    std::unique_lock login = login_lock.Hold("wx");  // the right order
    std::lock_guard connection(connection_lock);
  }
  EXPECT_DEATH(
      {
        std::lock_guard connection(connection_lock);
        std::unique_lock login = login_lock.Hold("wx");
      },
      "login lock");
}
#endif

// One company's login held up (its staff table waits) holds up no other company's, only its own, whatever
// the case its name is given in: MariaDB reads `WX` as the database `wx` (lower_case_table_names=1).
TEST(LoginLockTest, OneLoginOfACompanyRunsAtATimeBesideOtherCompanies) {
  LoginLock login_lock;
  std::unique_lock first = login_lock.Hold("wx");
  std::atomic<bool> other_company = false;
  std::atomic<int> same_company = 0;
  std::thread other([&] {
    std::unique_lock lock = login_lock.Hold("gs");
    other_company = true;
  });
  std::vector<std::thread> same;
  for (const char* name : {"wx", "WX", "Wx"}) {
    same.emplace_back([&, name] {
      std::unique_lock lock = login_lock.Hold(name);
      ++same_company;
    });
  }
  // Returns only if "gs" gets its lock while "wx" is still held here; one lock shared by all
  // companies would hang the test at this join.
  other.join();
  EXPECT_TRUE(other_company);
  // Gives the three threads time to reach the lock, so that one let through wrongly would show in
  // the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(same_company, 0);
  // Must come before the joins, since the three threads cannot end while this lock is held.
  first.unlock();
  for (std::thread& thread : same) thread.join();
  EXPECT_EQ(same_company, 3);
}

}  // namespace
}  // namespace vz
