// The informant and technician assessments at a realistic size: a company of 100,000 work orders with
// their technicians (bench/company_seed), given what the seed leaves out and the assessments measure (the
// dispatch and app confirmation times an hour or so after intake, the points and the intake state), then
// each assessment's statistics over the last seeded year asked the way its window asks them
// (DataService::QueryPage through a running vidazuro-host: the page of 100 rows and its count) beside the
// same two statements run straight on MariaDB through the C API. Rounds alternate the two paths; the
// report gives the median and the 90th percentile per path.
//
//   build/bench/assessment_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/staff/assessment_controller.h"

namespace {

using vz::bench::FirstValue;

struct Workload {
  const char* name;
  std::string sql;
  vz::AssessmentCells cells;
  vz::bench::PathTimings timings{};
  std::string host_found{};
  std::string direct_found{};
};

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("assessmentbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  // Dispatch 1 to 3 hours after intake, the app confirmation 10 to 60 minutes after dispatch.
  if (!db.Execute("update wxsj set PGRQ = date_format(RQ + interval (1 + ID mod 3) hour, '%Y-%m-%d %H:%i'), "
                  "WXYGH = date_format(RQ + interval (1 + ID mod 3) hour + interval (10 * (1 + ID mod 6)) minute, "
                  "'%Y-%m-%d %H:%i'), YZBM = ID mod 4, KHLX = elt(1 + ID mod 3, '电话', '上门', '微信') "
                  "where KID = '1'")) {
    std::fprintf(stderr, "could not date the orders: %s\n", db.error().c_str());
    return 1;
  }
  (void)db.Execute("analyze table wxsj, wxyg, ygsj");
  const std::string last_day = FirstValue(db, "select date_format(max(RQ), '%Y-%m-%d') from wxsj where KID = '1'");
  const std::string first_day =
      FirstValue(db, "select date_format(max(RQ) - interval 1 year + interval 1 day, '%Y-%m-%d') from wxsj "
                     "where KID = '1'");
  const std::string brand = FirstValue(db, "select DQPP from wxsj where DQPP <> '' group by DQPP order by count(*) "
                                           "desc limit 1");
  std::printf("seeded in %.1f s; %s orders, %s technician rows; %s to %s\n", company.seeded().seconds,
              FirstValue(db, "select count(*) from wxsj where KID = '1'").c_str(),
              FirstValue(db, "select count(*) from wxyg").c_str(), first_day.c_str(), last_day.c_str());

  const auto day = [](const std::string& text) {
    return vz::ParseDateTime(text).value_or(vz::DateTime{});
  };
  vz::InformantAssessmentFilter informants;
  informants.scope = {day(first_day), day(last_day)};
  informants.date_field = "PGRQ";
  vz::TechnicianAssessmentFilter technicians;
  technicians.scope = informants.scope;
  technicians.state = "电话";
  technicians.brands = {brand};
  std::vector<Workload> workloads = {
      {"信息员考核, a year, page 1", vz::InformantAssessmentSql(informants), vz::InformantAssessmentCells},
      {"维修员考核 with a state and a brand, a year, page 1", vz::TechnicianAssessmentSql(technicians),
       vz::TechnicianAssessmentCells},
  };
  for (Workload& work : workloads) {
    work.timings = vz::bench::AlternateRounds(
        options.rounds,
        [&] {
          vz::PageState state;
          state.SetPageSize(100);
          state.SetSql(work.sql);
          const vz::AssessmentPage page =
              vz::LoadAssessmentPage(company.session().data_service(), state, 1, work.cells);
          work.host_found = std::to_string(page.rows.size()) + " rows" + (page.error.empty() ? "" : ", " + page.error);
        },
        [&] {
          const auto rows = db.Query(work.sql + " limit 0,100");
          const std::string total = FirstValue(db, vz::CountQueryFor(work.sql));
          work.direct_found = std::to_string(rows ? rows->rows.size() : 0) + " rows of " + total;
        });
  }
  for (const Workload& work : workloads) {
    std::printf("\n%s: through the host %s, straight %s\n", work.name, work.host_found.c_str(),
                work.direct_found.c_str());
    vz::bench::PrintPathTable(work.timings);
  }
  return 0;
}
