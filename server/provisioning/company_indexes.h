// Bringing the company databases of older installations up to the secondary indexes that new ones
// are created with (CompanySecondaryIndexes) and to the built-in print forms made since: at start-up
// the host adds what a database lacks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "server/mysql/mysql_connection.h"

namespace vz {

using IndexLog = std::function<void(const std::string& line)>;

// Adds the secondary indexes that the connection's current database lacks, each logged as it is
// added; an index whose table the database does not have is left out. Answers the names of the
// indexes added, or sets `error` to the first refusal and stops there. Running it again, or while
// another host runs it on the same database, adds nothing twice.
std::vector<std::string> AddMissingCompanyIndexes(MysqlConnection& connection, const IndexLog& log,
                                                  std::string& error);

// Every company database the program folder's account file names, each through its own account, is
// brought up to what new ones are made with: the indexes it lacks, then the built-in print forms made
// since it was created (ReplaceOutdatedPrintForms). A database that cannot be reached or refuses is
// logged and the others still get theirs.
void UpgradeCompanyDatabases(const std::filesystem::path& program_folder, const IndexLog& log);

}  // namespace vz
