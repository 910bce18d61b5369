// What the benchmarks over the seeded company share: their options, timing a piece of work, the
// percentile of the timings, and the company itself: a running vidazuro-host over a fresh company
// database filled by SeedCompany, a straight MariaDB link to it, and a desk session logged in through
// the host; on request a second desk session through a host started from another build's program over
// the same database. Header only, so each benchmark links just the desk folders its own statements need.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/company_seed.h"
#include "bench/host_program.h"
#include "client/data/count_query.h"
#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"
#include "common/text.h"

namespace vz::bench {

// "--orders N", "--rounds R" and "--before-host PATH" (another build's vidazuro-host, for the benchmarks
// that compare it).
struct BenchOptions {
  SeedPlan plan;
  int rounds = 15;
  std::string before_host;
};

inline BenchOptions ReadBenchOptions(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--orders") == 0) options.plan.work_orders = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) options.rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--before-host") == 0) options.before_host = argv[i + 1];
  }
  return options;
}

// A vidazuro-host started from a given program over a company database, in a program folder of its
// own holding a copy of the company's account file, on a free port; stopped and its folder removed
// with the object.
class ProgramHost {
 public:
  ProgramHost(const std::string& program, const std::string& name, const std::filesystem::path& accounts)
      : folder_(std::filesystem::temp_directory_path() /
                ("vz_host_" + std::to_string(::getpid()) + "_" + name)) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::error_code error;
    std::filesystem::copy_file(accounts, folder_ / accounts.filename(), error);
    if (error) return;
    const StartedHost host = StartHostProgram(program, folder_, "[odbc]\nname=root\n", 30000);
    pid_ = host.pid > 0 ? host.pid : -1;
    stdout_ = host.output;
    port_ = static_cast<std::uint16_t>(host.port);
  }
  ~ProgramHost() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ProgramHost(const ProgramHost&) = delete;
  ProgramHost& operator=(const ProgramHost&) = delete;

  // 0 when the host does not serve.
  std::uint16_t port() const { return port_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::uint16_t port_ = 0;
};

// Milliseconds the work took.
template <class Work>
double Measure(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Percentile(std::vector<double> ms, double share) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))];
}

// The first column of the first row of a query, "" when there is none.
inline std::string FirstValue(MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  if (!result || result->rows.empty() || result->rows[0].empty()) return "";
  return result->rows[0][0].value_or("");
}

// The timings of one piece of work asked two ways: through the host and straight on MariaDB.
struct PathTimings {
  std::vector<double> through_host;
  std::vector<double> direct;
};

// Two warm-up rounds, not counted, then `rounds` rounds of both paths, the order of the paths turning
// round by round.
template <class ThroughHost, class Direct>
PathTimings AlternateRounds(int rounds, ThroughHost through_host, Direct direct) {
  PathTimings timings;
  for (int round = 0; round < rounds + 2; ++round) {
    const double first = round % 2 == 0 ? Measure(through_host) : Measure(direct);
    const double second = round % 2 == 0 ? Measure(direct) : Measure(through_host);
    if (round < 2) continue;
    timings.through_host.push_back(round % 2 == 0 ? first : second);
    timings.direct.push_back(round % 2 == 0 ? second : first);
  }
  return timings;
}

// The median and the 90th percentile of both paths as a Markdown table.
inline void PrintPathTable(const PathTimings& timings) {
  std::printf("\n| path | median ms | p90 ms |\n|---|---:|---:|\n");
  std::printf("| desk → host | %.2f | %.2f |\n", Percentile(timings.through_host, 0.5),
              Percentile(timings.through_host, 0.9));
  std::printf("| MariaDB C API | %.2f | %.2f |\n", Percentile(timings.direct, 0.5),
              Percentile(timings.direct, 0.9));
}

// For each workload (a `name`, its `timings` and what each path found, `host_found` and `direct_found`)
// a line of what was found, then the median and the 90th percentile of both paths as a Markdown table.
template <class Workload>
void PrintWorkloadTable(const std::vector<Workload>& workloads) {
  for (const Workload& work : workloads)
    std::printf("%s: host found %s; straight %s\n", work.name, work.host_found.c_str(),
                work.direct_found.c_str());
  std::printf("\n| workload | path | median ms | p90 ms |\n|---|---|---:|---:|\n");
  for (const Workload& work : workloads) {
    std::printf("| %s | desk → host | %.1f | %.1f |\n", work.name, Percentile(work.timings.through_host, 0.5),
                Percentile(work.timings.through_host, 0.9));
    std::printf("| %s | MariaDB C API | %.1f | %.1f |\n", work.name, Percentile(work.timings.direct, 0.5),
                Percentile(work.timings.direct, 0.9));
  }
}

