#include "server/request/company_readiness.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vz {
namespace {

enum class State { kUnknown, kRunning, kServed, kFailed };

struct Entry {
  State state = State::kUnknown;
  std::string reason;
  std::chrono::steady_clock::time_point failed_at;
};

// A failed database is tried again by a login, but not more often than this: each try reads its state
// and may run a long step again.
constexpr std::chrono::seconds kRetryAfterFailure{10};

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Entry> entries;
  CompanyReadiness::Migrate migrate;
};

Gate& TheGate() {
  static Gate gate;
  return gate;
}

// Runs the database's migrations; the caller has set its state to kRunning.
std::string RunMigrations(Gate& gate, const std::string& database, const CompanyReadiness::Migrate& migrate,
                          const CompanyReadiness::Log& log) {
  std::string reason;
  try {
    reason = migrate(database, log);
  } catch (const std::exception& failure) {
    reason = failure.what();
  }
  {
    std::lock_guard lock(gate.mutex);
    Entry& entry = gate.entries[database];
    entry.state = reason.empty() ? State::kServed : State::kFailed;
    entry.reason = reason;
    entry.failed_at = std::chrono::steady_clock::now();
  }
  gate.changed.notify_all();
  return reason;
}

}  // namespace

void CompanyReadiness::SetMigrate(Migrate migrate) {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  gate.migrate = std::move(migrate);
}

std::string CompanyReadiness::AwaitServed(const std::string& database, std::chrono::milliseconds wait) {
  Gate& gate = TheGate();
  std::unique_lock lock(gate.mutex);
  if (!gate.migrate) return {};
  Entry& entry = gate.entries[database];
  if (entry.state == State::kServed) return {};
  const bool retry = entry.state == State::kFailed &&
                     std::chrono::steady_clock::now() - entry.failed_at >= kRetryAfterFailure;
  if (entry.state == State::kUnknown || retry) {
    entry.state = State::kRunning;
    // The run belongs to no login: it goes on when this one gives up waiting, and a host that ends
    // meanwhile leaves each step done or not done, never half.
    std::thread([&gate, database, migrate = gate.migrate] { RunMigrations(gate, database, migrate, {}); }).detach();
  }
  gate.changed.wait_for(lock, wait, [&] { return gate.entries[database].state != State::kRunning; });
  const Entry& now = gate.entries[database];
  if (now.state == State::kServed) return {};
  if (now.state == State::kRunning) return std::string(kDatabaseUpgradingText);
  return now.reason;
}

std::string CompanyReadiness::BringUpToDate(const std::string& database, const Log& log) {
  Gate& gate = TheGate();
  std::unique_lock lock(gate.mutex);
  if (!gate.migrate) return {};
  gate.changed.wait(lock, [&] { return gate.entries[database].state != State::kRunning; });
  Entry& entry = gate.entries[database];
  if (entry.state == State::kServed) return {};
  entry.state = State::kRunning;
  const Migrate migrate = gate.migrate;
  lock.unlock();
  return RunMigrations(gate, database, migrate, log);
}

bool CompanyReadiness::Served(const std::string& database) const {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  if (!gate.migrate) return true;
  const auto found = gate.entries.find(database);
  return found != gate.entries.end() && found->second.state == State::kServed;
}

CompanyReadiness& Readiness() {
  static CompanyReadiness readiness;
  return readiness;
}

}  // namespace vz
