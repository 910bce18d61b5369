// The SQL verbs under load, beside the same work done straight through the MariaDB C API, in one run:
//   select: N logged-in clients send `select` of a 100-row, 20-column query back to back through a
//           running vidazuro-host; beside it N threads run the same query on connections of their own;
//   batch:  N clients send a 10-statement save batch (`begin`, a placeholder for the new head row);
//           beside it N threads run the same statements in one transaction each;
//   keyed:  the same save with a save key of its own (`savekey`, a new one each time), as the desk sends
//           it; beside it the same transaction with the key's claim and reply through the host's routines;
//   upd, keyedupd: N clients send `upd` of one insert, without and with a save key; beside them the same
//           insert in a transaction of its own, with the key's claim and reply for keyedupd;
//   desk:   the same with a save shaped like the desk's: a head and four lines whose number columns
//           get '' and whose dates get '' or a date, and the head's totals updated after them (the
//           host looks at every statement's warnings). The report adds the ids each host's saves
//           used per save: 1 when each save ran once.
//   mixed:  each client alternates a `select` of the query above and a desk save, as a desk does when
//           it reads between saves (each switch turns its session between reading and writing);
//           beside it N threads alternate the same query and save.
//   login:  each request a new link that logs in (the desk's staff query) and closes; beside it a new C API
//           connection as the company account that runs the staff query and closes. The report adds the
//           server's connections and statements per login (its Connections and Questions).
// Each phase runs for a bounded time, `rounds` times, host and direct by turns; the report gives
// requests per second, median and 99th percentile latency over all rounds, and the ratio host/direct
// of the throughput; then the processor time each process spent per request (user and system time
// from /proc over the phase, connecting included): the clients (this program), the host, and the
// MariaDB server when `--server-pid` names it.
//
// `--host NAME=PATH` (repeated) runs several builds of the host side by side in the same run: each
// round has a host phase for each of them, in an order that turns round by round, then the direct
// phase; every host gets its own lines in the report. Without it the host built beside this program
// is run.
//
// The clients of the host are plain blocking sockets speaking WebSocket frames, as lean as the C API
// client beside them, so that the figures compare the host with the direct path and not two client
// libraries; `--client library` uses the project's WebSocketClient instead (which also checks the
// UTF-8 of every reply, a large share of its time).
//
//   host_sql_load [--clients N] [--seconds S] [--rounds R] [--client blocking|library]
//                 [--host NAME=PATH]... [--server-pid PID] [--phases
//                 select,batch,keyed,upd,keyedupd,desk,mixed,login]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.

#include <mysql.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/blocking_websocket.h"
#include "bench/host_program.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 100;
constexpr int kColumns = 20;    // ID and 19 text columns
constexpr int kBatchLines = 8;  // with the head insert and the closing update: 10 statements

struct Options {
  int clients = 16;
  int seconds = 10;
  int rounds = 3;
  bool library_client = false;
  std::vector<std::pair<std::string, std::string>> hosts;  // name and program of each host to run
  pid_t server_pid = 0;                                    // the MariaDB server, for its processor time
  std::string phases = "select,batch,keyed,upd,keyedupd,desk,mixed,login";  // the workloads, in this order
  bool Runs(std::string_view phase) const {
    return ("," + phases + ",").find("," + std::string(phase) + ",") != std::string::npos;
  }
};

