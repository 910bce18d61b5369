// The host's run without a console: settings, logs and the listener, until SIGTERM or SIGINT.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace vz {

class IniFile;
struct RequestContext;

struct HostOptions {
  std::filesystem::path program_folder;
  // The listener port; the protocol's port 19735 when not given (0 picks a free port).
  std::optional<std::uint16_t> port;
  // Output recording on from the start; lines then also go to standard error.
  bool record_output = false;
  // For tests only (`--test-clock FILE`): a file naming a fixed date-time ("YYYY-MM-DD HH:MM:SS") that the
  // host sets as now() on each client's session before each of its requests, and on its own cycle's link
  // before its timed work (the keys' upkeep); an empty or missing file lets the clock run. Clients
  // themselves may set no session setting, their clock among them.
  std::filesystem::path test_clock_file;
  // Work beside the listener (the host's own MariaDB server): started once the host serves, ended
  // after the listener has closed.
  std::function<void()> on_serving;
  std::function<void()> on_stopping;
  // Installs the handlers of the subsystems that serve verbs (server messaging) into the request
  // service, given the settings file; run before the listener starts.
  std::function<void(RequestContext& context, const IniFile& settings_file)> prepare_context;
};

// The folder given, else $VIDAZURO_HOME, else the folder of the running executable.
std::filesystem::path ResolveProgramFolder(const std::optional<std::filesystem::path>& given);

// Serves until SIGTERM or SIGINT, then closes the listener and every connection. Prints
// "listening on port N" on standard output once it serves. Answers the process exit code.
int RunHost(const HostOptions& options);

}  // namespace vz
