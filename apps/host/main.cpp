// vidazuro-host: the request server. Runs without a display; SIGTERM or SIGINT stops it.
//
//   vidazuro-host [--home DIR] [--port N] [--record-output]

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "server/request/host_run.h"

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> home;
  vz::HostOptions options;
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
    } else {
      std::cerr << "usage: vidazuro-host [--home DIR] [--port N] [--record-output]\n";
      return 2;
    }
  }
  options.program_folder = vz::ResolveProgramFolder(home);
  return vz::RunHost(options);
}
