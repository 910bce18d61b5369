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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/reports/stat_report.h"

namespace {

using vz::bench::FirstValue;

struct Workload {
  const char* name;
  std::string sql;
  vz::bench::PathTimings timings{};
  std::string host_found{};
  std::string direct_found{};
};

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("statreportsbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  (void)db.Execute("analyze table wxmx, wxsj, pjsj, khsj");
  const std::string last_day = FirstValue(db, "select date_format(max(RQ), '%Y-%m-%d') from wxmx");
  const std::string first_day =
      FirstValue(db, "select date_format(max(RQ) - interval 1 year + interval 1 day, '%Y-%m-%d') from wxmx");
  std::printf("seeded in %.1f s; %s lines, %s of them from %s to %s\n", company.seeded().seconds,
              FirstValue(db, "select count(*) from wxmx").c_str(),
              FirstValue(db, "select count(*) from wxmx where RQ >= '" + first_day + "'").c_str(),
              first_day.c_str(), last_day.c_str());

  // The panels as the windows open them, with the last seeded year in place of the last 30 days.
  const std::vector<vz::StatSearchField> fields = {{"RQ", first_day, ""}, {"RQ1", last_day, ""},
                                                   {"KFID", "", ""},      {"PJID", "", ""},
                                                   {"PJFL", "", ""},      {"DWID", "", ""}};
  std::vector<Workload> workloads;
  std::vector<vz::StatReport> reports;
  for (const auto& [key, name] : {std::pair{"hpwlhz", "货品物料往来汇总表, a year, page 1"},
                                  std::pair{"hpwlmx", "货品物料往来明细表, a year, page 1"}}) {
    vz::StatReport report(company.session().data_service());
    report.Init(key, {});
    report.Search(fields, 100);
    reports.push_back(report);
    workloads.push_back({name, report.page_state().GetSql()});
  }
  for (std::size_t w = 0; w < workloads.size(); ++w) {
    Workload& work = workloads[w];
    work.timings = vz::bench::AlternateRounds(
        options.rounds,
        [&] {
          const vz::StatReportPage page = reports[w].LoadPage(1);
          work.host_found = std::to_string(page.rows.size()) + " rows, " + page.error;
        },
        [&] {
          const auto rows = db.Query(work.sql + " limit 0,100");
          const std::string total = FirstValue(db, vz::CountQueryFor(work.sql));
          work.direct_found = std::to_string(rows ? rows->rows.size() : 0) + " / " + total;
        });
  }
  vz::bench::PrintWorkloadTable(workloads);
  return 0;
}
