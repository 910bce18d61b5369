// The creation hooks that fill a new company database: each table's default rows right after its
// CREATE TABLE, and the fixed data of the template database after the last table.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "server/provisioning/database_creator.h"
#include "server/provisioning/default_rows.h"

namespace vz {

struct CompanyDataOptions {
  std::filesystem::path program_folder;  // where temp/wxboard.dll is written
  DefaultRowOptions default_rows;
  // Shows the fixed-data failures that the console reports in a message box ("模板文件连接失败！",
  // "没有找到固定表"); the creation then fails with an empty reason. May be left empty.
  std::function<void(const std::string& message)> show_message;
};

CreationHooks CompanyDataHooks(CompanyDataOptions options);

}  // namespace vz
