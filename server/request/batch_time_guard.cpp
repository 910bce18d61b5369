#include "server/request/batch_time_guard.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vz {
namespace {

// The sessions of the batches under way, by deadline; one thread of the host's ends the statement of
// each whose deadline passed.
class Watchdog {
 public:
  static Watchdog& Instance() {
    static Watchdog watchdog;
    return watchdog;
  }

  std::uint64_t Watch(std::chrono::steady_clock::time_point deadline, MysqlSettings settings,
                      unsigned long session) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    const std::uint64_t id = ++last_id_;
    const auto entry = entries_.emplace(deadline, Entry{id, std::move(settings), session});
    by_id_.emplace(id, entry);
    if (entry == entries_.begin()) wake_.notify_one();
    return id;
  }

  void Forget(std::uint64_t id) {
    std::unique_lock lock(mutex_);
    if (const auto found = by_id_.find(id); found != by_id_.end()) {
      entries_.erase(found->second);
      by_id_.erase(found);
    }
    ended_.wait(lock, [&] { return ending_ != id; });
  }

  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  struct Entry {
    std::uint64_t id;
    MysqlSettings settings;
    unsigned long session;
  };
  using Entries = std::multimap<std::chrono::steady_clock::time_point, Entry>;

  void Loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (entries_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const auto first = entries_.begin();
      if (std::chrono::steady_clock::now() < first->first) {
        wake_.wait_until(lock, first->first);
        continue;
      }
      Entry entry = std::move(first->second);
      by_id_.erase(entry.id);
      entries_.erase(first);
      ending_ = entry.id;
      lock.unlock();
      EndStatement(std::move(entry));
      lock.lock();
      ending_ = 0;
      ended_.notify_all();
    }
  }

  // Ends the statement the session runs, if any: the batch's own thread then finds its time over.
  static void EndStatement(Entry entry) {
    MysqlSettings settings = std::move(entry.settings);
    settings.client_link = false;
    // A KILL needs no database: a restore's hold, which no link into the database passes, must not keep
    // a batch of the restoring desk itself running past its time.
    settings.database.clear();
    settings.connect_timeout_seconds = 5;
    settings.read_timeout_seconds = 10;
    settings.write_timeout_seconds = 10;
    MysqlConnection link;
    if (link.Connect(settings)) (void)link.ExecuteOwn("KILL QUERY " + std::to_string(entry.session));
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ended_;
  Entries entries_;
  std::map<std::uint64_t, Entries::iterator> by_id_;
  std::uint64_t last_id_ = 0;
  std::uint64_t ending_ = 0;  // the entry whose statement is being ended
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

BatchTimeGuard::BatchTimeGuard(const MysqlConnection& mysql, std::chrono::steady_clock::time_point deadline) {
  if (mysql.connected()) id_ = Watchdog::Instance().Watch(deadline, mysql.settings(), mysql.thread_id());
}

void BatchTimeGuard::Stop() {
  if (id_ == 0) return;
  Watchdog::Instance().Forget(std::exchange(id_, 0));
}

}  // namespace vz
