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
#include "client/service/part_status_controller.h"

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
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
  vz::bench::PrintPageAndCountHeader();
  for (const auto& [what, search] : workloads)
    vz::bench::PrintPageAndCountRows(what, vz::PartStatusListQuery(search), options.rounds, session, db);
  return 0;
}
