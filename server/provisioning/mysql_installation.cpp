#include "server/provisioning/mysql_installation.h"

#include <cctype>

#include "common/ini_file.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/company_dump.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/template_hooks.h"

namespace vz {
namespace fs = std::filesystem;

namespace {

// A value of the option file as the server reads it: quotes and their escapes removed.
std::string OptionFileValue(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    std::string plain;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '\\' && i + 2 < value.size()) ++i;
      plain += value[i];
    }
    return plain;
  }
  return value;
}

// Table and database names are lower case on disk (lower_case_table_names=1).
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

void Report(const MysqlInstallation& installation, const std::string& step) {
  if (installation.progress) installation.progress(step);
}

}  // namespace

MysqlSettings MysqlInstallation::RootLogin(std::string_view database) const {
  MysqlSettings login;
  login.port = mysql_port;
  login.user = "root";
  login.password = root_password;
  login.database = std::string(database);
  return login;
}

MysqlFolders LocateMySqlFolders(const fs::path& program_folder, std::string_view database) {
  MysqlFolders folders;
  const ManagedMariadb server(program_folder, 0);
  std::error_code ignored;
  if (!fs::is_regular_file(server.ConfigFile(), ignored)) {
    folders.error = "mysql的配置文件不存在！";
    return folders;
  }
  if (!fs::is_directory(server.ServerFolder(), ignored)) {
    folders.error =
        "在 本地计算机 无法启动Mysql服务  "
        "【注意：只有主机才需要启动服务器】！\r\n\r\n错误2：系统找不到指定的数据库路径！";
    return folders;
  }
  folders.server_folder = server.ServerFolder();
  std::string data = OptionFileValue(IniFile(server.ConfigFile().string()).Read("mariadbd", "datadir"));
  if (data.size() > 1 && data.back() == '/') data.pop_back();
  if (data.empty() || !fs::is_directory(data, ignored)) return folders;
  folders.data_folder = data;
  const fs::path database_folder = folders.data_folder / Lower(database);
  if (!database.empty() && fs::is_directory(database_folder, ignored))
    folders.database_folder = database_folder;
  return folders;
}

bool InstallSqlFile(const MysqlInstallation& installation, const fs::path& dump, std::string& error) {
  const std::string& database = installation.company_database;
  const MysqlFolders folders = LocateMySqlFolders(installation.program_folder, database);
  if (folders.server_folder.empty() || folders.data_folder.empty()) {
    error = "获取服务器目录或数据库data目录失败！";
    return false;
  }
  std::error_code ignored;
  if (!fs::is_regular_file(dump, ignored)) {
    error = "安装数据库文件丢失！";
    return false;
  }
  const fs::path database_folder = folders.data_folder / Lower(database);
  // The name goes into statements and onto the client's command line.
  if (!IsPlainIdentifier(database)) {
    error = "数据库名称只能使用字母、数字和下划线：" + database;
    return false;
  }
  MysqlConnection root;
  if (!root.Connect(installation.RootLogin()) ||
      !root.Execute("create database if not exists " + database + " default character set gbk")) {
    error = "创建数据库目录失败！\r\n" + database_folder.string() + "\r\n" + root.error();
    return false;
  }
  std::string client_error;
  const bool loaded = LoadSqlDump(installation.RootLogin(), dump, database,
                                  installation.program_folder / std::string(kExportFolder), client_error);
  if (!loaded || !fs::exists(database_folder / "wxsj.frm", ignored)) {
    error = "数据安装出错！";
    if (!client_error.empty()) error += "\r\n" + client_error;
    return false;
  }
  const std::string accounts = (installation.program_folder / std::string(kCompanyAccountFileName)).string();
  return ResetCompanyAccount(root, database, accounts, error);
}

bool InstallMySqlServer(const MysqlInstallation& installation, std::string& error) {
  ManagedMariadb server(installation.program_folder, installation.mysql_port);
  const auto fail = [&error](const char* message) {
    error = error.empty() ? std::string(message) : message + ("\r\n" + error);
    return false;
  };
  Report(installation, "开始安装服务器文件...");
  std::error_code ignored;
  // A data folder left by an earlier installation is used again rather than made anew.
  if (fs::is_directory(server.DataFolder() / "mysql", ignored)) {
    if (!server.WriteConfiguration(error)) return fail("批处理写入出错！");
    Report(installation, "运行服务器...");
    if (!server.Start(error)) return fail("Mysql服务器启动失败！");
  } else {
    if (!server.Install(installation.root_password, error)) return fail("解压缩服务器文件出错！");
    Report(installation, "运行服务器...");
  }
  MysqlConnection check;
  if (!check.Connect(installation.RootLogin())) {
    error = check.error();
    return fail("Mysql服务器启动失败！");
  }
  check.Close();
  Report(installation, "开始安装数据库...");
  const fs::path dump = installation.program_folder / std::string(kCompanyDumpFileName);
  if (!fs::is_regular_file(dump, ignored)) {
    // A program folder without the dump gets a fresh one, made through the creation path.
    CompanyDataOptions options;
    options.program_folder = installation.program_folder;
    if (!WriteFreshCompanyDump(installation.RootLogin(), options, dump, error))
      return fail("安装数据库出错！");
  }
  if (!InstallSqlFile(installation, dump, error)) return fail("安装数据库出错！");
  Report(installation, "完成");
  return true;
}

DatabaseServerStart PrepareDatabaseServer(const MysqlInstallation& installation, std::string& error) {
  ManagedMariadb server(installation.program_folder, installation.mysql_port);
  if (server.IsInstalled()) {
    if (server.RunningPid()) return DatabaseServerStart::kAlreadyRunning;
    return server.Start(error) ? DatabaseServerStart::kStarted : DatabaseServerStart::kFailed;
  }
  if (server.Answers()) return DatabaseServerStart::kOtherServer;
  std::error_code ignored;
  // Uninstalled by the operator: the data stay, and nothing starts until the server is installed again.
  if (fs::is_directory(server.DataFolder() / "mysql", ignored)) return DatabaseServerStart::kUninstalled;
  if (!installation.install_when_missing) return DatabaseServerStart::kNotInstalled;
  return InstallMySqlServer(installation, error) ? DatabaseServerStart::kInstalled
                                                 : DatabaseServerStart::kFailed;
}

}  // namespace vz
