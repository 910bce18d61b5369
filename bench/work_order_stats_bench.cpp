// The work-order statistics at a realistic size: a company of 100,000 work orders (bench/company_seed),
// then 维修工单统计 over the last seeded year (all stores, without grouping and by brand: one grouped
// query each) and 维修员业务统计 over the same year (per technician, its first page and the count query,
// which for a statement that counts itself is the whole grouped statement again),
// each as the window asks it (its controller through DataService and a running vidazuro-host), beside
// the same statements run straight on MariaDB through the C API. Rounds alternate the two paths; the
// report gives the median and the 90th percentile per path.
//
//   build/bench/work_order_stats_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/data/page_state.h"
#include "client/reports/technician_stats_controller.h"
#include "client/reports/work_order_stats_controller.h"

namespace {

using vz::bench::FirstValue;

constexpr int kPageSize = 100;

vz::DateTime DateOf(const std::string& text) {
  vz::DateTime date;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &date.year, &date.month, &date.day) != 3) return {};
  return date;
}

struct Workload {
  const char* name;
  std::function<std::string()> through_host;  // what the window got
  std::function<std::string()> direct;        // what MariaDB answered
  vz::bench::PathTimings timings{};
  std::string host_found{};
  std::string direct_found{};
};

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("workorderstatsbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  (void)db.Execute("analyze table wxsj, wxyg, ygsj");
  const std::string last_day = FirstValue(db, "select date_format(max(RQ), '%Y-%m-%d') from wxsj where KID='1'");
  const std::string first_day = FirstValue(
      db, "select date_format(max(RQ) - interval 1 year + interval 1 day, '%Y-%m-%d') from wxsj where KID='1'");
  std::printf("seeded in %.1f s; %s work orders, %s of them from %s to %s; %s technician rows\n",
              company.seeded().seconds, FirstValue(db, "select count(*) from wxsj where KID='1'").c_str(),
              FirstValue(db, "select count(*) from wxsj where KID='1' and RQ >= '" + first_day + "'").c_str(),
              first_day.c_str(), last_day.c_str(), FirstValue(db, "select count(*) from wxyg").c_str());

  vz::DataService& data = company.session().data_service();
  vz::WorkOrderStatsFilter orders;
  orders.start = DateOf(first_day);
  orders.end = DateOf(last_day);
  vz::WorkOrderStatsFilter by_brand = orders;
  by_brand.grouping = vz::WorkOrderGrouping::kBrand;
  vz::TechnicianStatsFilter technicians;
  technicians.start = orders.start;
  technicians.end = orders.end;
  const std::string technician_sql = vz::TechnicianStatsSql(technicians);
  vz::PageState pages;
  pages.SetPageSize(kPageSize);
  pages.SetSql(technician_sql);

  const auto grouped = [&](const vz::WorkOrderStatsFilter& filter) {
    return [&data, filter] {
      const vz::WorkOrderStatsResult result = vz::RunWorkOrderStats(data, filter);
      return std::to_string(result.rows.size()) + " rows" + (result.error.empty() ? "" : ", " + result.error);
    };
  };
  const auto straight = [&db](std::string sql) {
    return [&db, sql] {
      const auto rows = db.Query(sql);
      return rows ? std::to_string(rows->rows.size()) + " rows" : "failed: " + db.error();
    };
  };
  std::vector<Workload> workloads = {
      {"维修工单统计, a year, no grouping", grouped(orders), straight(vz::WorkOrderStatsSql(orders))},
      {"维修工单统计, a year, by brand", grouped(by_brand), straight(vz::WorkOrderStatsSql(by_brand))},
      {"维修员业务统计, a year, page 1",
       [&] {
         const vz::TechnicianStatsPage page = vz::LoadTechnicianStatsPage(data, pages, 1);
         return std::to_string(page.rows.size()) + " rows" + (page.error.empty() ? "" : ", " + page.error);
       },
       [&] {
         // The statement already counts, so the count query is the statement itself, run whole.
         const auto rows = db.Query(technician_sql + " limit 0," + std::to_string(kPageSize));
         const auto counted = db.Query(vz::CountQueryFor(technician_sql));
         return std::to_string(rows ? rows->rows.size() : 0) + " rows, count statement " +
                std::to_string(counted ? counted->rows.size() : 0) + " rows";
       }},
  };
  for (Workload& work : workloads) {
    work.timings = vz::bench::AlternateRounds(
        options.rounds, [&] { work.host_found = work.through_host(); }, [&] { work.direct_found = work.direct(); });
  }
  vz::bench::PrintWorkloadTable(workloads);
  return 0;
}
