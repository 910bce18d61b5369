// The SQL dump of a fresh company database that the installation loads with the mysql command-line
// client (qv.sql next to the host): every table's structure and rows, loadable into any database, so
// that the installation and the console's creation give the same database.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"
#include "server/provisioning/template_hooks.h"

namespace vz {

inline constexpr std::string_view kCompanyDumpFileName = "qv.sql";
// The company database the installation's dump stands for.
inline constexpr std::string_view kCompanyDumpDatabase = "wx";

// Writes the dump of `database` (read on `connection`) to `path`: UTF-8 with its own SET NAMES, a DROP
// TABLE IF EXISTS and the CREATE TABLE of each table, then its rows; no database name inside, so it
// loads into the database named on the client's command line. `label` names the database in the
// file's heading.
[[nodiscard]] bool WriteCompanyDump(MysqlConnection& connection, std::string_view database,
                                    std::string_view label, const std::filesystem::path& path,
                                    std::string& error);

// Creates a company database through the creation path (schema, default rows, fixed data) under a
// scratch name on the server of `root`, writes its dump as the database "wx" and drops it again.
[[nodiscard]] bool WriteFreshCompanyDump(const MysqlSettings& root, const CompanyDataOptions& options,
                                         const std::filesystem::path& path, std::string& error);

}  // namespace vz
