// vidazuro-host: the request server. With a display it runs its console window; without one (a
// service manager, the Qt offscreen platform) it runs headless until SIGTERM or SIGINT.
//
//   vidazuro-host [--home DIR] [--port N] [--record-output] [--test-clock FILE] [-autorun]
//
// --test-clock is for tests: FILE names the date-time every client's session reads as now() (HostOptions).

#include <malloc.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"
#include "server/console/host_start.h"
#include "server/messaging/host_messaging.h"
#include "server/messaging/server_messaging.h"
#include "server/provisioning/backup_download.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/daily_backup.h"
#include "server/provisioning/restore_hold.h"
#include "server/request/host_run.h"
#include "server/transactions/bill_sql_handler.h"

int main(int argc, char** argv) {
  // Every request allocates and frees its reply buffers; handing that memory back to the system
  // after each one costs more than the request itself, so the allocator keeps it. A large reply's room
  // (1 MB and more) is mapped for itself and goes back once the reply has left: kept in each link's
  // arena, it would stay beside the room the reply bound counts, and the company's replies would take
  // more than their share.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  std::optional<std::filesystem::path> home;
  vz::HostOptions options;
  std::vector<std::string> arguments;  // plain arguments: the autostart entry passes "-autorun"
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--home" && i + 1 < argc) {
      home = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) {
        std::cerr << "vidazuro-host: bad port " << argv[i] << "\n";
        return 2;
      }
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--record-output") {
      options.record_output = true;
    } else if (arg == "--test-clock" && i + 1 < argc) {
      options.test_clock_file = argv[++i];
    } else if (!arg.starts_with("--")) {
      arguments.emplace_back(arg);
    } else {
      std::cerr << "usage: vidazuro-host [--home DIR] [--port N] [--record-output] [--test-clock FILE] "
                   "[-autorun]\n";
      return 2;
    }
  }
  options.program_folder = vz::ResolveProgramFolder(home);
  vz::ExportMysqlPort(options.program_folder);
  options.prepare_context = [](vz::RequestContext& context, const vz::IniFile& settings) {
    // Before the host listens: no company is served before its migrations have run.
    vz::InstallCompanyMigrations(context.settings.mysql_user, context.settings.mysql_password);
    // A restore through any host sharing the server holds its database on every one of them.
    vz::InstallRestoreHolds(context.settings.mysql_user, context.settings.mysql_password);
    vz::InstallServerMessaging(context, vz::LoadSmsServiceSettings(settings));
    vz::InstallServerTransactions(context);
    vz::InstallBackupDownload(context);
    vz::InstallDailyBackup(context, settings);
  };
  if (vz::HasDisplay()) return vz::RunConsoleHost(argc, argv, options, arguments);
  vz::AddDatabaseServer(options);
  vz::AddHeadlessMessaging(options);
  return vz::RunHost(options);
}
