// Load on the request spine: many concurrent connections to a running vidazuro-host, each logged in
// as a picture relay peer (the one login that needs no database) and then sending HeartBeat
// requests back to back for a bounded time. Reports the connections held, requests per second and
// latency percentiles; any request that fails or gets a wrong answer counts as dropped.
//
//   host_heartbeat_load [--connections N] [--seconds S] [--port P]
// Without --port it starts the built vidazuro-host on a free port in a temporary program folder.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/websocket_client.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int connections = 1000;
  int seconds = 10;
  int port = 0;
};

struct Worker {
  std::vector<std::uint32_t> latencies_us;
  long long requests = 0;
  long long failures = 0;
  bool held = false;
};

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Starts the host; answers its pid and port (0 when it did not come up).
std::pair<pid_t, int> StartHost(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "sys_gsgl.ini") << "[odbc]\n";
  int out[2];
  if (pipe(out) != 0) return {0, 0};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(VZ_HOST_BINARY, VZ_HOST_BINARY, "--home", folder.c_str(), "--port", "0",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char c[128];
    ssize_t n = read(out[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<std::size_t>(n));
  }
  close(out[0]);
  std::smatch m;
  int port = std::regex_search(line, m, std::regex("listening on port (\\d+)")) ? std::stoi(m[1]) : 0;
  return {pid, port};
}

int StopHost(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::uint32_t Percentile(const std::vector<std::uint32_t>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    int value = std::atoi(argv[i + 1]);
    if (arg == "--connections")
      options.connections = value;
    else if (arg == "--seconds")
      options.seconds = value;
    else if (arg == "--port")
      options.port = value;
  }
  RaiseDescriptorLimit();

  pid_t host = 0;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vz_load_" + std::to_string(getpid()));
  if (options.port == 0) {
    auto [pid, port] = StartHost(folder);
    host = pid;
    options.port = port;
    if (port == 0) {
      std::fprintf(stderr, "the host did not start\n");
      return 1;
    }
  }

  const int n = options.connections;
  std::vector<Worker> workers(static_cast<std::size_t>(n));
  std::atomic<int> connected{0};
  // The clock starts once every connection is open (or has failed), before anyone is released.
  Clock::time_point begin, deadline;
  auto start_clock = [&]() noexcept {
    begin = Clock::now();
    deadline = begin + std::chrono::seconds(options.seconds);
  };
  std::barrier start_line(n + 1, start_clock);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    threads.emplace_back([&, i] {
      Worker& w = workers[static_cast<std::size_t>(i)];
      vz::net::WebSocketClient client;
      std::string reply;
      bool ready = client.Connect("127.0.0.1", static_cast<std::uint16_t>(options.port), "/",
                                  std::chrono::seconds(30)) &&
                   client.Request("sign=loginpic&0xfe=1", reply, std::chrono::seconds(30)) && reply == "ok";
      if (ready) ++connected;
      start_line.arrive_and_wait();
      if (!ready) {
        w.failures = 1;
        return;
      }
      w.latencies_us.reserve(1 << 14);
      w.held = true;
      while (Clock::now() < deadline) {
        auto sent = Clock::now();
        if (!client.Request("sign=HeartBeat&0xfe=1", reply, std::chrono::seconds(10)) ||
            !reply.starts_with(R"({"code":"200","message":")")) {
          ++w.failures;
          w.held = client.IsOpen();
          if (!w.held) break;
          continue;
        }
        w.latencies_us.push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count()));
        ++w.requests;
      }
      client.Close();
    });
  }
  start_line.arrive_and_wait();
  for (auto& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

  std::vector<std::uint32_t> all;
  long long requests = 0, failures = 0;
  int held = 0;
  for (auto& w : workers) {
    all.insert(all.end(), w.latencies_us.begin(), w.latencies_us.end());
    requests += w.requests;
    failures += w.failures;
    held += w.held;
  }
  std::sort(all.begin(), all.end());
  std::printf("connections opened %d of %d, held to the end %d\n", connected.load(), n, held);
  std::printf("requests %lld in %.1f s: %.0f requests/s\n", requests, elapsed,
              static_cast<double>(requests) / elapsed);
  std::printf("latency us: p50 %u  p99 %u  max %u\n", Percentile(all, 0.50), Percentile(all, 0.99),
              all.empty() ? 0u : all.back());
  std::printf("dropped (failed or wrong answers) %lld\n", failures);
  int status = 0;
  if (host) {
    status = StopHost(host);
    std::printf("host exit status %d\n", status);
    std::filesystem::remove_all(folder);
  }
  return failures == 0 && held == n && status == 0 ? 0 : 1;
}
