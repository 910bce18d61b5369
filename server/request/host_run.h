// The host's run without a console: settings, logs and the listener, until SIGTERM or SIGINT.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vz {

struct HostOptions {
  std::filesystem::path program_folder;
  // The listener port; the protocol's port 19735 when not given (0 picks a free port).
  std::optional<std::uint16_t> port;
  // Output recording on from the start; lines then also go to standard error.
  bool record_output = false;
};

// The folder given, else $VIDAZURO_HOME, else the folder of the running executable.
std::filesystem::path ResolveProgramFolder(const std::optional<std::filesystem::path>& given);

// Serves until SIGTERM or SIGINT, then closes the listener and every connection. Prints
// "listening on port N" on standard output once it serves. Answers the process exit code.
int RunHost(const HostOptions& options);

}  // namespace vz
