// A desk's restore holds its company database in the database itself, in the host's own table
// kRestoreHoldTableName (no company account has a right on it, and no archive carries it), so that every
// host sharing the server sees it: the hold names the host and desk connection that restore (or the
// console), and lives as long as a keeper link of the restoring host holds an uncommitted row beside it.
// Taken before the first table is emptied, with every other link of the company's account ended; from
// then on every company link, however it is opened (a login, a link opened again after an error, by the
// host or by the connection itself), reads it before it runs anything (the company link admission), and
// nobody else is served until the restored database is migrated. A hold whose keeper is gone (its desk,
// its host or the server's run ended) is let go of by the database's next run of its migrations, on
// whichever host reads it first. The holds are read on one link of the host's own, kept open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"
#include "server/request/company_readiness.h"

namespace vz {

// Takes the database's hold for this host's desk connection `desk`, whose company link is the server
// connection `link`: under the database's migration lock (no host migrates meanwhile), its keeper's row
// first, then the hold committed, then every other connection of the company's account ended and waited
// for until the server has let them go. "" when taken, else why the restore may not go on (another
// link's hold, a migration under way, a server that refused, links that did not end).
std::string TakeRestoreHold(const MysqlSettings& administrator, const std::string& database,
                            std::uint64_t desk, std::uint64_t link);

// The restored tables are back: the desk's own hold, if it is in place, is marked as migrating, so that
// the migrations that follow may run under it. "" then, else why the desk may not go on.
std::string MarkRestoreMigrating(const MysqlSettings& administrator, const std::string& database,
                                 std::uint64_t desk);

// The hold as CompanyReadiness reads it, for the desk connection `holder` of this host: one statement on
// the host's kept link (opened on first use, and again after it broke).
CompanyReadiness::HoldFound ReadRestoreHold(const MysqlSettings& administrator, const std::string& database,
                                            CompanyReadiness::Holder holder);

// The holder's restore ended, or its desk went: the keeper of the hold it took on this host lets go, so
// that the hold, unless its migrations ended it, is found let go of on every host. Nothing for another's.
void LetGoRestoreHold(const std::string& database, CompanyReadiness::Holder holder);

// The saves a restore takes back. The hold records the newest save key made before it (every other link
// ended); the restoring desk names the keys its archive holds (the archive's own table of keys, written in
// the same moment as its rows), in as many calls as it likes, before its tables are migrated. False when
// the holder's hold is not this process's.
bool AddArchiveKeysToHold(const std::string& database, CompanyReadiness::Holder holder,
                          const std::vector<std::string>& keys);
// Once the tables are back, under the holder's own hold, on `connection` (the administrator's, to the
// database): every key of a save made before the hold that the archive does not hold answers, for good,
// that its save was taken back. `archive_keys` names a table of the connection holding the archive's keys
// (column SKEY); empty for the keys the desk named. "" when done, else why not.
std::string RevokeSavesAfterArchive(MysqlConnection& connection, CompanyReadiness::Holder holder,
                                    const std::string& archive_keys = {});

// For a migration run, on its connection to the database under the migration lock: "" when it may run
// (no hold, one whose tables are back, or one let go of), else why not.
std::string RestoreHoldRefusal(MysqlConnection& connection);
// After a migration run succeeded, under its lock: the hold it ran under, or one let go of, ends.
[[nodiscard]] bool EndRestoreHold(MysqlConnection& connection);

// Installs ReadRestoreHold, through the settings' administrator login, as the gate's reader (Readiness),
// LetGoRestoreHold as its letting go, and the gate's Readmit as the company link admission.
void InstallRestoreHolds(const std::string& administrator_user, const std::string& administrator_password);

}  // namespace vz