// The header of the tables PrintPageAndCountRows writes.
inline void PrintPageAndCountHeader() {
  std::printf(
      "\n| workload | path | median ms | p90 ms | rows on page / in all |\n|---|---|---:|---:|---:|\n");
}

// A list query timed the way the list windows ask it: its page of 100 rows, then its row count, through
// the host (DataService::QueryPage) beside the same statements straight on MariaDB; one table row per
// path with what each found.
inline void PrintPageAndCountRows(const char* what, const std::string& sql, int rounds, DeskSession& session,
                                  MysqlConnection& db) {
  PageState page;
  page.SetPageSize(100);
  page.SetSql(sql);
  long long host_rows = 0, host_total = 0, direct_rows = 0, direct_total = 0;
  const PathTimings timings = AlternateRounds(
      rounds,
      [&] {
        page.SetPage(1);
        const Pager pager = session.data_service().QueryPage(page);
        host_rows = pager.GetRows().GetCount();
        host_total = pager.GetTotal();
      },
      [&] {
        const auto rows = db.Query(sql + " limit 0,100");
        direct_rows = rows ? static_cast<long long>(rows->rows.size()) : -1;
        direct_total = LeadingInteger(FirstValue(db, CountQueryFor(sql)));
      });
  std::printf("| %s | desk → host | %.1f | %.1f | %lld / %lld |\n", what,
              Percentile(timings.through_host, 0.5), Percentile(timings.through_host, 0.9), host_rows,
              host_total);
  std::printf("| %s | MariaDB C API | %.1f | %.1f | %lld / %lld |\n", what, Percentile(timings.direct, 0.5),
              Percentile(timings.direct, 0.9), direct_rows, direct_total);
}

class SeededCompany {
 public:
  // `name` names the database, the folders and the messages.
  explicit SeededCompany(std::string name) : name_(std::move(name)), host_(name_), folder_(name_) {}
  ~SeededCompany() {
    if (before_session_) before_session_->data_client().Disconnect();
    if (session_) {
      session_->data_client().Disconnect();
      SetSession(nullptr);
    }
  }

  // Seeds the company and logs the administrator in through the host; false after printing why not.
  bool Start(const SeedPlan& plan) {
    if (!host_.problem().empty()) return Fail(host_.problem());
    if (!host_.Connect(db_)) return Fail("no link to the company database");
    if (const std::string error = SeedCompany(db_, plan, seeded_); !error.empty())
      return Fail("seed: " + error);
    folder_.NameHost(host_.port());
    session_ = testing_support::MakeSession(folder_, host_);
    return LogIn(*session_);
  }

  // After Start: a second host from `program` over the same database and a desk session logged in
  // through it, the program's session again after; false after printing why not.
  bool StartBeforeHost(const std::string& program) {
    before_host_ = std::make_unique<ProgramHost>(program, name_ + "_before", host_.accounts());
    if (before_host_->port() == 0) return Fail(program + " did not start");
    before_folder_.NameHost(before_host_->port());
    before_session_ = std::make_unique<DeskSession>(before_folder_.path(), before_host_->port());
    before_session_->login_database = host_.database();
    const bool logged_in = LogIn(*before_session_);
    SetSession(session_.get());
    return logged_in;
  }

  MysqlConnection& db() { return db_; }
  const SeedResult& seeded() const { return seeded_; }
  DeskSession& session() { return *session_; }
  // The session through the host of StartBeforeHost, else the only one.
  DeskSession& before_session() { return before_session_ ? *before_session_ : *session_; }

 private:
  // Makes the session the program's own and logs the administrator in.
  bool LogIn(DeskSession& session) {
    SetSession(&session);
    LoginController login(session);
    // The host brings the seeded database up to date before it serves it, and refuses logins meanwhile.
    for (int waited = 0;; ++waited) {
      if (login.Connect() && login.LogIn("000", "946").logged_in) return true;
      const std::string error = session.data_client().GetLastError();
      if (waited >= 900 || error.find("正在升级数据库") == std::string::npos) return Fail("login: " + error);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }

  bool Fail(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), why.c_str());
    return false;
  }

  std::string name_;
  testing_support::DeskHost host_;
  testing_support::DeskFolder folder_;
  MysqlConnection db_;
  SeedResult seeded_;
  std::unique_ptr<DeskSession> session_;
  std::unique_ptr<ProgramHost> before_host_;
  testing_support::DeskFolder before_folder_{name_ + "_before"};
  std::unique_ptr<DeskSession> before_session_;
};

}  // namespace vz::bench
