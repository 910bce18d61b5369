// Whether a company database may be served: a database is served only once this host has brought it up
// to date (its migrations, run by the provisioning service, done or found done). Logins wait a moment
// for a run under way and are otherwise refused; the host's timed work leaves a database alone until then.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/login_refusals.h"

namespace vz {

class CompanyReadiness {
 public:
  using Log = std::function<void(const std::string& line)>;
  // Brings one database up to date, saying its progress to `log` (the runner's own when empty): "" when
  // it may be served, else why it may not.
  using Migrate = std::function<std::string(const std::string& database, const Log& log)>;

  // Installed once by the host's start-up, before it listens. Without one every database is served.
  void SetMigrate(Migrate migrate);

  // For a login: "" once the database is up to date. Otherwise starts its run (unless one is under way)
  // and waits for it up to `wait`: still running, kDatabaseUpgradingText; failed, the runner's reason.
  std::string AwaitServed(const std::string& database, std::chrono::milliseconds wait);

  // Runs the database's migrations on the caller's thread (the host's start-up), or waits for the run
  // under way; "" when it may be served, else why not.
  std::string BringUpToDate(const std::string& database, const Log& log = {});

  // Whether the host's timed work may visit the database: it is up to date, or no runner is installed,
  // and no restore holds it.
  bool Served(const std::string& database) const;

  // Who holds a database for its restore: the desk connection that restores it, or the console.
  using Holder = std::uint64_t;
  static constexpr Holder kConsoleHolder = ~Holder{0};

  // Whether requests of a desk already logged in to the database may run: not while another holder's
  // restore holds it, nor while its migrations run. The holder's own requests carry its restore on.
  bool ServedTo(const std::string& database, Holder holder) const;

  // A restore is about to replace the database's tables: from now until RunAgain (or Release), a login
  // gets kDatabaseUpgradingText and the timed work leaves the database alone, runner or none. Rows
  // half put back, or not yet brought under today's rules, must not be worked on.
  void Hold(const std::string& database, Holder holder);
  // Ends the holder's hold with no run after it (its restore failed, or its desk went away): the next
  // login brings the database up to date first, as at the host's start. Nothing when another holds it.
  void Release(const std::string& database, Holder holder);
  // Runs `migrate` on the database on the caller's thread once any run under way has ended, the
  // database unserved meanwhile, and ends any hold on it: served again only when `migrate` answers "".
  // For a restore whose tables are back; answers as `migrate` does.
  std::string RunAgain(const std::string& database, const Migrate& migrate, const Log& log = {});
};

// The process-wide gate.
CompanyReadiness& Readiness();

}  // namespace vz
