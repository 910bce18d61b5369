// The installation of the host's MariaDB server and of a company database into it: finding the
// server's folders, installing the server with its first company database from qv.sql, loading a
// dump into the company database, and bringing the server up when the host starts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "server/mysql/mysql_connection.h"

namespace vz {

// What an installation works with: the program folder, the MariaDB port, root's password and the
// company database of the settings.
struct MysqlInstallation {
  std::filesystem::path program_folder;
  unsigned mysql_port = 3306;
  std::string root_password;
  std::string company_database = "wx";
  // PrepareDatabaseServer installs a server when none is installed and none answers.
  bool install_when_missing = false;
  // Reports each step ("开始安装服务器文件...", "运行服务器...", "开始安装数据库...", "完成").
  std::function<void(const std::string& step)> progress;

  MysqlSettings RootLogin(std::string_view database = {}) const;
};

// The server's folder, its data folder and the company database's folder, read from the managed
// server's configuration; a folder that does not exist stays empty. `error` is empty on success.
struct MysqlFolders {
  std::string error;
  std::filesystem::path server_folder;
  std::filesystem::path data_folder;
  std::filesystem::path database_folder;
};
MysqlFolders LocateMySqlFolders(const std::filesystem::path& program_folder, std::string_view database);

// Loads a dump into the company database (created when missing) with the MariaDB client, then gives
// the database its own account. False with the reason in `error`.
[[nodiscard]] bool InstallSqlFile(const MysqlInstallation& installation, const std::filesystem::path& dump,
                                  std::string& error);

// Installs the managed server below the program folder (or takes the data folder an earlier
// installation left), starts it, writes qv.sql when the program folder has none, and loads it into
// the company database. The server runs afterwards. `error` starts with the failed step's message.
[[nodiscard]] bool InstallMySqlServer(const MysqlInstallation& installation, std::string& error);

enum class DatabaseServerStart {
  kAlreadyRunning,  // the managed server ran already
  kStarted,         // the managed server was started
  kInstalled,       // nothing answered and no server was installed: installed and started
  kOtherServer,     // no managed server, but a server answers on the port: it is used (`error` tells
                    // what to set when the company database cannot be reached there)
  kUninstalled,     // the operator uninstalled the server: its data are there, nothing is started
  kNotInstalled,    // nothing answers, nothing is installed, and no installation was asked for
  kFailed,
};

// What the host does at start: starts its managed server, or, when asked to, installs one on a
// machine where none is installed and no server answers on the MariaDB port. Where another server
// answers and an installation was asked for, the company database is created on it when the
// administrator login of the settings is accepted there.
DatabaseServerStart PrepareDatabaseServer(const MysqlInstallation& installation, std::string& error);

// The MariaDB port of a run, chosen before anything connects. A host that is to install its own
// server, on a port where another server answers already, takes the first free port above it for its
// own and records it as `mysql_port` in section `host` of the settings file; a port given by
// VIDAZURO_MYSQL_PORT is kept. `note` tells the operator when the port moved.
struct MysqlPortChoice {
  unsigned port = 3306;
  std::string note;
};
MysqlPortChoice ChooseMysqlPort(const std::filesystem::path& program_folder);

}  // namespace vz
