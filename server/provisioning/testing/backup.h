// Shared by the backup tests: small databases with a chosen number of tables and a version, and a
// private export folder inside the test server's secure_file_priv folder.
#pragma once

#include <filesystem>
#include <string>

#include "common/testing/temp_folder.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"

namespace vz::testing_support {

// A folder of this test process inside the server's file folder, removed at the end.
class ExportFolder : public TempFolder {
 public:
  explicit ExportFolder(const TestDatabaseServer& server) : TempFolder("export", server.files_folder()) {}
  // The run folders ("data" + N) left in the folder.
  int LeftOverFolders() const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path()))
      count += entry.is_directory() ? 1 : 0;
    return count;
  }
};

// A database of `table_count` tables: `xt` with one row of the version (no row when the version is
// empty) and tables t2, t3, ... with one row each. False with the server's error in `error`.
inline bool MakeSmallDatabase(MysqlConnection& root, const std::string& name, int table_count,
                              const std::string& version, std::string& error) {
  auto run = [&](const std::string& sql) {
    if (root.Execute(sql)) return true;
    error = sql + ": " + root.error();
    return false;
  };
  if (!run("create database " + name + " default character set gbk")) return false;
  if (!run("create table " + name + ".xt (ID int primary key, XTBB varchar(25))")) return false;
  if (!version.empty() && !run("insert into " + name + ".xt values (1, '" + root.Escape(version) + "')"))
    return false;
  for (int i = 2; i <= table_count; ++i) {
    const std::string table = name + ".t" + std::to_string(i);
    if (!run("create table " + table + " (ID int primary key, MC varchar(20))")) return false;
    if (!run("insert into " + table + " values (1, '行" + std::to_string(i) + "')")) return false;
  }
  return true;
}

}  // namespace vz::testing_support
