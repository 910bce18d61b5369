// What one company's links can take from every company on a host, tried from outside against a running
// vidazuro-host with two company databases: while company A's links
//   - send long words the host refuses (`select` of an 8 MB first word, and an unknown verb of 8 MB),
//   - ask for large results (`select` of N rows of 1 MB each),
//   - send large requests (`HeartBeat` padded to M MB, answered at once) on many links at once,
//   - and a peer opens many links that never log in, from many loopback addresses,
// a logged-in link of company B keeps sending a small `select`. Reports, sampled every 50 ms from /proc
// and the program folder: the host's resident memory (and its peak), its threads, the size of
// log_Error.ini (and of log_Error.ini.1, the generation the host keeps); what the attacks got (replies,
// refusals, links held); and B's answers (none may fail) with their latency before and during the load.
// Exits 1 when B missed an answer or a figure passed the bound given on the command line.
//
// With --orders N company A is first seeded as the benchmarks' company of N work orders, and the reply
// of `select *` of each of its tables (the widest read a desk could make of it, unpaged) is measured
// through the host, for the bound of a reply to stand above the largest legitimate one.
//
//   host_bulkheads [--seconds S] [--program PATH] [--word-links N] [--word-mb M] [--select-links N]
//                  [--select-mb M] [--select-verb select|readblob|intofiles|upd] [--request-links N]
//                  [--request-mb M] [--bare N] [--bare-addresses A]
//                  [--host-setting key=value]...
//                  [--max-rss-mb X] [--max-threads T] [--max-log-mb L] [--orders N]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// databases, their accounts and the host's program folder are made for the run and removed after it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/company_seed.h"
#include "bench/host_program.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  int seconds = 30;
  std::string program = VZ_HOST_BINARY;
  int word_links = 2;
  int word_mb = 8;
  int select_links = 8;
  int select_mb = 200;
  std::string select_verb = "select";  // the verb of the large results: select, readblob, intofiles or upd
  int request_links = 0;
  int request_mb = 30;
  int bare = 1500;
  int bare_addresses = 64;
  std::vector<std::string> host_settings;
  double max_rss_mb = 0;
  long max_threads = 0;
  double max_log_mb = 0;
  long long orders = 0;
};

