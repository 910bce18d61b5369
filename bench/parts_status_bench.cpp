// The parts status list at a realistic size: a company of 100,000 work orders with their part lines
// (bench/company_seed), then the parts status window's search as it opens (every state, the last 30
// days of the seeded part lines) and over the last seeded year, each its page of 100 lines and the row
// count (DataService::QueryPage through a running vidazuro-host), beside the same statements run
// straight on MariaDB through the C API. Rounds alternate the two paths; the report gives the median
// and the 90th percentile per path.
//
//   build/bench/parts_status_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/data/data_service.h"
#include "client/service/part_status_controller.h"
#include "common/text.h"

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  using vz::bench::Percentile;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("partsstatusbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  vz::DeskSession& session = company.session();
  (void)db.Execute("analyze table wxsj, wxmx, pjsj");
  std::printf("seeded in %.1f s; %s work orders, %s part lines\n", company.seeded().seconds,
              FirstValue(db, "select count(*) from wxsj where KID='1'").c_str(),
              FirstValue(db, "select count(*) from wxmx where KID='1'").c_str());

  // The window's dates as they stand on the last seeded day.
  const QDate last = QDate::fromString(
      QString::fromStdString(FirstValue(db, "select left(max(RQ), 10) from wxmx where KID='1'")),
      QStringLiteral("yyyy-MM-dd"));
  vz::PartStatusSearch opening;
  opening.start_day = last.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  opening.end_day = last.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  vz::PartStatusSearch year = opening;
  year.start_day = last.addYears(-1).toString(QStringLiteral("yyyy-MM-dd")).toStdString();

  const std::pair<const char*, vz::PartStatusSearch> workloads[] = {{"search as it opens (30 days)", opening},
                                                                     {"search over a year", year}};
  std::printf(
      "\n| workload | path | median ms | p90 ms | rows on page / in all |\n|---|---|---:|---:|---:|\n");
  for (const auto& [what, search] : workloads) {
    const std::string sql = vz::PartStatusListQuery(search);
    vz::PageState page;
    page.SetPageSize(100);
    page.SetSql(sql);
    long long host_rows = 0, host_total = 0, direct_rows = 0, direct_total = 0;
    const vz::bench::PathTimings timings = vz::bench::AlternateRounds(
        options.rounds,
        [&] {
          page.SetPage(1);
          const vz::Pager pager = session.data_service().QueryPage(page);
          host_rows = pager.GetRows().GetCount();
          host_total = pager.GetTotal();
        },
        [&] {
          const auto rows = db.Query(sql + " limit 0,100");
          direct_rows = rows ? static_cast<long long>(rows->rows.size()) : -1;
          direct_total = vz::LeadingInteger(FirstValue(db, vz::CountQueryFor(sql)));
        });
    std::printf("| %s | desk → host | %.1f | %.1f | %lld / %lld |\n", what, Percentile(timings.through_host, 0.5),
                Percentile(timings.through_host, 0.9), host_rows, host_total);
    std::printf("| %s | MariaDB C API | %.1f | %.1f | %lld / %lld |\n", what, Percentile(timings.direct, 0.5),
                Percentile(timings.direct, 0.9), direct_rows, direct_total);
  }
  return 0;
}
