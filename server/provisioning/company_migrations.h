// The steps that bring a company database up to what this version of the host makes, each a named
// migration recorded in the database's own table (kMigrationTable): a recorded step never runs again,
// and one host at a time runs them, on the settings' administrator login, before the database is served.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/provisioning/database_creator.h"

namespace vz {

// The host's record of the migrations done: NAME, when (SJ), and which host ran it (HOST).
inline constexpr std::string_view kMigrationTable = kHostMigrationTable;

using MigrationLog = std::function<void(const std::string& line)>;

// The migrations in the order they run.
std::vector<std::string_view> CompanyMigrationNames();

// Where the host keeps its locks over company databases: a database of its own, on which no company
// account holds any right, so that no client's session can take, wait on or let go one of them.
inline constexpr std::string_view kHostLockDatabase = "vzhost";
// Its table: a row for each company database whose lock a host holds, written by that host in the
// transaction that holds it (who, for what work, since when, on which link), and gone with it.
inline constexpr std::string_view kHostLockTable = "dblock";

// Told who holds a lock ("host:pid（work，自 time 起）") when a wait for it begins.
using LockWaitLog = std::function<void(const std::string& holder)>;

// Holds a company database's lock, which one host at a time takes over work that must not run beside
// another's: the database's migrations, a backup's snapshot (no host changes a table's structure under
// its read, which would fail it), a restore. The lock is the database's row of kHostLockTable, locked
// FOR UPDATE on a link opened for the lock alone beside the link that does the work, so that nothing the
// work runs (DDL, a snapshot, LOCK TABLES) lets it go. Let go when the object goes.
class MigrationLockHold {
 public:
  // Takes the lock of `database` (its name in any case, as MariaDB reads it) for the work on `connection`,
  // through a link of its own with the same login, waiting up to `wait_seconds` (0: one try) for whoever
  // holds it; a wait ends within a second when the host stops.
  // `work` is what a host waiting meanwhile is told it is held for; `waiting` hears who holds it when a
  // wait begins.
  MigrationLockHold(MysqlConnection& connection, std::string_view database, int wait_seconds,
                    std::string_view work = "备份", const LockWaitLog& waiting = {});
  ~MigrationLockHold();
  MigrationLockHold(const MigrationLockHold&) = delete;
  MigrationLockHold& operator=(const MigrationLockHold&) = delete;
  // Held: the work may begin.
  bool taken() const { return taken_; }
  // Another host held it all through the wait; otherwise error() says why it was not taken.
  bool busy() const { return busy_; }
  // Who held it when it was last found held.
  const std::string& holder() const { return holder_; }
  // Why it was neither taken nor busy: MariaDB's error, or the host's stop.
  const std::string& error() const { return error_; }
  // Whether the lock's link still holds it: a link that dropped has lost it, and another host may hold
  // it now. Asked before each step of the work.
  [[nodiscard]] bool Held();

 private:
  enum class Try { kTaken, kHeld, kFailed };
  Try TryOnce(bool wait, std::string_view work);
  std::string ReadHolder();

  MysqlConnection link_;
  std::string key_;
  bool taken_ = false;
  bool busy_ = false;
  std::string holder_;
  std::string error_;
};

// How long one run of a database's migrations waits for whoever holds the database's lock; then the
// database stays unserved and the run is tried again (the host's start tries it again at once, a login
// after a while).
inline constexpr int kMigrationLockWaitSeconds = 30;

// Runs on `database` every migration its record lacks, through the administrator login, holding the
// database's lock (waiting up to `lock_wait_seconds` while another holds it, then answering
// kDatabaseUpgradingText with nothing run); each is recorded as it is done. A step's
// rows change in one transaction with its record; a step that changes the structure (which MariaDB
// commits by itself) is recorded right after, and finds its change made when run again. A deadlock or
// lock wait runs the step again; any other failure stops the run. Answers "" when every migration is
// recorded, else why the database must not be served (logged too).
std::string MigrateCompanyDatabase(const MysqlSettings& administrator, const std::string& database,
                                   const MigrationLog& log,
                                   int lock_wait_seconds = kMigrationLockWaitSeconds);

// Brings a database whose tables a restore has just put back up to date, through the gate (Readiness),
// which the restore held from before its first table was emptied: when `archive_record` is given, the
// record of migrations becomes the steps it names (the archive's own record; none when the archive had
// no record, and each step is then checked again by its own condition), else it stays as the restore
// left it; then the steps the record lacks run, and the database is served again only when they
// succeed. Progress goes to `log` (the standard output when empty), a failure to the error log as well.
// "" when done, else why the database is not served.
std::string MigrateRestoredDatabase(const MysqlSettings& administrator, const std::string& database,
                                    const std::optional<std::vector<std::string>>& archive_record,
                                    const MigrationLog& log = {});

// Installs MigrateCompanyDatabase, through the settings' administrator login, as the gate's runner
// (Readiness): a database is served once it has run. Progress goes to the standard output, a database
// left unserved to the error log as well.
void InstallCompanyMigrations(const std::string& administrator_user, const std::string& administrator_password);

// The host's start: every company database the program folder's account file names is brought up to
// date through the gate, one after another, saying its progress to `log`; one that fails is logged and
// not served, and the others still get theirs. One whose lock another holds is tried again, round after
// round, until it is brought up to date or the host stops.
void UpgradeCompanyDatabases(const std::filesystem::path& program_folder, const MigrationLog& log);

}  // namespace vz
