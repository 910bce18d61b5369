/*
 * Reads account balances on a worker thread and hands them over through a queue that TakeAnswers
 * empties. The mutex covers the queue and the finished flag, while the atomic stop_ is checked
 * between rows.
 */
#include "client/finance/balance_fill.h"

#include "client/data/data_client.h"
#include "common/json_object.h"
#include "common/text.h"

namespace vz {

BalanceFill::~BalanceFill() {
  Stop();
}

void BalanceFill::Start(std::vector<BalanceRow> rows, Reader reader) {
  // The old thread must be joined first: assigning to a joinable std::thread terminates the
  // program, and resetting stop_ early would let the old loop run on.
  Stop();
  stop_ = false;
  {
    std::lock_guard lock(mutex_);
    finished_ = false;
  }
  worker_ = std::thread([this, rows = std::move(rows), reader = std::move(reader)] {
    for (const BalanceRow& row : rows) {
      if (stop_) return;
      if (LeadingInteger(row.account_id) <= 0) break;
      // Called without the lock, so TakeAnswers does not wait for a slow read.
      const double balance = reader(row.account_id);
      std::lock_guard lock(mutex_);
      answers_.push_back({row.row, balance});
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
  });
}

void BalanceFill::Stop() {
  stop_ = true;
  // Joined before taking mutex_, which the worker needs to queue its answer; the other order could
  // deadlock.
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  answers_.clear();
  finished_ = true;
}

std::vector<BalanceAnswer> BalanceFill::TakeAnswers(bool& finished) {
  std::lock_guard lock(mutex_);
  finished = finished_;
  std::vector<BalanceAnswer> taken;
  taken.swap(answers_);
  return taken;
}

double ReadAccountBalance(DataClient& client, const std::string& account_id, const std::string& store_id) {
  std::string sql =
      "select sum(JE) as JE from sfkmx where ZHID ='" + std::to_string(LeadingInteger(account_id)) + "'";
  // A store ID of 0 adds no condition, so the sum covers every store's lines.
  if (LeadingNumber(store_id) > kNumberTolerance)
    sql += " and MDID ='" + std::to_string(LeadingInteger(store_id)) + "'";
  // The bare request: the select helpers would clear and set the last error that the UI thread's
  // own requests leave for their windows.
  std::string request = "sign=select&sql=" + sql;
  const std::string reply = client.Request(request);
  JsonObject json;
  InitJsonObject(json);
  if (!json.Parse(reply) || json.GetValue("code") != "200") return 0;
  return FiniteLeadingNumber(json.GetValue("data[0].JE"));
}

}  // namespace vz