// The processor time (user and system, all threads) a process has used so far, in seconds; 0 for
// no process.
double ProcessorSeconds(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(stat.substr(name_end + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) user = std::stoull(field);
    if (number == 15) system = std::stoull(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Processor seconds of the three sides of a phase.
struct Processor {
  double clients = 0;
  double host = 0;
  double server = 0;
};

struct Result {
  long long requests = 0;
  long long failures = 0;
  double seconds = 0;
  std::vector<std::uint32_t> latencies_us;
  Processor used;
  // The server's connections opened and statements run over the phase (its global Connections and
  // Questions), by every client of the server.
  long long connections = 0;
  long long statements = 0;

  // Takes in the figures of another run of the same phase.
  void Add(Result other) {
    used.clients += other.used.clients;
    used.host += other.used.host;
    used.server += other.used.server;
    connections += other.connections;
    statements += other.statements;
    requests += other.requests;
    failures += other.failures;
    seconds += other.seconds;
    latencies_us.insert(latencies_us.end(), other.latencies_us.begin(), other.latencies_us.end());
    std::sort(latencies_us.begin(), latencies_us.end());
  }
  double PerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
  std::uint32_t Percentile(double fraction) const {
    if (latencies_us.empty()) return 0;
    return latencies_us[static_cast<std::size_t>(fraction * static_cast<double>(latencies_us.size() - 1))];
  }
};

// One client's work: set up (connect, log in) and one request; false on a failed or wrong answer.
struct Client {
  std::function<bool()> set_up;
  std::function<bool()> request;
};

// Runs `clients` clients made by `make` for the given time, all released at once.
Result RunPhase(int clients, int seconds, const std::function<Client()>& make) {
  std::vector<Result> per_client(static_cast<std::size_t>(clients));
  Clock::time_point begin, deadline;
  std::barrier start_line(clients + 1, [&]() noexcept {
    begin = Clock::now();
    deadline = begin + std::chrono::seconds(seconds);
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      Result& mine = per_client[static_cast<std::size_t>(i)];
      Client client = make();
      const bool ready = client.set_up();
      start_line.arrive_and_wait();
      if (!ready) {
        mine.failures = 1;
        return;
      }
      while (Clock::now() < deadline) {
        const auto sent = Clock::now();
        if (!client.request()) {
          ++mine.failures;
          continue;
        }
        mine.latencies_us.push_back(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count()));
        ++mine.requests;
      }
    });
  }
  start_line.arrive_and_wait();
  for (auto& thread : threads) thread.join();
  Result total;
  total.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  for (const Result& r : per_client) {
    total.requests += r.requests;
    total.failures += r.failures;
    total.latencies_us.insert(total.latencies_us.end(), r.latencies_us.begin(), r.latencies_us.end());
  }
  std::sort(total.latencies_us.begin(), total.latencies_us.end());
  return total;
}

// A connection to the host that sends one request and waits for its reply.
class HostSocket {
 public:
  virtual ~HostSocket() = default;
  virtual bool Connect(int port) = 0;
  virtual bool Request(std::string_view request, std::string& reply) = 0;
};

class LibraryHostSocket : public HostSocket {
 public:
  bool Connect(int port) override { return client_.Connect("127.0.0.1", static_cast<std::uint16_t>(port)); }
  bool Request(std::string_view request, std::string& reply) override {
    return client_.Request(request, reply);
  }

 private:
  vz::net::WebSocketClient client_;
};

// The lean client of the benchmarks (blocking_websocket.h).
class BlockingHostSocket : public HostSocket {
 public:
  bool Connect(int port) override { return socket_.Connect(port); }
  bool Request(std::string_view request, std::string& reply) override {
    return socket_.Request(request, reply);
  }

 private:
  vz::bench::BlockingWebSocket socket_;
};

// The host in a program folder that holds the company account file.
class Host {
 public:
  Host(const std::string& program, const std::filesystem::path& folder) {
    // All the load's links connect at once from this one address before their logins: the host's caps
    // of links not logged in (a defence against just that) are lifted for it.
    const vz::bench::StartedHost host = vz::bench::StartHostProgram(
        program, folder, "[odbc]\n[host]\nunlogged_links=100000\nunlogged_links_per_address=100000\n", 10000);
    if (host.output >= 0) close(host.output);
    pid_ = host.pid;
    port_ = host.port;
  }
  ~Host() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

std::string SelectQuery() {
  std::string query = "select ID";
  for (int c = 1; c < kColumns; ++c) query += ", C" + std::to_string(c);
  return query + " from benchrows order by ID limit " + std::to_string(kRows);
}

std::vector<std::string> BatchStatements(int client, long long round) {
  const std::string tag = std::to_string(client) + "-" + std::to_string(round);
  std::vector<std::string> statements{"_docid_ insert into benchdoc set BH='" + tag + "', MC='单据" + tag +
                                      "'"};
  for (int line = 1; line <= kBatchLines; ++line) {
    statements.push_back("insert into benchline set DJID='_docid_', PJID='" + std::to_string(line) +
                         "', SL='2', DJ='12.5', BZ='明细" + std::to_string(line) + "'");
  }
  statements.push_back("update benchdoc set JE='200' where ID='_docid_'");
  return statements;
}

// One insert, as `upd` sends it (the placeholder only for the direct side's transaction).
std::vector<std::string> UpdStatements(int client, long long round) {
  const std::string tag = std::to_string(client) + "-" + std::to_string(round);
  return {"_docid_ insert into benchdoc set BH='" + tag + "', MC='单据" + tag + "'"};
}

std::string UpdRequest(int client, long long round, const std::string& key = {}) {
  return "sign=upd&sql=" + UpdStatements(client, round).front().substr(std::string("_docid_ ").size()) +
         (key.empty() ? "" : "&savekey=" + key) + "&0xfe=1";
}

constexpr int kDeskLines = 4;  // with the head insert and the closing update: 6 statements

// A save as the desk sends a new record: number columns it has no figure for get '', dates ''.
std::vector<std::string> DeskStatements(int client, long long round) {
  const std::string tag = std::to_string(client) + "-" + std::to_string(round);
  std::vector<std::string> statements{"_docid_ insert into benchdesk set BH='" + tag + "', KHXM='客户" + tag +
                                      "', JCF='', WXF='', CLF='0', YHHJ='', D1='', RQ='2026-12-16 09:30:00'"};
  for (int line = 1; line <= kDeskLines; ++line) {
    statements.push_back("insert into benchdeskline set DJID='_docid_', PJID='" + std::to_string(line) +
                         "', SL='1', DJ='80', JE='', TC='', RQ='', BZ='配件" + std::to_string(line) + "'");
  }
  statements.push_back("update benchdesk set YHHJ='320', HJJE='', D1='' where ID='_docid_'");
  return statements;
}

std::string BatchRequest(const std::vector<std::string>& statements, const std::string& key = {}) {
  std::string request = "sign=begin";
  for (std::size_t i = 0; i < statements.size(); ++i) {
    request += "&sql" + std::to_string(i + 1) + "=" + statements[i];
  }
  if (!key.empty()) request += "&savekey=" + key;
  return request + "&0xfe=1";
}

// A save key no save of the run has had: the process, and a count over all clients and rounds.
std::string NewSaveKey() {
  static std::atomic<long long> count{0};
  return "bench-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// The placeholder's id in place, as a direct transaction writes its statements.
void PutId(std::string& statement, const std::string& id) {
  for (auto at = statement.find("_docid_"); at != std::string::npos; at = statement.find("_docid_")) {
    statement.replace(at, 7, id);
  }
}

bool Run(MYSQL* mysql, const std::string& sql) {
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) return false;
  if (MYSQL_RES* result = mysql_store_result(mysql)) mysql_free_result(result);
  return mysql_errno(mysql) == 0;
}

// A value between single quotes, escaped for the connection.
std::string Quoted(MYSQL* mysql, std::string_view value) {
  std::string escaped(value.size() * 2 + 1, '\0');
  escaped.resize(mysql_real_escape_string(mysql, escaped.data(), value.data(), value.size()));
  return "'" + escaped + "'";
}

MYSQL* OpenDirect(const vz::MysqlSettings& settings) {
  MYSQL* mysql = mysql_init(nullptr);
  mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  if (!mysql_real_connect(mysql, settings.host.c_str(), settings.user.c_str(), settings.password.c_str(),
                          settings.database.c_str(), settings.port, nullptr, 0) ||
      !Run(mysql, "SET SESSION sql_mode=''")) {
    mysql_close(mysql);
    return nullptr;
  }
  return mysql;
}

bool PrepareTables(vz::MysqlConnection& root) {
  std::string create = "create table benchrows (ID int auto_increment primary key";
  for (int c = 1; c < kColumns; ++c) create += ", C" + std::to_string(c) + " varchar(50) default ''";
  if (!root.Execute(create + ")")) return false;
  for (int r = 1; r <= kRows; ++r) {
    std::string insert = "insert into benchrows set C1='行" + std::to_string(r) + "'";
    for (int c = 2; c < kColumns; ++c) {
      insert += ", C" + std::to_string(c) + "='value " + std::to_string(r * 100 + c) +
                (c % 4 == 0 ? " 维修'" : "'");
    }
    if (!root.Execute(insert)) return false;
  }
  return root.Execute(
             "create table benchdoc (ID int auto_increment primary key, BH varchar(25) default '', "
             "MC varchar(50) default '', JE varchar(25) default '')") &&
         root.Execute(
             "create table benchline (ID int auto_increment primary key, DJID varchar(25) default '', "
             "PJID varchar(25) default '', SL varchar(25) default '', DJ varchar(25) default '', "
             "BZ varchar(50) default '')") &&
         root.Execute(
             "create table benchdesk (ID int auto_increment primary key, BH varchar(25) default '', "
             "KHXM varchar(100) default '', JCF double default 0, WXF double default 0, CLF double default "
             "0, "
             "YHHJ double default 0, HJJE double default 0, D1 datetime, RQ datetime) default charset gbk") &&
         root.Execute(
             "create table benchdeskline (ID int auto_increment primary key, DJID int default 0, "
             "PJID int default 0, SL double default 0, DJ double default 0, JE double default 0, "
             "TC double default 0, RQ date, BZ varchar(50) default '') default charset gbk");
}

// Microseconds of processor time per request.
double PerRequest(double seconds, const Result& result) {
  return result.requests > 0 ? 1e6 * seconds / static_cast<double>(result.requests) : 0;
}

void ReportProcessor(const char* what, const std::string& side, const Result& result, bool with_host) {
  const Processor& p = result.used;
  std::printf("%-7s %-14s processor us/request: clients %6.1f  host %6.1f  server %6.1f  total %6.1f\n", what,
              side.c_str(), PerRequest(p.clients, result), with_host ? PerRequest(p.host, result) : 0.0,
              PerRequest(p.server, result), PerRequest(p.clients + p.host + p.server, result));
}

void Report(const char* what, const std::vector<std::string>& names, const std::vector<Result>& hosts,
            const Result& direct) {
  for (std::size_t h = 0; h < hosts.size(); ++h) {
    const std::string side = "host " + names[h];
    std::printf("%-7s %-14s %8.0f req/s  p50 %6u us  p99 %6u us  failures %lld  host/direct %.0f%%\n", what,
                side.c_str(), hosts[h].PerSecond(), hosts[h].Percentile(0.5), hosts[h].Percentile(0.99),
                hosts[h].failures,
                direct.PerSecond() > 0 ? 100.0 * hosts[h].PerSecond() / direct.PerSecond() : 0.0);
  }
  std::printf("%-7s %-14s %8.0f req/s  p50 %6u us  p99 %6u us  failures %lld\n", what, "direct",
              direct.PerSecond(), direct.Percentile(0.5), direct.Percentile(0.99), direct.failures);
  for (std::size_t h = 0; h < hosts.size(); ++h) ReportProcessor(what, "host " + names[h], hosts[h], true);
  ReportProcessor(what, "direct", direct, false);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--clients") options.clients = std::atoi(argv[i + 1]);
    if (arg == "--seconds") options.seconds = std::atoi(argv[i + 1]);
    if (arg == "--rounds") options.rounds = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--client") options.library_client = std::string(argv[i + 1]) == "library";
    if (arg == "--server-pid") options.server_pid = static_cast<pid_t>(std::atoi(argv[i + 1]));
    if (arg == "--phases") options.phases = argv[i + 1];
    if (arg == "--host") {
      const std::string value = argv[i + 1];
      const auto equals = value.find('=');
      if (equals == std::string::npos) {
        std::fprintf(stderr, "--host wants NAME=PATH\n");
        return 2;
      }
      options.hosts.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    }
  }
  if (options.hosts.empty()) options.hosts.emplace_back("", VZ_HOST_BINARY);
  vz::TestDatabaseServer server;
  vz::MysqlConnection root;
  if (!server.ConnectRoot(root)) {
    std::fprintf(stderr, "%s\n", server.problem().c_str());
    return 1;
  }
  const std::string database = vz::TestDatabaseServer::UniqueName("bench");
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / database;
  std::filesystem::create_directories(folder);
  const std::string accounts = (folder / std::string(vz::kCompanyAccountFileName)).string();
  vz::CompanyDataOptions data;
  data.program_folder = folder;
  vz::DatabaseCreator creator(server.RootSettings(), vz::CompanySchema(), vz::CompanyDataHooks(data));
  creator.MakeOwnAccount(accounts);
  int status = 1;
  if (!creator.Create(database) || !root.Execute("use " + database) || !PrepareTables(root)) {
    std::fprintf(stderr, "database not prepared: %s %s\n", creator.LastError().c_str(), root.error().c_str());
  } else {
    // Every host in a program folder of its own, all holding the same account file.
    std::vector<std::unique_ptr<Host>> hosts;
    std::vector<std::string> names;
    bool started = true;
    for (std::size_t h = 0; h < options.hosts.size(); ++h) {
      const std::filesystem::path home = folder / ("host" + std::to_string(h));
      std::filesystem::create_directories(home);
      std::filesystem::copy_file(accounts, home / std::string(vz::kCompanyAccountFileName));
      hosts.push_back(std::make_unique<Host>(options.hosts[h].second, home));
      names.push_back(options.hosts[h].first);
      if (hosts.back()->port() == 0) {
        std::fprintf(stderr, "host %s did not start\n", options.hosts[h].second.c_str());
        started = false;
      }
    }
    const auto account = vz::CompanyAccountFile(accounts).Find(database);
    vz::MysqlSettings direct = server.RootSettings(database);
    direct.user = account->user;
    direct.password = account->password;
    const std::string login =
        "sign=login&companyid=&type=pc&db=" + database +
        "&sql=select * from ygsj  where  BH = '000' and  MM = '946' and  CZY = '真' and "
        "XS <>'真'&updatedate=2020-05-18&0xfe=1";
    const std::string select_request = "sign=select&sql=" + SelectQuery() + "&0xfe=1";
    const std::string expected_start = R"({"code":"200","message":"","data":[{"ID":"1","C1":"行1")";

    // A client of the host: its WebSocket connection, logged in.
    const Host* host = nullptr;  // the host of the phase that runs
    auto host_client = [&](std::function<bool(HostSocket&, long long&)> request) {
      std::shared_ptr<HostSocket> socket;
      if (options.library_client) {
        socket = std::make_shared<LibraryHostSocket>();
      } else {
        socket = std::make_shared<BlockingHostSocket>();
      }
      auto round = std::make_shared<long long>(0);
      const int port = host->port();
      return Client{[=, &login] {
                      std::string reply;
                      return socket->Connect(port) && socket->Request(login, reply) &&
                             reply.starts_with(R"({"code":"200")");
                    },
                    [=] { return request(*socket, *round); }};
    };
    // A direct client: its own C API connection as the company account.
    auto direct_client = [&](std::function<bool(MYSQL*, long long&)> request) {
      // Closed when the phase's last copy of the client goes: a phase leaves no connection behind for the
      // next to count against the account's cap.
      auto mysql = std::shared_ptr<MYSQL*>(new MYSQL*(nullptr), [](MYSQL** held) {
        if (*held != nullptr) mysql_close(*held);
        delete held;
      });
      auto round = std::make_shared<long long>(0);
      return Client{[=, &direct] { return (*mysql = OpenDirect(direct)) != nullptr; },
                    [=] { return request(*mysql, *round); }};
    };
    std::atomic<int> next_client{0};

    const std::function<Client()> select_host_client = [&] {
      return host_client([&](HostSocket& socket, long long&) {
        std::string reply;
        return socket.Request(select_request, reply) && reply.starts_with(expected_start);
      });
    };
    const std::string query = SelectQuery();
    const auto direct_select = [&query](MYSQL* mysql) {
      if (mysql_real_query(mysql, query.data(), query.size()) != 0) return false;
      MYSQL_RES* result = mysql_store_result(mysql);
      if (result == nullptr) return false;
      long long bytes = 0;
      while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (int c = 0; c < kColumns; ++c) bytes += static_cast<long long>(lengths[c]) + (row[c] ? 0 : 1);
      }
      const bool whole = mysql_num_rows(result) == kRows && bytes > 0;
      mysql_free_result(result);
      return whole;
    };
    const std::function<Client()> select_direct_client = [&] {
      return direct_client([&](MYSQL* mysql, long long&) { return direct_select(mysql); });
    };
    const std::function<Client()> batch_host_client = [&] {
      const int me = next_client++;
      return host_client([me](HostSocket& socket, long long& round) {
        std::string reply;
        return socket.Request(BatchRequest(BatchStatements(me, round++)), reply) &&
               reply.starts_with(R"({"code":"200","message":"","data":[{"_docid_":")");
      });
    };
    const std::function<Client()> keyed_host_client = [&] {
      const int me = next_client++;
      return host_client([me](HostSocket& socket, long long& round) {
        std::string reply;
        return socket.Request(BatchRequest(BatchStatements(me, round++), NewSaveKey()), reply) &&
               reply.starts_with(R"({"code":"200","message":"","data":[{"_docid_":")");
      });
    };
    const auto upd_host_client = [&](bool keyed) {
      const int me = next_client++;
      return host_client([me, keyed](HostSocket& socket, long long& round) {
        std::string reply;
        return socket.Request(UpdRequest(me, round++, keyed ? NewSaveKey() : std::string()), reply) &&
               reply.starts_with(R"({"code":"200","message":"","data":[{"id":")");
      });
    };
    const std::function<Client()> desk_host_client = [&] {
      const int me = next_client++;
      return host_client([me](HostSocket& socket, long long& round) {
        std::string reply;
        return socket.Request(BatchRequest(DeskStatements(me, round++)), reply) &&
               reply.starts_with(R"({"code":"200","message":"","data":[{"_docid_":")");
      });
    };
    // One save of the statements in one transaction, its head's id put into the lines; with a key, the
    // key claimed first and a reply stored with it before the commit, as the host keeps them.
    const auto save_directly = [](MYSQL* mysql, std::vector<std::string> statements, const std::string& key) {
      if (!Run(mysql, "begin") ||
          (!key.empty() && !Run(mysql, "call vz_claim_save_key(" + Quoted(mysql, key) + ", '" +
                                           std::string(64, 'a') + "')")) ||
          !Run(mysql, statements.front().substr(std::string("_docid_").size()))) {
        Run(mysql, "rollback");
        return false;
      }
      const std::string id = std::to_string(mysql_insert_id(mysql));
      for (std::size_t i = 1; i < statements.size(); ++i) {
        PutId(statements[i], id);
        if (!Run(mysql, statements[i])) {
          Run(mysql, "rollback");
          return false;
        }
      }
      if (!key.empty() &&
          !Run(mysql, "call vz_store_save_reply(" + Quoted(mysql, key) + ", '{\"code\":\"200\"}')")) {
        Run(mysql, "rollback");
        return false;
      }
      return Run(mysql, "commit");
    };
    const auto direct_save = [&](std::function<std::vector<std::string>(int, long long)> statements_of,
                                 bool keyed = false) {
      const int me = next_client++;
      return direct_client([me, statements_of, save_directly, keyed](MYSQL* mysql, long long& round) {
        return save_directly(mysql, statements_of(me, round++), keyed ? NewSaveKey() : std::string());
      });
    };
    // A desk that reads between its saves: a select, a save, a select, ...
    const std::function<Client()> mixed_host_client = [&] {
      const int me = next_client++;
      return host_client([me, &select_request, &expected_start](HostSocket& socket, long long& round) {
        std::string reply;
        const long long n = round++;
        if (n % 2 == 0) return socket.Request(select_request, reply) && reply.starts_with(expected_start);
        return socket.Request(BatchRequest(DeskStatements(me, n)), reply) &&
               reply.starts_with(R"({"code":"200","message":"","data":[{"_docid_":")");
      });
    };
    const std::function<Client()> mixed_direct_client = [&] {
      const int me = next_client++;
      return direct_client([me, direct_select, save_directly](MYSQL* mysql, long long& round) {
        const long long n = round++;
        return n % 2 == 0 ? direct_select(mysql) : save_directly(mysql, DeskStatements(me, n), {});
      });
    };
    // A login on a link of its own, closed after its reply, as a desk starting.
    const std::function<Client()> login_host_client = [&] {
      const int port = host->port();
      const bool library = options.library_client;
      return Client{[] { return true; },
                    [port, library, &login] {
                      std::unique_ptr<HostSocket> socket;
                      if (library) {
                        socket = std::make_unique<LibraryHostSocket>();
                      } else {
                        socket = std::make_unique<BlockingHostSocket>();
                      }
                      std::string reply;
                      if (socket->Connect(port) && socket->Request(login, reply) &&
                          reply.starts_with(R"({"code":"200")"))
                        return true;
                      // The first refusal is shown: a login that fails is not timed.
                      static std::atomic<bool> shown{false};
                      if (!shown.exchange(true)) std::fprintf(stderr, "login refused: %s\n", reply.c_str());
                      return false;
                    }};
    };
    const std::string staff_query =
        "select * from ygsj where BH = '000' and MM = '946' and CZY = '真' and XS <>'真'";
    const std::function<Client()> login_direct_client = [&] {
      return Client{[] { return true; },
                    [&direct, &staff_query] {
                      MYSQL* mysql = OpenDirect(direct);
                      if (mysql == nullptr) return false;
                      const bool found = Run(mysql, staff_query);
                      mysql_close(mysql);
                      return found;
                    }};
    };
    const std::function<Client()> batch_direct_client = [&] { return direct_save(BatchStatements); };
    const std::function<Client()> keyed_direct_client = [&] { return direct_save(BatchStatements, true); };
    const std::function<Client()> upd_host = [&] { return upd_host_client(false); };
    const std::function<Client()> keyedupd_host = [&] { return upd_host_client(true); };
    const std::function<Client()> upd_direct = [&] { return direct_save(UpdStatements); };
    const std::function<Client()> keyedupd_direct = [&] { return direct_save(UpdStatements, true); };
    const std::function<Client()> desk_direct_client = [&] { return direct_save(DeskStatements); };

    // Host and direct phases take turns, and the hosts change places from round to round, so that
    // a change in the machine's load between them weighs on every side alike.
    const std::size_t count = hosts.size();
    std::vector<Result> select_host(count), batch_host(count), keyed_host(count), upd_host_results(count),
        keyedupd_host_results(count), desk_host(count), mixed_host(count), login_host(count);
    Result select_direct, batch_direct, keyed_direct, upd_direct_result, keyedupd_direct_result, desk_direct,
        mixed_direct, login_direct;
    const auto server_counters = [&root] {
      const auto read = root.Query(
          "select VARIABLE_NAME, VARIABLE_VALUE from information_schema.GLOBAL_STATUS where VARIABLE_NAME in "
          "('CONNECTIONS', 'QUESTIONS') order by VARIABLE_NAME");
      if (!read || read->rows.size() != 2) return std::pair<long long, long long>{0, 0};
      return std::pair<long long, long long>{std::stoll(read->rows[0][1].value_or("0")),
                                             std::stoll(read->rows[1][1].value_or("0"))};
    };
    // The desk saves' ids used and saves made, per host.
    std::vector<long long> desk_ids(count, 0), desk_saves(count, 0);
    const auto desk_rows = [&root] {
      const auto read = root.Query("select ifnull(max(ID), 0), count(*) from benchdesk");
      return read ? std::pair<long long, long long>{std::stoll(read->rows[0][0].value_or("0")),
                                                    std::stoll(read->rows[0][1].value_or("0"))}
                  : std::pair<long long, long long>{0, 0};
    };
    auto run_round = [&](int round, const std::function<Client()>& host_side,
                         const std::function<Client()>& direct_side, std::vector<Result>& host_results,
                         Result& direct_result) {
      // The phase with the processor time its processes used meanwhile.
      auto measured = [&](const std::function<Client()>& side, pid_t host_pid) {
        const Processor before{ProcessorSeconds(getpid()), ProcessorSeconds(host_pid),
                               ProcessorSeconds(options.server_pid)};
        const auto counters_before = server_counters();
        Result result = RunPhase(options.clients, options.seconds, side);
        result.used = {ProcessorSeconds(getpid()) - before.clients, ProcessorSeconds(host_pid) - before.host,
                       ProcessorSeconds(options.server_pid) - before.server};
        const auto counters_after = server_counters();
        result.connections = counters_after.first - counters_before.first;
        result.statements = counters_after.second - counters_before.second;
        return result;
      };
      for (std::size_t turn = 0; turn < count; ++turn) {
        const std::size_t h = (turn + static_cast<std::size_t>(round)) % count;
        host = hosts[h].get();
        const auto rows_before = desk_rows();
        host_results[h].Add(measured(host_side, host->pid()));
        if (&host_results == &desk_host) {
          const auto rows_after = desk_rows();
          desk_ids[h] += rows_after.first - rows_before.first;
          desk_saves[h] += rows_after.second - rows_before.second;
        }
      }
      direct_result.Add(measured(direct_side, 0));
    };
    if (started) {
      for (int round = 0; options.Runs("select") && round < options.rounds; ++round) {
        run_round(round, select_host_client, select_direct_client, select_host, select_direct);
      }
      for (int round = 0; options.Runs("batch") && round < options.rounds; ++round) {
        run_round(round, batch_host_client, batch_direct_client, batch_host, batch_direct);
      }
      for (int round = 0; options.Runs("keyed") && round < options.rounds; ++round) {
        run_round(round, keyed_host_client, keyed_direct_client, keyed_host, keyed_direct);
      }
      for (int round = 0; options.Runs("upd") && round < options.rounds; ++round) {
        run_round(round, upd_host, upd_direct, upd_host_results, upd_direct_result);
      }
      for (int round = 0; options.Runs("keyedupd") && round < options.rounds; ++round) {
        run_round(round, keyedupd_host, keyedupd_direct, keyedupd_host_results, keyedupd_direct_result);
      }
      for (int round = 0; options.Runs("desk") && round < options.rounds; ++round) {
        run_round(round, desk_host_client, desk_direct_client, desk_host, desk_direct);
      }
      for (int round = 0; options.Runs("mixed") && round < options.rounds; ++round) {
        run_round(round, mixed_host_client, mixed_direct_client, mixed_host, mixed_direct);
      }
      for (int round = 0; options.Runs("login") && round < options.rounds; ++round) {
        run_round(round, login_host_client, login_direct_client, login_host, login_direct);
      }
    }

    std::printf(
        "%d clients (%s), %d x %d s per phase; select of %d rows x %d columns; batch of %d statements\n",
        options.clients, options.library_client ? "library WebSocketClient" : "blocking sockets",
        options.rounds, options.seconds, kRows, kColumns, kBatchLines + 2);
    std::printf("desk save: %d statements ('' into number and date columns)\n", kDeskLines + 2);
    if (options.Runs("select")) Report("select", names, select_host, select_direct);
    if (options.Runs("batch")) Report("batch", names, batch_host, batch_direct);
    if (options.Runs("keyed")) Report("keyed", names, keyed_host, keyed_direct);
    if (options.Runs("upd")) Report("upd", names, upd_host_results, upd_direct_result);
    if (options.Runs("keyedupd")) Report("keyedupd", names, keyedupd_host_results, keyedupd_direct_result);
    if (options.Runs("desk")) {
      Report("desk", names, desk_host, desk_direct);
      for (std::size_t h = 0; h < count; ++h) {
        std::printf(
            "desk    %-14s ids used per save %.2f (%lld saves)\n", ("host " + names[h]).c_str(),
            desk_saves[h] > 0 ? static_cast<double>(desk_ids[h]) / static_cast<double>(desk_saves[h]) : 0.0,
            desk_saves[h]);
      }
    }
    if (options.Runs("mixed")) Report("mixed", names, mixed_host, mixed_direct);
    if (options.Runs("login")) {
      Report("login", names, login_host, login_direct);
      const auto per_login = [](const Result& result, long long count) {
        return result.requests > 0 ? static_cast<double>(count) / static_cast<double>(result.requests) : 0.0;
      };
      for (std::size_t h = 0; h < count; ++h)
        std::printf("login   %-14s server connections per login %.2f, statements per login %.2f\n",
                    ("host " + names[h]).c_str(), per_login(login_host[h], login_host[h].connections),
                    per_login(login_host[h], login_host[h].statements));
      std::printf("login   %-14s server connections per login %.2f, statements per login %.2f\n", "direct",
                  per_login(login_direct, login_direct.connections),
                  per_login(login_direct, login_direct.statements));
    }
    long long failures = select_direct.failures + batch_direct.failures + keyed_direct.failures +
                         upd_direct_result.failures + keyedupd_direct_result.failures + desk_direct.failures +
                         mixed_direct.failures + login_direct.failures;
    for (std::size_t h = 0; h < count; ++h)
      failures += select_host[h].failures + batch_host[h].failures + keyed_host[h].failures +
                  upd_host_results[h].failures + keyedupd_host_results[h].failures + desk_host[h].failures +
                  mixed_host[h].failures + login_host[h].failures;
    status = started && failures == 0 ? 0 : 1;
  }
  (void)root.Execute("drop database if exists " + database);
  (void)root.Execute("drop user if exists '" + vz::CompanyAccountName(database) + "'@'127.0.0.1'");
  std::filesystem::remove_all(folder);
  return status;
}