// A lean WebSocket link from a given loopback address: the upgrade, masked text frames out (a zero
// mask key, so an 8 MB word costs no work to mask), data frames in with only their first bytes kept (a
// reply of hundreds of MB is counted, not held); pings are answered.
class Link {
 public:
  ~Link() {
    if (fd_ >= 0) close(fd_);
  }
  bool Connect(int port, const std::string& source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval wait{120, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const std::string upgrade =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!SendAll(upgrade)) return false;
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (recv(fd_, &c, 1, 0) != 1) return false;
      head += c;
    }
    return head.starts_with("HTTP/1.1 101");
  }
  // True while the host has not closed the link: what came is read without waiting, and each ping (the
  // host pings a silent link; it sends a link that has not logged in nothing else) is answered, as a
  // desk's login window does.
  bool Open() {
    for (;;) {
      unsigned char bytes[4096];
      const ssize_t n = recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      for (ssize_t i = 0; i + 1 < n; ++i) {
        if (bytes[i] == 0x89 && bytes[i + 1] == 0x00 && !SendFrame(0xA, {})) return false;
      }
    }
  }
  bool Request(std::string_view text, std::string& head, std::size_t& size) {
    return SendFrame(0x1, text) && Receive(head, size);
  }
  // The next data message: its first bytes and its size.
  bool Receive(std::string& head, std::size_t& size) {
    head.clear();
    size = 0;
    for (;;) {
      unsigned char h[2];
      if (!ReadAll(h, 2)) return false;
      const int opcode = h[0] & 0x0F;
      std::uint64_t length = h[1] & 0x7F;
      if (length == 126 || length == 127) {
        unsigned char ext[8];
        const int n = length == 126 ? 2 : 8;
        if (!ReadAll(ext, n)) return false;
        length = 0;
        for (int i = 0; i < n; ++i) length = (length << 8) | ext[i];
      }
      std::string control;
      while (length > 0) {
        char piece[65536];
        const std::size_t want = std::min<std::uint64_t>(length, sizeof piece);
        if (!ReadAll(piece, want)) return false;
        length -= want;
        if (opcode >= 8) {
          control.append(piece, want);
        } else {
          if (head.size() < 400) head.append(piece, std::min(want, 400 - head.size()));
          size += want;
        }
      }
      if (opcode == 8) return false;
      if (opcode == 9) {
        if (!SendFrame(0xA, control)) return false;
        continue;
      }
      if (opcode == 0xA) continue;
      if (h[0] & 0x80) return true;
    }
  }

 private:
  bool SendFrame(int opcode, std::string_view payload) {
    std::string header;
    header += static_cast<char>(0x80 | opcode);
    if (payload.size() < 126) {
      header += static_cast<char>(0x80 | payload.size());
    } else if (payload.size() < 65536) {
      header += static_cast<char>(0x80 | 126);
      header += static_cast<char>(payload.size() >> 8);
      header += static_cast<char>(payload.size() & 0xFF);
    } else {
      header += static_cast<char>(0x80 | 127);
      for (int i = 7; i >= 0; --i) header += static_cast<char>((payload.size() >> (8 * i)) & 0xFF);
    }
    header.append(4, '\0');  // the mask key: zero leaves the payload as it is
    return SendAll(header) && SendAll(payload);
  }
  bool SendAll(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool ReadAll(void* to, std::size_t bytes) {
    auto* at = static_cast<char*>(to);
    while (bytes > 0) {
      const ssize_t n = recv(fd_, at, bytes, 0);
      if (n <= 0) return false;
      at += n;
      bytes -= static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_ = -1;
};

std::string LoginRequest(const std::string& database) {
  return "sign=login&companyid=&type=pc&db=" + database +
         "&sql=select * from ygsj  where  BH = '000' and  MM = '946' and  CZY = '真' and "
         "XS <>'真'&updatedate=2020-05-18&0xfe=1";
}

std::unique_ptr<Link> LoggedIn(int port, const std::string& database) {
  auto link = std::make_unique<Link>();
  std::string head;
  std::size_t size = 0;
  if (!link->Connect(port, "127.0.0.1") || !link->Request(LoginRequest(database), head, size) ||
      !head.starts_with(R"({"code":"200")"))
    return nullptr;
  return link;
}

// A figure of /proc/PID/status in kB (VmRSS, VmHWM) or as a count (Threads); -1 when not there.
long ProcStatus(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key + ":")) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

std::uintmax_t FileSize(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

struct Peaks {
  std::atomic<long> rss_kb{0};
  std::atomic<long> threads{0};
  std::atomic<std::uintmax_t> log_bytes{0};   // log_Error.ini and log_Error.ini.1 together
  std::atomic<std::uintmax_t> disk_bytes{0};  // every file of the program folder's logs
};

void Raise(std::atomic<long>& peak, long value) {
  long seen = peak.load();
  while (value > seen && !peak.compare_exchange_weak(seen, value)) {
  }
}

void RaiseSize(std::atomic<std::uintmax_t>& peak, std::uintmax_t value) {
  std::uintmax_t seen = peak.load();
  while (value > seen && !peak.compare_exchange_weak(seen, value)) {
  }
}

// Company B's link: a small select again and again; latencies in microseconds.
struct Probe {
  std::vector<long> latencies_us;
  long failures = 0;
};

void RunProbe(int port, const std::string& database, const std::atomic<bool>& running, Probe& probe) {
  std::unique_ptr<Link> link = LoggedIn(port, database);
  const std::string request = "sign=select&sql=select ID, BH, MC from ygsj order by ID&0xfe=1";
  while (running) {
    if (!link) {
      ++probe.failures;
      std::this_thread::sleep_for(100ms);
      link = LoggedIn(port, database);
      continue;
    }
    std::string head;
    std::size_t size = 0;
    const auto start = Clock::now();
    if (!link->Request(request, head, size) || !head.starts_with(R"({"code":"200")")) {
      ++probe.failures;
      std::fprintf(stderr, "probe: %s\n", head.substr(0, 200).c_str());
      link.reset();
      continue;
    }
    probe.latencies_us.push_back(static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count()));
    std::this_thread::sleep_for(20ms);
  }
}

long Percentile(std::vector<long> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1,
                         static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void ReportProbe(const char* when, const Probe& probe) {
  std::printf("company B %-8s answered %zu, failed %ld, latency p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
              when, probe.latencies_us.size(), probe.failures, Percentile(probe.latencies_us, 0.5) / 1000.0,
              Percentile(probe.latencies_us, 0.99) / 1000.0,
              probe.latencies_us.empty()
                  ? 0.0
                  : *std::max_element(probe.latencies_us.begin(), probe.latencies_us.end()) / 1000.0);
}

// The first words of a reply's message, for the report.
std::string MessageOf(const std::string& head) {
  const auto at = head.find("\"message\":\"");
  if (at == std::string::npos) return head.substr(0, 60);
  return head.substr(at + 11, 90);
}

struct Tally {
  std::mutex mutex;
  std::vector<std::pair<std::string, long>> kinds;  // a reply's code and message start, and how often
  long bytes = 0;
  void Count(const std::string& head, std::size_t size) {
    std::lock_guard lock(mutex);
    const std::string kind = head.substr(0, 20) + " " + MessageOf(head).substr(0, 60);
    bytes += static_cast<long>(size);
    for (auto& [name, count] : kinds) {
      if (name == kind) {
        ++count;
        return;
      }
    }
    kinds.emplace_back(kind, 1);
  }
  void Report(const char* what) {
    std::lock_guard lock(mutex);
    for (const auto& [name, count] : kinds) std::printf("%s: %ld x %s\n", what, count, name.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    const char* value = argv[i + 1];
    if (arg == "--seconds") options.seconds = std::atoi(value);
    if (arg == "--program") options.program = value;
    if (arg == "--word-links") options.word_links = std::atoi(value);
    if (arg == "--word-mb") options.word_mb = std::atoi(value);
    if (arg == "--select-links") options.select_links = std::atoi(value);
    if (arg == "--select-mb") options.select_mb = std::atoi(value);
    if (arg == "--select-verb") options.select_verb = value;
    if (arg == "--request-links") options.request_links = std::atoi(value);
    if (arg == "--request-mb") options.request_mb = std::atoi(value);
    if (arg == "--bare") options.bare = std::atoi(value);
    if (arg == "--bare-addresses") options.bare_addresses = std::max(1, std::atoi(value));
    if (arg == "--host-setting") options.host_settings.emplace_back(value);
    if (arg == "--max-rss-mb") options.max_rss_mb = std::atof(value);
    if (arg == "--max-threads") options.max_threads = std::atol(value);
    if (arg == "--max-log-mb") options.max_log_mb = std::atof(value);
    if (arg == "--orders") options.orders = std::atoll(value);
  }
  signal(SIGPIPE, SIG_IGN);
  vz::TestDatabaseServer server;
  vz::MysqlConnection root;
  if (!server.ConnectRoot(root)) {
    std::fprintf(stderr, "%s\n", server.problem().c_str());
    return 1;
  }
  const std::string company_a = vz::TestDatabaseServer::UniqueName("bulka");
  const std::string company_b = vz::TestDatabaseServer::UniqueName("bulkb");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / company_a;
  std::filesystem::create_directories(folder);
  const std::string accounts = (folder / std::string(vz::kCompanyAccountFileName)).string();
  vz::CompanyDataOptions data;
  data.program_folder = folder;
  vz::DatabaseCreator creator(server.RootSettings(), vz::CompanySchema(), vz::CompanyDataHooks(data));
  creator.MakeOwnAccount(accounts);
  int status = 1;
  const auto cleanup = [&] {
    for (const std::string& database : {company_a, company_b}) {
      (void)root.Execute("drop database if exists " + database);
      (void)root.Execute("drop user if exists '" + vz::CompanyAccountName(database) + "'@'127.0.0.1'");
    }
    std::filesystem::remove_all(folder);
  };
  // Rows for the large results: each row of the select is a value of 1 MB made by MariaDB.
  std::string rows = "insert into bulkrows (ID) values (1)";
  for (int i = 2; i <= std::max(1, options.select_mb); ++i) rows += ",(" + std::to_string(i) + ")";
  if (!creator.Create(company_a) || !creator.Create(company_b) || !root.Execute("use " + company_a) ||
      !root.Execute("create table bulkrows (ID int primary key)") || !root.Execute(rows) ||
      !root.Execute("grant select on " + company_a + ".bulkrows to '" + vz::CompanyAccountName(company_a) +
                    "'@'127.0.0.1'")) {
    std::fprintf(stderr, "databases not prepared: %s %s\n", creator.LastError().c_str(),
                 root.error().c_str());
    cleanup();
    return 1;
  }
  if (options.orders > 0) {
    vz::bench::SeedPlan plan;
    plan.work_orders = options.orders;
    vz::bench::SeedResult seeded;
    if (const std::string error = vz::bench::SeedCompany(root, plan, seeded); !error.empty()) {
      std::fprintf(stderr, "seed: %s\n", error.c_str());
      cleanup();
      return 1;
    }
    std::printf("company A seeded with %lld work orders in %.0f s\n", options.orders, seeded.seconds);
  }
  const std::filesystem::path home = folder / "host";
  std::filesystem::create_directories(home);
  std::filesystem::copy_file(accounts, home / std::string(vz::kCompanyAccountFileName));
  std::string settings = "[odbc]\n[host]\n";
  for (const std::string& setting : options.host_settings) settings += setting + "\n";
  const vz::bench::StartedHost host = vz::bench::StartHostProgram(options.program, home, settings, 20000);
  if (host.output >= 0) close(host.output);
  if (host.port == 0) {
    std::fprintf(stderr, "host %s did not start\n", options.program.c_str());
    if (host.pid > 0) kill(host.pid, SIGKILL), waitpid(host.pid, nullptr, 0);
    cleanup();
    return 1;
  }
  const int port = host.port;
  std::printf("host %s, pid %d; settings:\n%s", options.program.c_str(), host.pid, settings.c_str());

  if (options.orders > 0) {
    // The widest read of each table, as the company's own desk would send it.
    // A database seeded this large is brought up to date by the host first: its logins wait for that.
    std::unique_ptr<Link> reader;
    for (const auto until = Clock::now() + 300s; !reader && Clock::now() < until;
         std::this_thread::sleep_for(1s))
      reader = LoggedIn(port, company_a);
    std::string head;
    std::size_t size = 0;
    std::vector<std::pair<std::size_t, std::string>> widest;
    if (reader && reader->Request("sign=select&sql=SHOW TABLES&0xfe=1", head, size)) {
      std::vector<std::string> tables;
      if (const auto shown = root.Query("SHOW TABLES")) {
        for (const auto& row : shown->rows) tables.push_back(row.empty() ? "" : row.front().value_or(""));
      }
      for (const std::string& table : tables) {
        if (reader->Request("sign=select&sql=select * from " + table + "&0xfe=1", head, size))
          widest.emplace_back(size, table + " " + head.substr(0, 12));
      }
    }
    if (widest.empty())
      std::fprintf(stderr, "no table read: %s %s\n", reader ? "" : "(no login)", head.c_str());
    std::sort(widest.rbegin(), widest.rend());
    for (std::size_t i = 0; i < widest.size() && i < 8; ++i)
      std::printf("reply of select * from %s: %.1f MB\n", widest[i].second.c_str(),
                  static_cast<double>(widest[i].first) / 1048576.0);
  }

  Peaks peaks;
  std::atomic<bool> sampling{true};
  std::thread sampler([&] {
    while (sampling) {
      Raise(peaks.rss_kb, ProcStatus(host.pid, "VmRSS"));
      Raise(peaks.threads, ProcStatus(host.pid, "Threads"));
      RaiseSize(peaks.log_bytes, FileSize(home / "log_Error.ini") + FileSize(home / "log_Error.ini.1"));
      std::this_thread::sleep_for(50ms);
    }
  });
  const long rss_start = ProcStatus(host.pid, "VmRSS");
  const long threads_start = ProcStatus(host.pid, "Threads");

  // Company B alone first, for its latency without the load.
  Probe quiet;
  {
    std::atomic<bool> running{true};
    std::thread probe([&] { RunProbe(port, company_b, running, quiet); });
    std::this_thread::sleep_for(3s);
    running = false;
    probe.join();
  }

  std::atomic<bool> running{true};
  Probe loaded;
  std::thread probe([&] { RunProbe(port, company_b, running, loaded); });
  std::vector<std::thread> attackers;
  Tally words, selects;
  // Long refused words: an 8 MB first word of a select, and an 8 MB verb.
  for (int i = 0; i < options.word_links; ++i) {
    attackers.emplace_back([&, i] {
      const std::string word(static_cast<std::size_t>(options.word_mb) << 20,
                             static_cast<char>('a' + i % 26));
      const std::string requests[] = {"sign=select&sql=" + word + " 1&0xfe=1", "sign=" + word + "&0xfe=1"};
      std::unique_ptr<Link> link;
      for (long n = 0; running; ++n) {
        if (!link && !(link = LoggedIn(port, company_a))) {
          words.Count("(no login)", 0);
          std::this_thread::sleep_for(100ms);
          continue;
        }
        std::string head;
        std::size_t size = 0;
        if (!link->Request(requests[n % 2], head, size)) {
          if (running) words.Count("(link ended)", 0);
          link.reset();
          continue;
        }
        words.Count(head, size);
      }
    });
  }
  // Large results: select_mb rows of 1 MB each.
  const std::string large =
      "sign=" + options.select_verb + "&sql=select ID, repeat('x', 1048576) as C from bulkrows" +
      (options.select_verb == "intofiles" ? " INTO OUTFILE 'bulk.txt'" : "") + "&0xfe=1";
  for (int i = 0; i < options.select_links; ++i) {
    attackers.emplace_back([&] {
      std::unique_ptr<Link> link;
      while (running) {
        if (!link && !(link = LoggedIn(port, company_a))) {
          selects.Count("(no login)", 0);
          std::this_thread::sleep_for(100ms);
          continue;
        }
        std::string head;
        std::size_t size = 0;
        if (!link->Request(large, head, size)) {
          if (running) selects.Count("(link ended)", 0);
          link.reset();
          continue;
        }
        selects.Count(head, size);
      }
    });
  }
  // Large requests, all links sending at once; the links stay open after the load until the host's memory
  // with them idle has been read.
  Tally requests;
  std::atomic<bool> requests_idle{false};
  std::atomic<int> requests_open{0}, requests_done{0};
  const std::string padded =
      options.request_links > 0
          ? "sign=HeartBeat&pad=" +
                std::string((static_cast<std::size_t>(options.request_mb) << 20) - 26, 'p') + "&0xfe=1"
          : std::string();
  for (int i = 0; i < options.request_links; ++i) {
    attackers.emplace_back([&] {
      std::unique_ptr<Link> link;
      while (running) {
        if (!link && !(link = LoggedIn(port, company_a))) {
          requests.Count("(no login)", 0);
          std::this_thread::sleep_for(100ms);
          continue;
        }
        std::string head;
        std::size_t size = 0;
        if (!link->Request(padded, head, size)) {
          if (running) requests.Count("(link ended)", 0);
          link.reset();
          continue;
        }
        requests.Count(head, size);
      }
      if (link) ++requests_open;
      ++requests_done;
      while (!requests_idle) std::this_thread::sleep_for(20ms);
    });
  }
  // Links that never log in, from many loopback addresses, kept at `bare` as the host ends them.
  std::atomic<long> bare_held_peak{0}, bare_opened{0}, bare_refused{0}, bare_ended{0};
  std::thread bare([&] {
    std::vector<std::unique_ptr<Link>> held;
    for (long n = 0; running;) {
      for (std::size_t i = 0; i < held.size();) {
        if (held[i]->Open()) {
          ++i;
        } else {
          ++bare_ended;
          held[i] = std::move(held.back());
          held.pop_back();
        }
      }
      bool opened_any = false;
      for (int tries = 0; running && static_cast<long>(held.size()) < options.bare && tries < 200;
           ++tries, ++n) {
        auto link = std::make_unique<Link>();
        const std::string source = "127.0.0." + std::to_string(2 + n % options.bare_addresses);
        if (link->Connect(port, source)) {
          held.push_back(std::move(link));
          ++bare_opened;
          opened_any = true;
        } else {
          ++bare_refused;
        }
      }
      Raise(bare_held_peak, static_cast<long>(held.size()));
      if (!opened_any) std::this_thread::sleep_for(200ms);
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
  running = false;
  probe.join();
  // A link may wait in a large reply: the host ends its links at the stop below.
  const long rss_end = ProcStatus(host.pid, "VmRSS");
  const long hwm = ProcStatus(host.pid, "VmHWM");
  long rss_idle = -1;
  if (options.request_links > 0) {
    // What the host keeps for links that sent large requests and now wait, once every last request has
    // been answered.
    for (const auto until = Clock::now() + 60s;
         requests_done < options.request_links && Clock::now() < until;)
      std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    rss_idle = ProcStatus(host.pid, "VmRSS");
  }
  requests_idle = true;
  sampling = false;
  sampler.join();
  kill(host.pid, SIGTERM);
  int host_status = 0;
  waitpid(host.pid, &host_status, 0);
  for (std::thread& attacker : attackers) attacker.join();
  bare.join();

  std::printf(
      "\nload of %d s: %d links sending %d MB words, %d links selecting %d MB, up to %d links never "
      "logging in from %d addresses\n",
      options.seconds, options.word_links, options.word_mb, options.select_links, options.select_mb,
      options.bare, options.bare_addresses);
  words.Report("refused words");
  selects.Report("large selects");
  if (options.request_links > 0) {
    std::printf("large requests: %d links sending %d MB each\n", options.request_links, options.request_mb);
    requests.Report("large requests");
    std::printf("host resident 1 s after the last request, %d request links open and idle: %.1f MB\n",
                requests_open.load(), rss_idle / 1024.0);
  }
  std::printf(
      "links never logging in: held at most %ld at once, %ld opened, %ld refused at once, %ld ended by the "
      "host\n",
      bare_held_peak.load(), bare_opened.load(), bare_refused.load(), bare_ended.load());
  std::printf("host resident: %.1f MB at start, peak sampled %.1f MB, VmHWM %.1f MB, %.1f MB at the end\n",
              rss_start / 1024.0, peaks.rss_kb / 1024.0, hwm / 1024.0, rss_end / 1024.0);
  std::printf("host threads: %ld at start, at most %ld\n", threads_start, peaks.threads.load());
  std::printf("error log (log_Error.ini + log_Error.ini.1): at most %.2f MB; at the end %.2f + %.2f MB\n",
              static_cast<double>(peaks.log_bytes) / 1048576.0,
              static_cast<double>(FileSize(home / "log_Error.ini")) / 1048576.0,
              static_cast<double>(FileSize(home / "log_Error.ini.1")) / 1048576.0);
  ReportProbe("alone", quiet);
  ReportProbe("loaded", loaded);
  bool held = quiet.failures == 0 && loaded.failures == 0 && !loaded.latencies_us.empty();
  if (options.max_rss_mb > 0 && hwm / 1024.0 > options.max_rss_mb) held = false;
  if (options.max_threads > 0 && peaks.threads > options.max_threads) held = false;
  if (options.max_log_mb > 0 && static_cast<double>(peaks.log_bytes) / 1048576.0 > options.max_log_mb)
    held = false;
  std::printf("%s\n", held ? "HELD" : "NOT HELD");
  status = held ? 0 : 1;
  cleanup();
  return status;
}
