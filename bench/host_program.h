// A vidazuro-host program started by a benchmark: in a program folder of the benchmark's, on a port
// the system picks, as another build's host or as the host the benchmark puts under load.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace vz::bench {

struct StartedHost {
  pid_t pid = 0;    // 0 when the program could not be started
  int port = 0;     // 0 when it did not say it serves in time
  int output = -1;  // the program's standard output, the caller's to close
};

// Writes the folder's settings file, starts `program` with `--home folder --port 0` and reads its
// first line, "listening on port N", waiting at most `wait_ms` milliseconds for it.
inline StartedHost StartHostProgram(const std::string& program, const std::filesystem::path& folder,
                                    const std::string& settings, int wait_ms) {
  std::ofstream(folder / "sys_gsgl.ini") << settings;
  StartedHost host;
  int out[2];
  if (pipe(out) != 0) return host;
  host.pid = fork();
  if (host.pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), "--home", folder.c_str(), "--port", "0",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  host.output = out[0];
  if (host.pid < 0) {
    host.pid = 0;
    return host;
  }
  std::string line;
  pollfd p{host.output, POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, wait_ms) > 0) {
    char c[256];
    const ssize_t n = read(host.output, c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<std::size_t>(n));
  }
  std::smatch m;
  if (std::regex_search(line, m, std::regex("listening on port (\\d+)"))) host.port = std::stoi(m[1]);
  return host;
}

}  // namespace vz::bench
