#include "server/console/console_host.h"

#include <iostream>

#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_creator.h"
#include "server/request/host_stop.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"

namespace vz {

namespace {

// A server the host brought up (or found running as its own) is kept running.
bool IsManagedAndRunning(DatabaseServerStart start) {
  return start == DatabaseServerStart::kAlreadyRunning || start == DatabaseServerStart::kStarted ||
         start == DatabaseServerStart::kInstalled;
}

}  // namespace

std::string DescribeDatabaseServerStart(DatabaseServerStart start, const ManagedMariadb& server,
                                        const std::string& error) {
  const std::string port = std::to_string(server.port());
  switch (start) {
    case DatabaseServerStart::kAlreadyRunning:
      return "MariaDB: the host's server runs on port " + port;
    case DatabaseServerStart::kStarted:
    case DatabaseServerStart::kInstalled:
      return "MariaDB: started on port " + port + " (data below " + server.DataFolder().string() + ")";
    case DatabaseServerStart::kOtherServer:
      return "MariaDB: using the server that answers on port " + port + (error.empty() ? "" : "; " + error);
    case DatabaseServerStart::kUninstalled:
      return "MariaDB: the host's server is uninstalled; nothing started";
    case DatabaseServerStart::kNotInstalled:
      return "MariaDB: no server answers on port " + port +
             " and none is installed here (install_mysql=真 in section host of sys_gsgl.ini installs one)";
    case DatabaseServerStart::kFailed:
      break;
  }
  return "MariaDB: " + error;
}

ConsoleHost::ConsoleHost(ServerSettings settings, ConsoleHostOptions options)
    : options_(std::move(options)),
      context_(settings, options_.program_folder),
      server_(context_),
      console_settings_(std::move(settings)) {
  if (options_.prepare_context) options_.prepare_context(context_);
  SupervisorOptions watch;
  watch.log = [this](const std::string& line) {
    Say("MariaDB: " + line);
    LogOutput("MariaDB: " + line);
    AppendErrorLog("MariaDB: " + line);
  };
  watch.status_changed = [this](const std::string& status, bool running) {
    std::lock_guard lock(listener_mutex_for_status_);
    if (server_listener_) server_listener_(status, running);
  };
  supervisor_ = std::make_unique<MariadbSupervisor>(ManagedServer(), std::move(watch));
}

ConsoleHost::~ConsoleHost() {
  AnnounceHostStop();
  StopThreads();
  StopListener();
  console_connection_.Close();
  std::lock_guard lock(server_mutex_);
  // The end of the program is a stop asked for, not a failure of the server.
  supervisor_.reset();
  std::string error;
  if (!server_use_.Leave(ManagedServer(), error)) Say(error);
}

void ConsoleHost::Say(const std::string& line) const {
  if (options_.say) {
    options_.say(line);
  } else {
    std::cout << line << std::endl;
  }
}

ServerSettings ConsoleHost::Settings() const {
  std::lock_guard lock(settings_mutex_);
  return console_settings_;
}

void ConsoleHost::SetMysqlLogin(const std::string& user, const std::string& password,
                                const std::string& database) {
  std::lock_guard lock(settings_mutex_);
  console_settings_.mysql_user = user;
  console_settings_.mysql_password = password;
  console_settings_.company_database = database;
}

MysqlSettings ConsoleHost::ConsoleLogin(const std::string& database) const {
  std::lock_guard lock(settings_mutex_);
  MysqlSettings login;
  login.port = console_settings_.mysql_port;
  login.user = console_settings_.mysql_user;
  login.password = console_settings_.mysql_password;
  login.database = database;
  // The console's check runs on the start-up thread while the program may be ending.
  login.connect_timeout_seconds = 5;
  return login;
}

bool ConsoleHost::StartListener(std::string& failure_text) {
  std::lock_guard lock(listener_mutex_);
  if (server_.network().HasStarted()) return true;
  const std::uint16_t port = options_.listener_port.value_or(context_.settings.listener_port);
  if (server_.Start(port)) {
    Say("listening on port " + std::to_string(server_.ListenPort()));
    return true;
  }
  failure_text = "$ http Server Start Fail --> " + server_.network().GetLastErrorDesc() + " (" +
                 std::to_string(server_.network().GetLastError()) + ")";
  return false;
}

void ConsoleHost::StopListener() {
  std::lock_guard lock(listener_mutex_);
  server_.Stop();
}

bool ConsoleHost::ListenerStarted() {
  return server_.network().HasStarted();
}

std::uint16_t ConsoleHost::ListenPort() const {
  return server_.ListenPort();
}

std::size_t ConsoleHost::HttpConnectionCount() {
  return server_.network().GetConnectionCount();
}

ManagedMariadb ConsoleHost::ManagedServer() const {
  return ManagedMariadb(options_.program_folder, Settings().mysql_port);
}

MysqlInstallation ConsoleHost::Installation() const {
  const ServerSettings settings = Settings();
  MysqlInstallation installation;
  installation.program_folder = options_.program_folder;
  installation.mysql_port = settings.mysql_port;
  installation.root_password = settings.mysql_password;
  installation.company_database = settings.company_database;
  installation.install_when_missing = settings.install_mysql;
  return installation;
}

DatabaseServerStart ConsoleHost::PrepareDatabaseServer(std::string& error) {
  MysqlInstallation installation = Installation();
  installation.progress = [this](const std::string& step) {
    Say("MariaDB: " + step);
    LogOutput(step);
  };
  DatabaseServerStart start = DatabaseServerStart::kFailed;
  if (!server_use_.Join(ManagedServer()))
    Say("MariaDB: 无法写入文件：" + ManagedServer().HostsLockFile().string());
  {
    std::lock_guard lock(server_mutex_);
    start = vz::PrepareDatabaseServer(installation, error);
    if (IsManagedAndRunning(start)) supervisor_->Watch();
  }
  // Company databases of an older installation get the indexes and print forms new ones are created with.
  if (IsManagedAndRunning(start) || start == DatabaseServerStart::kOtherServer) {
    const auto log = [this](const std::string& line) {
      Say(line);
      LogOutput(line);
    };
    SettleCompanyAccounts(installation.RootLogin(),
                          (options_.program_folder / std::string(kCompanyAccountFileName)).string(), log,
                          Settings().company_connections);
    UpgradeCompanyDatabases(options_.program_folder, log);
  }
  return start;
}

bool ConsoleHost::StartManagedServer(std::string& error) {
  server_use_.Join(ManagedServer());
  std::lock_guard lock(server_mutex_);
  ManagedMariadb server = ManagedServer();
  if (server.RunningPid()) {
    supervisor_->Watch();
    return true;
  }
  if (!server.Start(error)) return false;
  supervisor_->Watch();
  return true;
}

bool ConsoleHost::StopManagedServer(std::string& error) {
  std::lock_guard lock(server_mutex_);
  supervisor_->Pause();
  if (!ManagedServer().Stop(error)) {
    if (ManagedServer().RunningPid()) supervisor_->Watch();
    return false;
  }
  return true;
}

bool ConsoleHost::InstallManagedServer(std::function<void(const std::string&)> progress, std::string& error) {
  MysqlInstallation installation = Installation();
  installation.progress = std::move(progress);
  server_use_.Join(ManagedServer());
  std::lock_guard lock(server_mutex_);
  supervisor_->Pause();
  const bool installed = vz::InstallMySqlServer(installation, error);
  if (ManagedServer().RunningPid()) supervisor_->Watch();
  return installed;
}

void ConsoleHost::SetDatabaseServerListener(std::function<void(const std::string&, bool)> listener) {
  std::lock_guard lock(listener_mutex_for_status_);
  server_listener_ = std::move(listener);
}

void ConsoleHost::RunThread(std::function<void()> body) {
  std::lock_guard lock(threads_mutex_);
  if (stopping_) return;
  threads_.emplace_back(std::move(body));
}

bool ConsoleHost::StartMonitorOnce(std::function<void()> body) {
  std::lock_guard lock(threads_mutex_);
  if (stopping_ || monitor_started_) return false;
  monitor_started_ = true;
  threads_.emplace_back(std::move(body));
  return true;
}

bool ConsoleHost::Wait(std::chrono::milliseconds period) {
  const auto actual = options_.pause_for ? options_.pause_for(period) : period;
  std::unique_lock lock(threads_mutex_);
  wake_.wait_for(lock, actual, [this] { return stopping_; });
  return !stopping_;
}

void ConsoleHost::StopThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(threads_mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (auto& thread : threads) {
    if (thread.joinable()) thread.join();
  }
}

std::string ConsoleHost::PushState() const {
  std::lock_guard lock(settings_mutex_);
  return push_state_;
}

void ConsoleHost::SetPushState(std::string state) {
  std::lock_guard lock(settings_mutex_);
  push_state_ = std::move(state);
}

}  // namespace vz
