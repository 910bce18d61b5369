// Whether a company database may be served: a database is served only once this host has brought it up
// to date (its migrations, run by the provisioning service, done or found done), and while no restore
// holds it, through this host or another sharing the server. Logins wait a moment for a run under way
// and are otherwise refused; the host's timed work leaves a database alone until then. Database names
// compare without regard to case, as the server is set up to (lower_case_table_names=1).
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

  // Who holds a database for its restore: the desk connection that restores it, or the console.
  using Holder = std::uint64_t;
  static constexpr Holder kConsoleHolder = ~Holder{0};
  static constexpr Holder kNoHolder = ~Holder{0} - 1;

  // What a restore's hold kept in the database itself (where every host sharing the server reads it)
  // says to a link of this host: none; the link's own (its desk restores); another's, whose restoring
  // link is still there; or another's whose restoring link is gone (its host or desk went), which
  // the database's next run of its migrations lets go of.
  enum class HoldFound { kNone, kOwn, kHeld, kAbandoned };
  // Reads the hold for `holder` (kNoHolder for none). kHeld when the hold cannot be read: nobody is
  // served a database that may be in the middle of a restore.
  using ReadHold = std::function<HoldFound(const std::string& database, Holder holder)>;
  // Installed once by the host's start-up, before it listens. Without one no hold is read.
  void SetReadHold(ReadHold read);
  // Lets go of the holder's hold in the database, when this host's holder took one: its restore ended, or
  // its desk went. Installed with the reader; Release calls it.
  using LetGoHold = std::function<void(const std::string& database, Holder holder)>;
  void SetLetGoHold(LetGoHold let_go);

  // For a login or a backup: "" once the database is up to date and no restore holds it. A hold is
  // read from the database first, and again now and then up to `wait` while it is held (then
  // kDatabaseUpgradingText). Otherwise starts its run
  // (unless one is under way, or it is up to date and its hold was not let go of) and waits for it up
  // to `wait`: still running, kDatabaseUpgradingText; failed, the runner's reason.
  std::string AwaitServed(const std::string& database, std::chrono::milliseconds wait);

  // AwaitServed without reading the hold: for a login, whose company link reads it once it is open.
  std::string AwaitUpToDate(const std::string& database, std::chrono::milliseconds wait);

  // The hold the database keeps, as `holder` reads it (kNone when no reader is installed, kHeld when it
  // cannot be read): for a request that only the restore holding the database may make.
  HoldFound FindHold(const std::string& database, Holder holder);

  // For a company link of `holder` just opened (the company link admission), before it runs anything: ""
  // when no restore holds the database or the holder's own does, else kDatabaseUpgradingText, or the
  // reason its run failed. A hold whose restorer went has the database's run started, which lets it go.
  std::string Readmit(const std::string& database, Holder holder);

  // Runs the database's migrations on the caller's thread (the host's start-up), or waits for the run
  // under way; "" when it may be served, else why not.
  std::string BringUpToDate(const std::string& database, const Log& log = {});

  // Whether the host's timed work may visit the database: AwaitServed(database, 0) answers "". A
  // database not known to be up to date (a restore's hold let go of without a restore) has its run
  // started, so that it is visited again once that run is done, whoever logs in.
  bool Served(const std::string& database);

  // Whether requests of a desk already logged in to the database may run: not while another holder's
  // restore holds it, nor while its migrations run. The holder's own requests carry its restore on.
  bool ServedTo(const std::string& database, Holder holder) const;

  // A restore is about to replace the database's tables: from now until RunAgain (or Release), a login
  // gets kDatabaseUpgradingText and the timed work leaves the database alone, runner or none. Rows
  // half put back, or not yet brought under today's rules, must not be worked on.
  void Hold(const std::string& database, Holder holder);
  // Ends the holder's hold with no run after it (its restore failed, or its desk went away): the next
  // login brings the database up to date first, as at the host's start. Nothing when another holds it.
  // The hold this host's holder keeps in the database is let go of too (LetGoHold).
  void Release(const std::string& database, Holder holder);
  // Runs `migrate` on the database on the caller's thread once any run under way has ended, the
  // database unserved meanwhile, and ends any hold on it: served again only when `migrate` answers "".
  // For a restore whose tables are back; answers as `migrate` does.
  std::string RunAgain(const std::string& database, const Migrate& migrate, const Log& log = {});
};

// The process-wide gate.
CompanyReadiness& Readiness();

}  // namespace vz
