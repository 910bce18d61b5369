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

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seeded_company.h"
#include "client/staff/wage_calculation_controller.h"

namespace {

std::size_t DirectRows(vz::MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  return result ? result->rows.size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("wagebench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  (void)db.Execute("analyze table wxsj, wxyg, ygjlcf");
  // May of the last year with the settlement day 25, counted by completion date.
  const vz::WagePeriod period = vz::ComputeWagePeriod("25", std::to_string(options.plan.last_year), "05", "");
  const std::string sums[] = {vz::WageRewardsSql(period),
                              vz::WageCommissionsSql(period, int(options.plan.last_year), 5)};
  const auto& rows = company.seeded().rows;
  std::printf(
      "seeded in %.1f s: %lld document heads, %lld technician rows, %lld reward or penalty entries; %s\n",
      company.seeded().seconds, rows.at("wxsj"), rows.at("wxyg"), rows.at("ygjlcf"), period.caption.c_str());

  int host_rows = 0;
  std::size_t direct_rows = 0;
  const vz::bench::PathTimings timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        host_rows = 0;
        for (const std::string& sql : sums)
          host_rows += company.session().data_service().SelectRows(sql).GetCount();
      },
      [&] {
        direct_rows = 0;
        for (const std::string& sql : sums) direct_rows += DirectRows(db, sql);
      });
  std::printf("result rows through the host %d, straight %zu\n", host_rows, direct_rows);
  vz::bench::PrintPathTable(timings);
  return 0;
}
