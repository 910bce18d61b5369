/*
 * Finds the program folder and carries the host from start to exit code on the calling thread.
 * RunHost checks the settings file, builds the request context from it, opens the logs and starts
 * the listener, then sleeps in sigwait. A missing settings file or a listener that fails to start
 * answers 1, a signalled stop 0.
 */
#include "server/request/host_run.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "common/ini_file.h"
#include "server/request/host_stop.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"
#include "server/request/request_context.h"
#include "server/request/request_server.h"
#include "server/request/server_settings.h"

namespace vz {

std::filesystem::path ResolveProgramFolder(const std::optional<std::filesystem::path>& given) {
  if (given && !given->empty()) return std::filesystem::absolute(*given);
  // A variable set to the empty string counts as unset, just as an empty given path does.
  if (const char* home = std::getenv("VIDAZURO_HOME"); home && *home) return std::filesystem::absolute(home);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

int RunHost(const HostOptions& options) {
  // The signals are taken by sigwait below; blocking them first keeps every later thread out of it.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A write to a socket the peer has closed then fails with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  const std::filesystem::path& folder = options.program_folder;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(SettingsFilePath(folder), ec)) {
    std::cerr << "配置文件丢失，启动失败！\r\n\r\n提示：是否快捷方式建错了！请在安装目录里打开试试。\n("
              << SettingsFilePath(folder).string() << ")\n";
    return 1;
  }
  IniFile settings_file(SettingsFilePath(folder).string());
  RequestContext context(LoadOdbcSettings(settings_file), folder);
  context.test_clock_file = options.test_clock_file;
  if (options.prepare_context) options.prepare_context(context, settings_file);

  SetErrorLogFolder(folder);
  OutputLog& output = ProcessOutputLog();
  output.OpenMonthlyFile(folder, std::time(nullptr));
  if (options.record_output) {
    output.SetListener([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    output.SetRecording(true);
  }

  RequestServer server(context);
  // A given 0 is still a value, so it reaches Start as 0; only an absent port falls back to the
  // settings.
  if (!server.Start(options.port.value_or(context.settings.listener_port))) {
    std::cerr << "vidazuro-host: the listener did not start: " << server.network().GetLastErrorDesc() << "\n";
    return 1;
  }
  // The port is asked of the server because 0 may have been given; endl flushes, so a reader on a
  // pipe sees the line at once.
  std::cout << "listening on port " << server.ListenPort() << std::endl;
  if (options.on_serving) options.on_serving();

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  // Comes before Stop so that waits in SleepUnlessStopping wake first.
  AnnounceHostStop();
  server.Stop();
  if (options.on_stopping) options.on_stopping();
  output.CloseMonthlyFile();
  return 0;
}

}  // namespace vz
