// The wage query's commission list at a realistic size: a company of 100,000 work orders with their
// technicians' commission rows (bench/company_seed), then the first page of the busiest technician's
// commission orders of one month asked the way the wage query asks it (DataService::QueryPage through a
// running vidazuro-host: the page of 100 rows and its count) beside the same two statements run
// straight on MariaDB through the C API. Rounds alternate the two paths; the report gives the median
// and the 90th percentile per path.
//
//   build/bench/wage_query_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/data/page_state.h"
#include "client/staff/wage_calculation_controller.h"
#include "client/staff/wage_query_controller.h"
#include "common/text.h"

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("wagequerybench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  (void)db.Execute("analyze table wxsj, wxyg");
  // May of the last year with the settlement day 25, counted by completion date.
  const vz::WagePeriod period = vz::ComputeWagePeriod("25", std::to_string(options.plan.last_year), "05", "");
  const auto busiest = db.Query("select wxyg.YGID, count(*) n from wxsj join wxyg on wxsj.id=wxyg.DJID where "
                                "wxsj.WGRQ>='" + period.start + "' and wxsj.WGRQ<='" + period.end +
                                " 23:59' and KID='1' group by wxyg.YGID order by n desc limit 1");
  if (!busiest || busiest->rows.empty()) {
    std::fprintf(stderr, "no technician with orders in %s\n", period.caption.c_str());
    return 1;
  }
  const long long staff = vz::LeadingInteger(busiest->rows[0][0].value_or("0"));
  const std::string sql = vz::CommissionOrdersSql("WGRQ", period, staff, options.plan.last_year, 5);
  const auto& rows = company.seeded().rows;
  std::printf("seeded in %.1f s: %lld document heads, %lld technician rows; %s, technician %lld\n",
              company.seeded().seconds, rows.at("wxsj"), rows.at("wxyg"), period.caption.c_str(), staff);

  long long host_rows = 0, host_total = 0, direct_rows = 0, direct_total = 0;
  const vz::bench::PathTimings timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        vz::PageState state;
        state.SetPageSize(100);
        state.SetSql(sql);
        state.SetPage(1);
        vz::Pager pager = company.session().data_service().QueryPage(state);
        host_rows = pager.GetRows().GetCount();
        host_total = pager.GetTotal();
      },
      [&] {
        const auto page = db.Query(sql + " limit 0,100");
        const auto count = db.Query(vz::CountQueryFor(sql));
        direct_rows = page ? static_cast<long long>(page->rows.size()) : 0;
        direct_total = count && !count->rows.empty() ? vz::LeadingInteger(count->rows[0][0].value_or("0")) : 0;
      });
  std::printf("page rows / in all through the host %lld / %lld, straight %lld / %lld\n", host_rows, host_total,
              direct_rows, direct_total);
  vz::bench::PrintPathTable(timings);
  return 0;
}
