// The money accounts' balance fill: a worker thread of its own that asks one account's balance at a
// time, in row order, and queues each answer for the UI thread, which takes them when it likes (the
// window polls with a timer, so no Qt call ever crosses threads). A new fill stops the running one and
// waits for its request in flight, and answers of a stopped fill are dropped: exactly one fill's
// answers are ever taken.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vz {

class DataClient;

struct BalanceRow {
  int row = 0;             // the grid row the balance goes to
  std::string account_id;  // the account's ID
};

struct BalanceAnswer {
  int row = 0;
  double balance = 0;
};

class BalanceFill {
 public:
  // Reads one account's balance; called on the worker thread.
  using Reader = std::function<double(const std::string& account_id)>;

  BalanceFill() = default;
  ~BalanceFill();
  BalanceFill(const BalanceFill&) = delete;
  BalanceFill& operator=(const BalanceFill&) = delete;

  // Stops the running fill, then walks the rows: one balance each, until the first row without an
  // account ID above 0.
  void Start(std::vector<BalanceRow> rows, Reader reader);
  // Ends the running fill after its request in flight and drops its answers not yet taken; returns
  // once its thread has ended.
  void Stop();
  // The answers queued since the last call; `finished` tells whether the fill has walked all its rows
  // (then nothing more will come).
  std::vector<BalanceAnswer> TakeAnswers(bool& finished);

 private:
  std::thread worker_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<BalanceAnswer> answers_;  // guarded by mutex_
  bool finished_ = false;               // guarded by mutex_
};

// An account's balance as the money accounts list shows it: the sum of its money lines (sfkmx), the
// operator's store's part only when the operator belongs to a store. Asked without touching the
// client's last error, which the windows read after their own requests; 0 when the request fails.
double ReadAccountBalance(DataClient& client, const std::string& account_id, const std::string& store_id);

}  // namespace vz
