#include "server/provisioning/mysql_installation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "common/ini_file.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_account.h"
#include "server/provisioning/company_dump.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_server_setup.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/template_hooks.h"
#include "server/request/reply.h"
#include "server/request/server_settings.h"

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

// Nothing listens on the loopback port, and a listener of our own could take it.
bool PortIsFree(unsigned port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound && !ManagedMariadb({}, port).Answers();
}

// The company database answers to its own account, as the logins of the clients reach it.
bool CompanyDatabaseAnswers(const MysqlInstallation& installation) {
  const CompanyAccountFile accounts(
      (installation.program_folder / std::string(kCompanyAccountFileName)).string());
  const std::optional<CompanyAccount> account = accounts.Find(installation.company_database);
  if (!account) return false;
  MysqlSettings login = installation.RootLogin(installation.company_database);
  login.user = account->user;
  login.password = account->password;
  MysqlConnection connection;
  return connection.Connect(login);
}

// Makes the company database usable on a server that is not the host's own, through the root login
// of the settings: creates it when it is missing, or gives it its account. "" on success.
// `taken` tells that the reason is final and said as it is: the database's account is another host's, or the
// server is a set-up the host does not serve.
std::string ProvideCompanyDatabase(const MysqlInstallation& installation, bool& taken) {
  taken = false;
  MysqlConnection root;
  if (!root.Connect(installation.RootLogin())) return root.error();
  // A set-up the host does not serve is said as it is, and nothing is written there.
  if (std::string refused = RefusedServerSetUp(root); !refused.empty()) {
    taken = true;
    AppendErrorLog(refused);
    return refused;
  }
  const std::string& database = installation.company_database;
  const std::string accounts = (installation.program_folder / std::string(kCompanyAccountFileName)).string();
  if (!IsPlainIdentifier(database)) return "数据库名称只能使用字母、数字和下划线：" + database;
  auto found = root.Query("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME='" +
                          root.Escape(database) + "'");
  if (!found) return root.error();
  std::string error;
  if (found->Get(0, "count(*)").value_or("0") != "0") {
    // An account of the database that this host holds no password for is another host's, serving the
    // database: a new password would lock that host's desks out. This host leaves it and serves nothing.
    const std::string user = CompanyAccountName(database);
    auto account = root.Query("select count(*) from mysql.user where User='" + root.Escape(user) + "' and Host='" +
                              std::string(kCompanyAccountHost) + "'");
    if (!account) return root.error();
    if (account->rows[0][0].value_or("0") != "0") {
      taken = true;
      const std::string reason =
          "数据库 " + database + " 的帐号 " + user + " 已存在，而本主机的帐号文件 " + accounts +
          " 中没有它的密码：它属于正在使用这个数据库的另一主机，本主机不改它的密码，也不服务这个数据库。"
          "请把那台主机程序目录中 " + std::string(kCompanyAccountFileName) + " 的 [" + database +
          "] 一节复制到本主机的程序目录后再启动";
      AppendErrorLog(reason);
      return reason;
    }
    return ResetCompanyAccount(root, database, accounts, error) ? std::string() : error;
  }
  Report(installation, "开始安装数据库...");
  CompanyDataOptions options;
  options.program_folder = installation.program_folder;
  SchemaCreator creator({installation.RootLogin(), accounts, CompanyDataHooks(options)});
  if (!creator.CreateDatabase(database)) return "创建数据库失败！" + creator.LastError();
  Report(installation, "完成");
  return {};
}

// Where the company database cannot be reached on a server that is not the host's own: the one line
// that says what to set.
std::string OtherServerAdvice(const MysqlInstallation& installation, const std::string& reason) {
  const fs::path settings = SettingsFilePath(installation.program_folder);
  return "the company database " + installation.company_database + " cannot be used on that server" +
         (reason.empty() ? "" : " (" + reason + ")") + ": set mysql_port in section host of " +
         settings.string() +
         " to a free port (VIDAZURO_MYSQL_PORT, when set for the start, overrides it) and install_mysql=真, "
         "and the host installs its own server there, or set password in section odbc to that server's root "
         "password";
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
  if (!loaded) {
    error = "数据安装出错！";
    if (!client_error.empty()) error += "\r\n" + client_error;
    return false;
  }
  // A dump that left out a table or a column (an older or edited file) makes a company never served.
  if (const std::vector<std::string> missing = MissingSchemaParts(root, database, CompanySchema());
      !missing.empty()) {
    error = "数据安装出错！\r\n" + MissingSchemaText(database, missing);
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
  if (server.Answers()) {
    if (CompanyDatabaseAnswers(installation)) return DatabaseServerStart::kOtherServer;
    std::string reason = "no account of it in " + std::string(kCompanyAccountFileName);
    if (installation.install_when_missing) {
      bool taken = false;
      reason = ProvideCompanyDatabase(installation, taken);
      if (reason.empty()) return DatabaseServerStart::kOtherServer;
      if (taken) {
        error = reason;
        return DatabaseServerStart::kOtherServer;
      }
    }
    error = OtherServerAdvice(installation, reason);
    return DatabaseServerStart::kOtherServer;
  }
  std::error_code ignored;
  // Uninstalled by the operator: the data stay, and nothing starts until the server is installed again.
  if (fs::is_directory(server.DataFolder() / "mysql", ignored)) return DatabaseServerStart::kUninstalled;
  if (!installation.install_when_missing) return DatabaseServerStart::kNotInstalled;
  return InstallMySqlServer(installation, error) ? DatabaseServerStart::kInstalled
                                                 : DatabaseServerStart::kFailed;
}

MysqlPortChoice ChooseMysqlPort(const fs::path& program_folder) {
  const IniFile file(SettingsFilePath(program_folder).string());
  MysqlPortChoice choice{MysqlPortSetting(file), {}};
  const ManagedMariadb own(program_folder, choice.port);
  std::error_code ignored;
  // A data folder of the host's own server keeps the port it was made with.
  if (std::getenv("VIDAZURO_MYSQL_PORT") != nullptr || file.Read("host", "install_mysql") != "真" ||
      fs::is_directory(own.DataFolder() / "mysql", ignored) || !own.Answers()) {
    return choice;
  }
  for (unsigned port = choice.port + 1; port <= 65535 && port <= choice.port + 100; ++port) {
    if (!PortIsFree(port)) continue;
    if (!WriteServerSetting(program_folder, "host", "mysql_port", std::to_string(port))) break;
    choice.note = "MariaDB: another server holds port " + std::to_string(choice.port) +
                  "; the host's own server takes port " + std::to_string(port) +
                  " (mysql_port in section host of " + SettingsFilePath(program_folder).string() + ")";
    choice.port = port;
    break;
  }
  return choice;
}

}  // namespace vz
