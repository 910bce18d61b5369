// Whether a company database may be served: a database is served only once this host has brought it up
// to date (its migrations, run by the provisioning service, done or found done). Logins wait a moment
// for a run under way and are otherwise refused; the host's timed work leaves a database alone until then.
#pragma once

#include <chrono>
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

  // Whether the host's timed work may visit the database: it is up to date, or no runner is installed.
  bool Served(const std::string& database) const;
};

// The process-wide gate.
CompanyReadiness& Readiness();

}  // namespace vz
