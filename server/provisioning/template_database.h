// The last step of creating a company database: the fixed data of the template database (document
// kinds, print templates, chart of accounts, column settings, menus) copied row by row, with the
// template's IDs, into the MySQL tables of the same names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"
#include "server/provisioning/template_data.h"

namespace vz {

// The file the carried template is written to, below the program folder; rewritten on every creation.
inline constexpr std::string_view kTemplateFileName = "temp/wxboard.dll";

struct FixedDataOutcome {
  bool ok = false;
  // Why the copy failed, as the creator keeps it as its last error.
  std::string last_error;
  // A failure the console shows in a message box instead ("模板文件连接失败！", "没有找到固定表");
  // the last error then stays empty.
  std::string message;
};

// Writes `template_bytes` to the program folder's temp/wxboard.dll, opens it with SQLite and copies
// every table into MySQL on `connection` (its company database selected): TRUNCATE, then one insert
// per template row; each `dylb` row also receives its built-in print template in `BBWB` and, when the
// template row carries them, its `BZ` bytes. Stops at the first failure.
[[nodiscard]] FixedDataOutcome LoadFixedData(MysqlConnection& connection,
                                             const std::filesystem::path& program_folder,
                                             std::string_view template_bytes = TemplateDatabaseBytes());

}  // namespace vz
