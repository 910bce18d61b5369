// The wage run's two grouped sums at a realistic size: a company of 100,000 work orders with their
// technicians' commission rows and reward or penalty entries (bench/company_seed), then the rewards
// and the commissions of one month's period asked the way the wage calculation asks them (the same
// statements through a running vidazuro-host) beside the same statements run straight on MariaDB
// through the C API. Rounds alternate the two paths; the report gives the median and the 90th
// percentile per path.
//
//   build/bench/wage_sums_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/company_seed.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"
#include "client/staff/wage_calculation_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> ms, double share) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))];
}

template <class Work>
double Measure(Work work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t DirectRows(vz::MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  return result ? result->rows.size() : 0;
}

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

  vz::testing_support::DeskHost host("wagebench");
  if (!host.problem().empty()) {
    std::fprintf(stderr, "wage_sums_bench: %s\n", host.problem().c_str());
    return 1;
  }
  vz::MysqlConnection db;
  if (!host.Connect(db)) return 1;
  vz::bench::SeedResult seeded;
  if (const std::string error = vz::bench::SeedCompany(db, plan, seeded); !error.empty()) {
    std::fprintf(stderr, "seed: %s\n", error.c_str());
    return 1;
  }
  (void)db.Execute("analyze table wxsj, wxyg, ygjlcf");
  // May of the last year with the settlement day 25, counted by completion date.
  const std::string year = std::to_string(plan.last_year);
  const vz::WagePeriod period = vz::ComputeWagePeriod("25", year, "05", "");
  const std::string sums[] = {vz::WageRewardsSql(period), vz::WageCommissionsSql(period)};
  std::printf(
      "seeded in %.1f s: %lld work orders, %lld technician rows, %lld reward or penalty entries; period %s\n",
      seeded.seconds, seeded.rows["wxsj"], seeded.rows["wxyg"], seeded.rows["ygjlcf"],
      period.caption.c_str());

  vz::testing_support::DeskFolder folder("wagebench");
  folder.NameHost(host.port());
  auto session = vz::testing_support::MakeSession(folder, host);
  vz::SetSession(session.get());
  vz::LoginController login(*session);
  if (!login.Connect() || !login.LogIn("000", "946").logged_in) {
    std::fprintf(stderr, "login: %s\n", session->data_client().GetLastError().c_str());
    return 1;
  }

  std::vector<double> through_host;
  std::vector<double> direct;
  int host_rows = 0;
  std::size_t direct_rows = 0;
  for (int round = 0; round < rounds + 2; ++round) {
    // Two warm-up rounds, not counted; the order of the paths turns round by round.
    const bool counted = round >= 2;
    auto run_host = [&] {
      const double ms = Measure([&] {
        host_rows = 0;
        for (const std::string& sql : sums) host_rows += session->data_service().SelectRows(sql).GetCount();
      });
      if (counted) through_host.push_back(ms);
    };
    auto run_direct = [&] {
      const double ms = Measure([&] {
        direct_rows = 0;
        for (const std::string& sql : sums) direct_rows += DirectRows(db, sql);
      });
      if (counted) direct.push_back(ms);
    };
    if (round % 2 == 0) {
      run_host();
      run_direct();
    } else {
      run_direct();
      run_host();
    }
  }
  std::printf("result rows through the host %d, straight %zu\n", host_rows, direct_rows);
  std::printf("\n| path | median ms | p90 ms |\n|---|---:|---:|\n");
  std::printf("| desk → host | %.2f | %.2f |\n", Percentile(through_host, 0.5),
              Percentile(through_host, 0.9));
  std::printf("| MariaDB C API | %.2f | %.2f |\n", Percentile(direct, 0.5), Percentile(direct, 0.9));
  session->data_client().Disconnect();
  vz::SetSession(nullptr);
  return 0;
}
