#include "server/request/company_readiness.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace vz {
namespace {

enum class State { kUnknown, kRunning, kServed, kFailed };

struct Entry {
  State state = State::kUnknown;
  std::string reason;
  std::chrono::steady_clock::time_point failed_at;
  // The restore that holds the database, whatever its state.
  std::optional<CompanyReadiness::Holder> holder;

  // Neither served nor refused yet: a login waits for it and then hears that it is being upgraded.
  bool Busy() const { return state == State::kRunning || holder.has_value(); }
};

// A failed database is tried again by a login, but not more often than this: each try reads its state
// and may run a long step again.
constexpr std::chrono::seconds kRetryAfterFailure{10};
// How often a caller that waits reads a restore's hold in the database again.
constexpr std::chrono::milliseconds kHoldReadAgain{500};

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Entry> entries;
  CompanyReadiness::Migrate migrate;
  CompanyReadiness::ReadHold read_hold;
  CompanyReadiness::LetGoHold let_go_hold;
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

// The gate's key of a database: its name in lower case, as the server compares database names.
std::string Key(const std::string& database) {
  std::string key = database;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// The database's hold as the database keeps it, read outside the gate's lock (it asks the server).
// A hold let go of without a restore leaves the database to be checked: its next run lets the hold go.
CompanyReadiness::HoldFound ReadTheHold(Gate& gate, const std::string& database,
                                        CompanyReadiness::Holder holder) {
  CompanyReadiness::ReadHold read;
  {
    std::lock_guard lock(gate.mutex);
    read = gate.read_hold;
  }
  if (!read) return CompanyReadiness::HoldFound::kNone;
  CompanyReadiness::HoldFound found = CompanyReadiness::HoldFound::kHeld;
  try {
    found = read(database, holder);
  } catch (const std::exception&) {
  }
  if (found == CompanyReadiness::HoldFound::kAbandoned) {
    std::lock_guard lock(gate.mutex);
    Entry& entry = gate.entries[database];
    if (!entry.Busy()) entry.state = State::kUnknown;
  }
  return found;
}

}  // namespace

void CompanyReadiness::SetReadHold(ReadHold read) {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  gate.read_hold = std::move(read);
}

void CompanyReadiness::SetLetGoHold(LetGoHold let_go) {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  gate.let_go_hold = std::move(let_go);
}

void CompanyReadiness::SetMigrate(Migrate migrate) {
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  gate.migrate = std::move(migrate);
}

std::string CompanyReadiness::AwaitServed(const std::string& name, std::chrono::milliseconds wait) {
  const std::string database = Key(name);
  Gate& gate = TheGate();
  const auto until = std::chrono::steady_clock::now() + wait;
  // A hold in the database is read again now and then while the caller may wait: its restore may end.
  while (ReadTheHold(gate, database, kNoHolder) == HoldFound::kHeld) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return std::string(kDatabaseUpgradingText);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kHoldReadAgain, until - now));
  }
  return AwaitUpToDate(
      database,
      std::chrono::duration_cast<std::chrono::milliseconds>(std::max<std::chrono::steady_clock::duration>(
          until - std::chrono::steady_clock::now(), std::chrono::milliseconds(0))));
}

std::string CompanyReadiness::AwaitUpToDate(const std::string& name, std::chrono::milliseconds wait) {
  const std::string database = Key(name);
  Gate& gate = TheGate();
  const auto until = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(gate.mutex);
  // A restore's hold that ends while the login waits leaves the database to be checked: the login then
  // starts that run and waits on for it.
  for (;;) {
    Entry& entry = gate.entries[database];
    if (!entry.Busy()) {
      if (!gate.migrate || entry.state == State::kServed) return {};
      const bool retry = entry.state == State::kFailed &&
                         std::chrono::steady_clock::now() - entry.failed_at >= kRetryAfterFailure;
      if (entry.state == State::kFailed && !retry) return entry.reason;
      entry.state = State::kRunning;
      // The run belongs to no login: it goes on when this one gives up waiting, and a host that ends
      // meanwhile leaves each step done or not done, never half.
      std::thread([&gate, database, migrate = gate.migrate] {
        RunMigrations(gate, database, migrate, {});
      }).detach();
    }
    if (!gate.changed.wait_until(lock, until, [&] { return !gate.entries[database].Busy(); }))
      return std::string(kDatabaseUpgradingText);
  }
}

CompanyReadiness::HoldFound CompanyReadiness::FindHold(const std::string& name, Holder holder) {
  return ReadTheHold(TheGate(), Key(name), holder);
}

std::string CompanyReadiness::Readmit(const std::string& name, Holder holder) {
  const std::string database = Key(name);
  const HoldFound found = ReadTheHold(TheGate(), database, holder);
  if (found == HoldFound::kNone || found == HoldFound::kOwn) return {};
  if (found == HoldFound::kHeld) return std::string(kDatabaseUpgradingText);
  return AwaitUpToDate(database, std::chrono::milliseconds(0));
}

std::string CompanyReadiness::BringUpToDate(const std::string& name, const Log& log) {
  const std::string database = Key(name);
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

bool CompanyReadiness::Served(const std::string& database) {
  return AwaitServed(database, std::chrono::milliseconds(0)).empty();
}

bool CompanyReadiness::ServedTo(const std::string& name, Holder holder) const {
  const std::string database = Key(name);
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  const auto found = gate.entries.find(database);
  if (found == gate.entries.end()) return true;
  const Entry& entry = found->second;
  if (entry.state == State::kRunning) return false;
  return !entry.holder.has_value() || *entry.holder == holder;
}

void CompanyReadiness::Hold(const std::string& name, Holder holder) {
  const std::string database = Key(name);
  Gate& gate = TheGate();
  std::lock_guard lock(gate.mutex);
  gate.entries[database].holder = holder;
}

void CompanyReadiness::Release(const std::string& name, Holder holder) {
  const std::string database = Key(name);
  Gate& gate = TheGate();
  LetGoHold let_go;
  {
    std::lock_guard lock(gate.mutex);
    let_go = gate.let_go_hold;
  }
  // The hold in the database goes whatever the gate holds here: a restore whose migrations ran has
  // ended its gate's hold already, and leaves its hold in the database to its holder.
  if (let_go) let_go(database, holder);
  {
    std::lock_guard lock(gate.mutex);
    const auto found = gate.entries.find(database);
    if (found == gate.entries.end() || found->second.holder != holder) return;
    Entry& entry = found->second;
    entry.holder.reset();
    // What the restore left is checked by the next login's run; a run under way ends as it ends.
    if (entry.state != State::kRunning) entry.state = State::kUnknown;
  }
  gate.changed.notify_all();
}

std::string CompanyReadiness::RunAgain(const std::string& name, const Migrate& migrate, const Log& log) {
  const std::string database = Key(name);
  Gate& gate = TheGate();
  std::unique_lock lock(gate.mutex);
  gate.changed.wait(lock, [&] { return gate.entries[database].state != State::kRunning; });
  Entry& entry = gate.entries[database];
  entry.state = State::kRunning;
  entry.holder.reset();
  lock.unlock();
  return RunMigrations(gate, database, migrate, log);
}

CompanyReadiness& Readiness() {
  static CompanyReadiness readiness;
  return readiness;
}

}  // namespace vz
