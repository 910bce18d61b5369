/*
 * Decides whether a screen is available, settles the MariaDB port, and carries the host through
 * its headless or windowed run. For the headless run, AddDatabaseServer hangs two hooks on the
 * options: the serving hook prepares the database on a thread of its own, and the stopping hook
 * joins that thread before it lets go of the server. Both work on one shared
 * HeadlessDatabaseServer. RunConsoleHost instead builds signal handling, host, messaging and
 * windows in that order, then stays in the Qt event loop until something asks it to quit.
 */
#include "server/console/host_start.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "common/ini_file.h"
#include "platform/ui/dialogs.h"
#include "server/console/console_host.h"
#include "server/console/server_console_window.h"
#include "server/console/sms_console_window.h"
#include "server/messaging/host_messaging.h"
#include "server/messaging/sms_service_settings.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/mariadb_supervisor.h"
#include "server/provisioning/mysql_installation.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/server_settings.h"

namespace vz {
namespace fs = std::filesystem;

namespace {

// A variable that exists but is empty counts as not set, so DISPLAY="" does not pass for a screen.
bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The run's MariaDB bring-up beside a headless listener, and the watch that keeps it running.
struct HeadlessDatabaseServer {
  std::thread thread;
  // Counts this host among those sharing the folder's server: the last of them to end stops it.
  ManagedServerUse use;
  fs::path program_folder;
  // Placeholder until the serving hook stores the port of the settings; the stopping hook reads it
  // afterwards.
  unsigned port = 3306;
  std::unique_ptr<MariadbSupervisor> supervisor;
};

// A server the host brought up (or found running as its own) is kept running.
bool IsManagedAndRunning(DatabaseServerStart start) {
  return start == DatabaseServerStart::kAlreadyRunning || start == DatabaseServerStart::kStarted ||
         start == DatabaseServerStart::kInstalled;
}

}  // namespace

bool HasDisplay() {
  if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform) {
    const std::string name(platform);
    // Compared by prefix because Qt lets options follow the platform name after a colon. A match
    // wins over DISPLAY, while another name such as "xcb" still needs one of the display variables
    // below.
    if (name.starts_with("offscreen") || name.starts_with("minimal")) return false;
  }
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void ExportMysqlPort(const fs::path& program_folder) {
  const MysqlPortChoice choice = ChooseMysqlPort(program_folder);
  if (!choice.note.empty()) std::cout << choice.note << std::endl;
  // The final 1 overwrites a value already present, so later readers see the chosen port. Changing
  // the environment while another thread reads it is a data race, hence the call before any thread
  // starts.
  setenv("VIDAZURO_MYSQL_PORT", std::to_string(choice.port).c_str(), 1);
}

void AddDatabaseServer(HostOptions& options) {
  // Shared ownership, because both hooks and the thread use this record after the function has
  // returned.
  auto server = std::make_shared<HeadlessDatabaseServer>();
  server->program_folder = options.program_folder;
  options.on_serving = [server] {
    const ServerSettings settings =
        LoadOdbcSettings(IniFile(SettingsFilePath(server->program_folder).string()));
    server->port = settings.mysql_port;
    MysqlInstallation installation;
    installation.program_folder = server->program_folder;
    installation.mysql_port = settings.mysql_port;
    installation.root_password = settings.mysql_password;
    installation.company_database = settings.company_database;
    installation.install_when_missing = settings.install_mysql;
    installation.progress = [](const std::string& step) { std::cout << "MariaDB: " << step << std::endl; };
    SupervisorOptions watch;
    watch.log = [](const std::string& line) {
      std::cerr << "MariaDB: " << line << std::endl;
      AppendErrorLog("MariaDB: " + line);
    };
    // Created before the thread starts, so the thread can use it without a check or a lock.
    server->supervisor =
        std::make_unique<MariadbSupervisor>(ManagedMariadb(server->program_folder, server->port), watch);
    const unsigned connection_cap = settings.company_connections;
    // An installation can take minutes, so it runs beside the listener instead of holding up the
    // hook. The settings are captured by value since the hook's locals are gone by then.
    server->thread = std::thread([server, installation, connection_cap] {
      std::string error;
      const ManagedMariadb managed(installation.program_folder, installation.mysql_port);
      // Joins before the server is prepared, so this host is already counted when another one
      // sharing the folder ends. A failure is only reported and the bring-up goes on.
      if (!server->use.Join(managed))
        std::cerr << "MariaDB: 无法写入文件：" << managed.HostsLockFile().string() << std::endl;
      const DatabaseServerStart start = PrepareDatabaseServer(installation, error);
      (start == DatabaseServerStart::kFailed ? std::cerr : std::cout)
          << DescribeDatabaseServerStart(start, managed, error) << std::endl;
      if (IsManagedAndRunning(start)) server->supervisor->Watch();
      // Company databases of an older installation get the indexes and print forms new ones are created
      // with.
      if (IsManagedAndRunning(start) || start == DatabaseServerStart::kOtherServer) {
        // Another server on the port is not watched, but its company databases are still settled
        // and upgraded. After kFailed neither happens.
        const auto log = [](const std::string& line) { std::cout << line << std::endl; };
        SettleCompanyAccounts(installation.RootLogin(),
                              (installation.program_folder / std::string(kCompanyAccountFileName)).string(),
                              log, connection_cap);
        UpgradeCompanyDatabases(installation.program_folder, log);
      }
    });
  };
  options.on_stopping = [server] {
    // Waits for a bring-up still in progress, so nothing else touches the supervisor or the use
    // count below. The check covers a run that stops without ever having served.
    if (server->thread.joinable()) server->thread.join();
    // The stop asked for (SIGTERM, Ctrl+C) ends the server without its exit counting as unexpected.
    if (server->supervisor) server->supervisor->Pause();
    std::string error;
    if (!server->use.Leave(ManagedMariadb(server->program_folder, server->port), error))
      std::cerr << "MariaDB: " << error << std::endl;
  };
}

int RunConsoleHost(int argc, char** argv, const HostOptions& options,
                   const std::vector<std::string>& arguments) {
  // SIGTERM and SIGINT end the console as its close does; they arrive through a descriptor that the
  // UI thread watches, and every thread started later keeps them blocked.
  sigset_t stop_signals;
  // Blocking has to come before signalfd: an unblocked SIGTERM or SIGINT would still take its
  // default action and kill the process.
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  QApplication application(argc, argv);
  // Closing some window must not end the host; quitting is left to the frame's Closed signal, a
  // stop signal or end_program.
  QApplication::setQuitOnLastWindowClosed(false);
  const fs::path& folder = options.program_folder;
  std::error_code ignored;
  if (!fs::is_regular_file(SettingsFilePath(folder), ignored)) {
    ui::MessageBox(
        QStringLiteral("配置文件丢失，启动失败！\r\n\r\n提示：是否快捷方式建错了！请在安装目录里打开试试。"),
        ui::kButtonsOk | ui::kIconWarning, QStringLiteral("警告"));
    return 1;
  }
  const int stop_fd = signalfd(-1, &stop_signals, SFD_CLOEXEC | SFD_NONBLOCK);
  QSocketNotifier notifier(stop_fd, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &application, [stop_fd] {
    signalfd_siginfo info{};
    // The descriptor is non-blocking, so this empties it and stops when read fails with EAGAIN.
    // Several pending signals lead to one quit.
    while (read(stop_fd, &info, sizeof info) > 0) {
    }
    QCoreApplication::quit();
  });

  SetErrorLogFolder(folder);
  ConsoleHostOptions host_options;
  host_options.program_folder = folder;
  host_options.listener_port = options.port;
  // Declared ahead of host and modem_windows so that it is destroyed after them. It stays empty
  // until prepare_context runs, which has to happen before the dereference for modem_windows.
  std::unique_ptr<HostMessaging> messaging;
  host_options.prepare_context = [&options, &folder, &messaging](RequestContext& context) {
    const IniFile settings_file(SettingsFilePath(folder).string());
    if (options.prepare_context) options.prepare_context(context, settings_file);
    messaging = MakeHostMessaging(context, settings_file);
  };
  ConsoleHost host(LoadOdbcSettings(IniFile(SettingsFilePath(folder).string())), host_options);
  const SmsServiceSettings sms_services = LoadSmsServiceSettings(IniFile(SettingsFilePath(folder).string()));
  ModemWindows modem_windows(*messaging, sms_services);

  ConsoleStartOptions start;
  start.arguments = arguments;
  start.record_output = options.record_output;
  // The code given here becomes the result of exec() and so of this function, whereas quit()
  // yields 0.
  start.end_program = [](int code) { QCoreApplication::exit(code); };
  start.messaging.start_sms_device = [&messaging, &modem_windows] {
    std::string status = messaging->StartSmsDevice(true);
    // The modem's window leads to its SMS console.
    if (status == kSmsDeviceStarted) modem_windows.OpenModemWindow();
    return status;
  };
  start.messaging.stop_modem = [&messaging] { messaging->StopModem(); };
  start.messaging.reminder_timer = [&messaging](std::string_view push_state) {
    messaging->OnReminderTimer(push_state);
  };
  start.messaging.sms_device_status = [&messaging] { return messaging->DeviceStatus(); };
  int exit_code = 0;
  {
    auto* frame = new SplashWindow(host, start);
    QObject::connect(frame, &ui::Window::Closed, &application, [] { QCoreApplication::quit(); });
    frame->Show();
    exit_code = application.exec();
    if (!frame->IsFinished()) frame->Destroy();
    // With the event loop over, deferred deletions would no longer be handled. Running them here
    // removes those objects while host, messaging and modem_windows still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  close(stop_fd);
  return exit_code;
}

}  // namespace vz
