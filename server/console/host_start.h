// How vidazuro-host runs: with its console window when there is a display, headless otherwise (a
// server started by a service manager, or the Qt offscreen platform, where nobody could answer the
// console's questions). Both bring the host's own MariaDB server up.
#pragma once

#include <string>
#include <vector>

#include "server/request/host_run.h"

namespace vz {

// A display the console can be shown on: DISPLAY or WAYLAND_DISPLAY is set and QT_QPA_PLATFORM does
// not name a platform without a screen ("offscreen", "minimal").
bool HasDisplay();

// Points every MariaDB connection of the process at the port of the settings (VIDAZURO_MYSQL_PORT
// when it is set, else the key `mysql_port`, else 3306; a host still to install its own server moves
// off a port that another server holds, ChooseMysqlPort) by setting VIDAZURO_MYSQL_PORT. Called
// before any thread starts.
void ExportMysqlPort(const std::filesystem::path& program_folder);

// Makes the headless run bring the host's MariaDB server up once it serves (start it, or install it
// on a fresh machine) and stop it at the end when this run started it.
void AddDatabaseServer(HostOptions& options);

// The console: the frame, the console window, the start-up thread and the tray, until the operator
// closes it or SIGTERM/SIGINT arrives. `arguments` are the plain command-line arguments ("-autorun").
int RunConsoleHost(int argc, char** argv, const HostOptions& options,
                   const std::vector<std::string>& arguments);

}  // namespace vz
