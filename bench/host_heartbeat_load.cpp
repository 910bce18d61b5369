// Load on the request spine: many concurrent connections to a running vidazuro-host, each logged in
// as a picture relay peer (the one login that needs no database) and then sending HeartBeat
// requests back to back for a bounded time. Reports the connections held, requests per second and
// latency percentiles; any request that fails or gets a wrong answer counts as dropped.
//
// With --idle N it holds N idle connections instead: one thread opens them one after the other
// (each upgraded, logged in as a relay peer and answered one HeartBeat), they stay silent for S
// seconds, then every one of them must still answer a HeartBeat (the time each took, with all of
// them held, is reported too). Reports the host's resident memory before and with the connections
// (the difference per connection), its threads and descriptors, and the open-files limit it runs
// with. The host pings a connection silent for half its idle time-out (2.5 minutes) and ends it
// when no pong comes: this client answers none, so hold for less.
//
//   host_heartbeat_load [--connections N] [--seconds S] [--port P]
//   host_heartbeat_load --idle N [--seconds S] [--program PATH]
// Without --port it starts the built vidazuro-host (or the one --program names) on a free port in a
// temporary program folder.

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
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/blocking_websocket.h"
#include "bench/host_program.h"
#include "platform/net/websocket_client.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int connections = 1000;
  int seconds = 10;
  int port = 0;
  int idle = 0;  // idle connections to hold instead of the heartbeat load
  std::string program = VZ_HOST_BINARY;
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
std::pair<pid_t, int> StartHost(const std::string& program, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // All the load's links connect at once from this one address before their logins: the host's caps
  // of links not logged in (a defence against just that) are lifted for it.
  const vz::bench::StartedHost host = vz::bench::StartHostProgram(
      program, folder, "[odbc]\n[host]\nunlogged_links=100000\nunlogged_links_per_address=100000\n", 10000);
  if (host.output >= 0) close(host.output);
  return {host.pid, host.port};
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

// A line of /proc/PID/FILE that starts with `key`, without the key; empty when there is none.
std::string ProcLine(pid_t pid, const char* file, std::string_view key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(key)) return line.substr(key.size());
  }
  return {};
}

long long ResidentKiB(pid_t pid) {
  return std::atoll(ProcLine(pid, "status", "VmRSS:").c_str());
}

std::size_t OpenDescriptors(pid_t pid) {
  std::error_code ec;
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    ++count;
  }
  return count;
}

void ShowHost(pid_t pid, const char* when) {
  std::printf("host %s: resident %lld KiB, threads %s, descriptors %zu\n", when, ResidentKiB(pid),
              ProcLine(pid, "status", "Threads:\t").c_str(), OpenDescriptors(pid));
}

// Holds `count` idle connections on the host `pid` listens with on `port`; 0 when all were opened,
// stayed open for `seconds` and answered afterwards.
int HoldIdleConnections(pid_t pid, int port, int count, int seconds) {
  const std::string limit = ProcLine(pid, "limits", "Max open files");
  std::printf("host open files limit (soft, hard):%s\n", limit.c_str());
  // Connections made and dropped once, so that the figure below holds what the connections keep,
  // not the first use of the host's allocator and thread stacks.
  for (int i = 0; i < 16; ++i) {
    vz::bench::BlockingWebSocket warm;
    std::string reply;
    (void)(warm.Connect(port) && warm.Request("sign=loginpic&0xfe=1", reply));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ShowHost(pid, "before");
  const long long before = ResidentKiB(pid);
  const auto begin = Clock::now();
  std::vector<std::unique_ptr<vz::bench::BlockingWebSocket>> sockets;
  sockets.reserve(static_cast<std::size_t>(count));
  std::string reply;
  int opened = 0;
  for (int i = 0; i < count; ++i) {
    auto socket = std::make_unique<vz::bench::BlockingWebSocket>();
    if (!socket->Connect(port) || !socket->Request("sign=loginpic&0xfe=1", reply) || reply != "ok" ||
        !socket->Request("sign=HeartBeat&0xfe=1", reply) || !reply.starts_with(R"({"code":"200")")) {
      std::fprintf(stderr, "connection %d failed\n", i + 1);
      break;
    }
    sockets.push_back(std::move(socket));
    ++opened;
  }
  const double opening = std::chrono::duration<double>(Clock::now() - begin).count();
  std::printf("idle connections opened %d of %d in %.1f s\n", opened, count, opening);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  ShowHost(pid, "holding them");
  const long long with = ResidentKiB(pid);
  int answered = 0;
  const auto asked = Clock::now();
  for (auto& socket : sockets) {
    answered += socket->Request("sign=HeartBeat&0xfe=1", reply) && reply.starts_with(R"({"code":"200")");
  }
  const double asking = std::chrono::duration<double, std::micro>(Clock::now() - asked).count();
  std::printf("answered after %d s idle: %d of %d, one after the other, %.0f us each\n", seconds, answered,
              opened, opened > 0 ? asking / opened : 0.0);
  if (opened > 0) {
    std::printf("resident memory per idle connection: %.1f KiB\n",
                static_cast<double>(with - before) / static_cast<double>(opened));
  }
  sockets.clear();
  return opened == count && answered == count ? 0 : 1;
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
    else if (arg == "--idle")
      options.idle = value;
    else if (arg == "--program")
      options.program = argv[i + 1];
  }
  RaiseDescriptorLimit();

  pid_t host = 0;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vz_load_" + std::to_string(getpid()));
  if (options.port == 0) {
    auto [pid, port] = StartHost(options.program, folder);
    host = pid;
    options.port = port;
    if (port == 0) {
      std::fprintf(stderr, "the host did not start\n");
      return 1;
    }
  }

  if (options.idle > 0) {
    if (host == 0) {
      std::fprintf(stderr, "--idle measures a host of its own: leave out --port\n");
      return 2;
    }
    const int held = HoldIdleConnections(host, options.port, options.idle, options.seconds);
    const int status = StopHost(host);
    std::printf("host exit status %d\n", status);
    std::filesystem::remove_all(folder);
    return held == 0 && status == 0 ? 0 : 1;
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
