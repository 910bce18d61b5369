// For two-desk tests: another desk's save caught in the middle of its batch. A transaction of the
// test's own locks one row; every save that locks the same row waits for it, and once released the
// waiting saves go on one after another in the order they came (a row's lock goes to the first that
// asked). The other desk's save runs on a thread of its own, so that this desk's save, on the UI
// thread, can read before the other commits and send its batch after it.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "client/shell/testing/desk_host.h"
#include "server/mysql/mysql_connection.h"

namespace vz::testing_support {

class SaveInFlight {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{250};

  // Locks the row `where` ("ID = 5") of the table until Release.
  SaveInFlight(DeskHost& host, const std::string& table, const std::string& where)
      : database_(host.database()) {
    locked_ = host.Connect(lock_) && host.Connect(watch_) && lock_.Begin() &&
              lock_.Execute("select 1 from " + table + " where " + where + " for update");
    if (!locked_) ADD_FAILURE() << "the row was not locked: " << lock_.error() << watch_.error();
  }
  ~SaveInFlight() {
    timer_.stop();
    JoinOtherDesk();
  }
  SaveInFlight(const SaveInFlight&) = delete;
  SaveInFlight& operator=(const SaveInFlight&) = delete;

  bool locked() const { return locked_; }

  // Runs the other desk's save on its thread and returns once it waits for the lock: what it read
  // before its batch is read, and nothing of its batch is stored yet.
  bool StartOtherDesk(std::function<void()> save) {
    done_ = false;
    other_ = std::thread([this, save = std::move(save)] {
      save();
      done_ = true;
    });
    return WaitForWaiting(1);
  }

  // Releases the lock as soon as `count` saves wait for a lock (this desk's batch among them), from a
  // timer that runs while the UI thread waits for its reply. Then the other desk's save goes first.
  void ReleaseOnceWaiting(int count) {
    const auto started = std::chrono::steady_clock::now();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, count, started] {
      if (Waiting() < count && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) return;
      timer_.stop();
      Release();
    });
    timer_.start(kPollInterval);
  }

  // The other order: this desk's batch is the one caught in the middle. Once `count` connections wait
  // for a lock (this desk's batch among them), the other desk's save runs on its thread, from a timer
  // that runs while the UI thread waits for its reply; the lock is released once that save is through
  // or waits for a lock itself.
  void OtherDeskOnceWaiting(int count, std::function<void()> save) {
    const auto started = std::chrono::steady_clock::now();
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, count, started, save = std::move(save)] {
      if (Waiting() < count && std::chrono::steady_clock::now() - started < std::chrono::seconds(30)) return;
      timer_.stop();
      done_ = false;
      other_ = std::thread([this, save] {
        save();
        done_ = true;
      });
      const auto running = std::chrono::steady_clock::now();
      while (!done_ && Waiting() <= count &&
             std::chrono::steady_clock::now() - running < std::chrono::seconds(30))
        QCoreApplication::processEvents();
      Release();
    });
    timer_.start(kPollInterval);
  }

  // Releases the lock and waits until the other desk's save is through.
  void Release() {
    if (locked_) (void)lock_.Rollback();
    locked_ = false;
  }
  void JoinOtherDesk() {
    Release();
    // The desk's links hand their notices to the UI thread, so it goes on serving events meanwhile.
    while (other_.joinable() && !done_) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (other_.joinable()) other_.join();
  }

  // How many connections to the company database wait for a lock now: a row's lock, or a table's (a
  // statement that locks or empties whole tables waits on the tables a save in flight uses). The server
  // refreshes what it tells of its transactions only when they were last asked for more than 0.1 s
  // before, so they are asked no more often than that, and never sooner after an earlier fixture's ask.
  int Waiting() {
    // The server's copy of its transactions is shared by every connection: one asked within 0.1 s of
    // an earlier ask (this fixture's, or the last case's) may still show the saves of before.
    static std::chrono::steady_clock::time_point last_asked;
    const auto fresh = last_asked + std::chrono::milliseconds(150);
    if (const auto now = std::chrono::steady_clock::now(); now < fresh) std::this_thread::sleep_for(fresh - now);
    last_asked = std::chrono::steady_clock::now();
    const auto found = watch_.Query(
        "select count(*) as v from information_schema.processlist p "
        "left join information_schema.innodb_trx t on p.ID = t.trx_mysql_thread_id "
        "where (t.trx_state = 'LOCK WAIT' or p.STATE like 'Waiting for table%') and p.DB = '" +
        watch_.Escape(database_) + "'");
    return found ? std::stoi(found->Get(0, "v").value_or("0")) : -1;
  }

 private:
  bool WaitForWaiting(int count) {
    for (int i = 0; i < 120; ++i) {
      if (Waiting() >= count) return true;
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(kPollInterval);
    }
    std::string seen;
    if (const auto found = watch_.Query(
            "select concat_ws('|', t.trx_state, p.DB, p.COMMAND, p.STATE, left(p.INFO, 80)) as v from "
            "information_schema.innodb_trx t left join information_schema.processlist p on p.ID = "
            "t.trx_mysql_thread_id")) {
      for (std::size_t row = 0; row < found->rows.size(); ++row)
        seen += found->Get(row, "v").value_or("") + "\n";
    }
    ADD_FAILURE() << "no save came to wait for the lock; transactions now:\n" << seen << watch_.error();
    return false;
  }

  std::string database_;
  MysqlConnection lock_;
  MysqlConnection watch_;
  bool locked_ = false;
  std::atomic<bool> done_ = true;
  QTimer timer_;
  std::thread other_;
};

}  // namespace vz::testing_support
