// The call log at a realistic size: a company of 100,000 work orders and as many calls, seven in ten
// from a customer's number (bench/company_seed), then the log's list asked the way the window asks it
// (a page of 100 rows, each call joined with the customers whose fixed or mobile number it is, and its
// count, through DataService::QueryPage and a running vidazuro-host) beside the same two statements
// run straight on MariaDB through the C API. Rounds alternate the two paths; the report gives the
// median and the 90th percentile per path.
//
//   build/bench/call_log_bench [--orders N] [--rounds R]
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

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/data/data_service.h"
#include "client/messaging/call_log_controller.h"
#include "common/text.h"

namespace {

using vz::bench::Percentile;

struct Workload {
  const char* what;
  vz::DateTime from;
  vz::DateTime to;
  const char* number;
};

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  const int rounds = options.rounds;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("calllogbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  vz::DeskSession* session = &company.session();
  (void)db.Execute("analyze table ldrz, khsj");
  std::printf("seeded in %.1f s; %lld calls, %lld partners\n", company.seeded().seconds,
              company.seeded().rows.count("ldrz") ? company.seeded().rows.at("ldrz") : 0LL,
              company.seeded().rows.count("khsj") ? company.seeded().rows.at("khsj") : 0LL);

  const Workload workloads[] = {
      {"the last 30 days, page 1 (the opening list)", {2024, 12, 1}, {2024, 12, 31}, ""},
      {"one day, page 1", {2024, 12, 14}, {2024, 12, 14}, ""},
      {"\"1386\" over the last 30 days, page 1", {2024, 12, 1}, {2024, 12, 31}, "1386"},
  };
  std::printf(
      "\n| workload | path | median ms | p90 ms | rows on page / in all |\n|---|---|---:|---:|---:|\n");
  for (const Workload& load : workloads) {
    const std::string sql = vz::CallLogSql(load.from, load.to, load.number);
    vz::PageState page;
    page.SetPageSize(100);
    page.SetSql(sql);
    long long host_rows = 0, host_total = 0, direct_rows = 0, direct_total = 0;
    const vz::bench::PathTimings timings = vz::bench::AlternateRounds(
        rounds,
        [&] {
          page.SetPage(1);
          const vz::Pager pager = session->data_service().QueryPage(page);
          host_rows = pager.GetRows().GetCount();
          host_total = pager.GetTotal();
        },
        [&] {
          const auto rows = db.Query(sql + " limit 0,100");
          direct_rows = rows ? static_cast<long long>(rows->rows.size()) : -1;
          direct_total = vz::LeadingInteger(vz::bench::FirstValue(db, vz::CountQueryFor(sql)));
        });
    std::printf("| %s | desk → host | %.1f | %.1f | %lld / %lld |\n", load.what,
                Percentile(timings.through_host, 0.5), Percentile(timings.through_host, 0.9), host_rows, host_total);
    std::printf("| %s | MariaDB C API | %.1f | %.1f | %lld / %lld |\n", load.what, Percentile(timings.direct, 0.5),
                Percentile(timings.direct, 0.9), direct_rows, direct_total);
  }
  return 0;
}
