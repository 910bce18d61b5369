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

// The server-side lock that one host holds over a database's whole run.
std::string MigrationLockName(std::string_view database);

// Holds a database's migration lock on a connection that reads the database at one moment (a backup's
// snapshot), so that no host changes a table's structure under it, which would fail the read. Waits up
// to `wait` for a host that migrates the database; let go when the object goes.
class MigrationLockHold {
 public:
  MigrationLockHold(MysqlConnection& connection, std::string_view database, int wait_seconds);
  ~MigrationLockHold();
  MigrationLockHold(const MigrationLockHold&) = delete;
  MigrationLockHold& operator=(const MigrationLockHold&) = delete;
  // Held: the read may begin.
  bool taken() const { return taken_; }
  // Another host held it all through the wait (MariaDB answered); otherwise the connection's error.
  bool busy() const { return busy_; }

 private:
  MysqlConnection& connection_;
  std::string lock_;
  bool taken_ = false;
  bool busy_ = false;
};

// How long one wait for another host's run lasts before it is said again in the log.
inline constexpr int kMigrationLockWaitSeconds = 5;

// Runs on `database` every migration its record lacks, through the administrator login, holding the
// database's lock (waiting while another host holds it); each is recorded as it is done. A step's
// rows change in one transaction with its record; a step that changes the structure (which MariaDB
// commits by itself) is recorded right after, and finds its change made when run again. A deadlock or
// lock wait runs the step again; any other failure stops the run. Answers "" when every migration is
// recorded, else why the database must not be served (logged too).
std::string MigrateCompanyDatabase(const MysqlSettings& administrator, const std::string& database,
                                   const MigrationLog& log);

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
// not served, and the others still get theirs.
void UpgradeCompanyDatabases(const std::filesystem::path& program_folder, const MigrationLog& log);

}  // namespace vz
