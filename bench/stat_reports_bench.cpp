// The goods-flow reports at a realistic size: a company of 100,000 work orders (bench/company_seed), then
// the goods-flow summary ("货品物料往来汇总表", every line grouped by part) and its detail ("货品物料往来明细表",
// every line with its document and partner, in line order) over the last seeded year, each as the report
// window asks it (StatReport's SQL, its page of 100 rows and the row count through DataService::QueryPage
// and a running vidazuro-host), beside the same two statements run straight on MariaDB through the C API.
// Rounds alternate the two paths; the report gives the median and the 90th percentile per path.
//
//   build/bench/stat_reports_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/company_seed.h"
#include "client/data/count_query.h"
#include "client/reports/stat_report.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> ms, double share) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))];
}

double Measure(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string FirstValue(vz::MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  if (!result || result->rows.empty() || result->rows[0].empty()) return "";
  return result->rows[0][0].value_or("");
}

struct Workload {
  const char* name;
  std::string sql;
  std::vector<double> host_ms{};
  std::vector<double> direct_ms{};
  std::string host_found{};
  std::string direct_found{};
};

}  // namespace

int main(int argc, char** argv) {
  vz::bench::SeedPlan plan;
  int rounds = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--orders") == 0) plan.work_orders = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::testing_support::DeskHost host("statreportsbench");
  if (!host.problem().empty()) {
    std::fprintf(stderr, "stat_reports_bench: %s\n", host.problem().c_str());
    return 1;
  }
  vz::MysqlConnection db;
  if (!host.Connect(db)) return 1;
  vz::bench::SeedResult seeded;
  if (const std::string error = vz::bench::SeedCompany(db, plan, seeded); !error.empty()) {
    std::fprintf(stderr, "seed: %s\n", error.c_str());
    return 1;
  }
  (void)db.Execute("analyze table wxmx, wxsj, pjsj, khsj");
  const std::string last_day = FirstValue(db, "select date_format(max(RQ), '%Y-%m-%d') from wxmx");
  const std::string first_day =
      FirstValue(db, "select date_format(max(RQ) - interval 1 year + interval 1 day, '%Y-%m-%d') from wxmx");
  std::printf("seeded in %.1f s; %s lines, %s of them from %s to %s\n", seeded.seconds,
              FirstValue(db, "select count(*) from wxmx").c_str(),
              FirstValue(db, "select count(*) from wxmx where RQ >= '" + first_day + "'").c_str(),
              first_day.c_str(), last_day.c_str());

  vz::testing_support::DeskFolder folder("statreportsbench");
  folder.NameHost(host.port());
  auto session = vz::testing_support::MakeSession(folder, host);
  vz::SetSession(session.get());
  vz::LoginController login(*session);
  if (!login.Connect() || !login.LogIn("000", "946").logged_in) {
    std::fprintf(stderr, "login: %s\n", session->data_client().GetLastError().c_str());
    return 1;
  }

  // The panels as the windows open them, with the last seeded year in place of the last 30 days.
  const std::vector<vz::StatSearchField> fields = {{"RQ", first_day, ""}, {"RQ1", last_day, ""},
                                                   {"KFID", "", ""},      {"PJID", "", ""},
                                                   {"PJFL", "", ""},      {"DWID", "", ""}};
  std::vector<Workload> workloads;
  std::vector<vz::StatReport> reports;
  for (const auto& [key, name] : {std::pair{"hpwlhz", "货品物料往来汇总表, a year, page 1"},
                                  std::pair{"hpwlmx", "货品物料往来明细表, a year, page 1"}}) {
    vz::StatReport report(session->data_service());
    report.Init(key, {});
    report.Search(fields, 100);
    reports.push_back(report);
    workloads.push_back({name, report.page_state().GetSql()});
  }
  for (int round = 0; round < rounds + 2; ++round) {
    // Two warm-up rounds, not counted; the order of the paths turns round by round.
    const bool counted = round >= 2;
    for (std::size_t w = 0; w < workloads.size(); ++w) {
      Workload& work = workloads[w];
      auto run_host = [&] {
        const double ms = Measure([&] {
          const vz::StatReportPage page = reports[w].LoadPage(1);
          work.host_found = std::to_string(page.rows.size()) + " rows, " + page.error;
        });
        if (counted) work.host_ms.push_back(ms);
      };
      auto run_direct = [&] {
        const double ms = Measure([&] {
          const auto rows = db.Query(work.sql + " limit 0,100");
          const std::string total = FirstValue(db, vz::CountQueryFor(work.sql));
          work.direct_found = std::to_string(rows ? rows->rows.size() : 0) + " / " + total;
        });
        if (counted) work.direct_ms.push_back(ms);
      };
      if (round % 2 == 0) {
        run_host();
        run_direct();
      } else {
        run_direct();
        run_host();
      }
    }
  }
  for (const Workload& work : workloads)
    std::printf("%s: host found %s; straight %s\n", work.name, work.host_found.c_str(), work.direct_found.c_str());
  std::printf("\n| workload | path | median ms | p90 ms |\n|---|---|---:|---:|\n");
  for (const Workload& work : workloads) {
    std::printf("| %s | desk → host | %.1f | %.1f |\n", work.name, Percentile(work.host_ms, 0.5),
                Percentile(work.host_ms, 0.9));
    std::printf("| %s | MariaDB C API | %.1f | %.1f |\n", work.name, Percentile(work.direct_ms, 0.5),
                Percentile(work.direct_ms, 0.9));
  }
  session->data_client().Disconnect();
  vz::SetSession(nullptr);
  return 0;
}
