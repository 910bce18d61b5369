// The work-order picker at a realistic size: a company of 100,000 work orders (bench/company_seed; three
// in four set in warranty here), then the picker's search as the window asks it (its page of 100 rows
// and the row count, DataService::QueryPage through a running vidazuro-host) over the last 30 days of
// the seeded orders, once as it opens (保内) and once with one listed order's number typed, beside the
// same statements run straight on MariaDB through the C API. Rounds alternate the two paths; the report
// gives the median and the 90th percentile per path.
//
//   build/bench/order_picker_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "bench/seeded_company.h"
#include "client/service/order_picker_controller.h"

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("orderpickerbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  vz::DeskSession& session = company.session();
  (void)db.Execute("update wxsj set BX = if(ID % 4 = 0, '过保', '保内')");
  (void)db.Execute("analyze table wxsj");
  std::printf("seeded in %.1f s; %s work orders\n", company.seeded().seconds,
              FirstValue(db, "select count(*) from wxsj where KID='1'").c_str());

  // The last 30 days of the seeded orders, as the picker's dates stand on the last seeded day.
  const QDate last = QDate::fromString(QString::fromStdString(FirstValue(db, "select left(max(WGRQ), 10) from wxsj")),
                                       QStringLiteral("yyyy-MM-dd"));
  vz::OrderPickerSearch opening;
  opening.warranty = "保内";
  opening.stored_date_field = "完工日期";
  opening.start = last.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  opening.end = last.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  // One order the opening search lists, found by its number.
  vz::OrderPickerSearch typed = opening;
  typed.number = FirstValue(db, "select BH from wxsj where BX='保内' and WGRQ>='" + opening.start +
                                    "' order by ID desc limit 1");

  const std::pair<const char*, vz::OrderPickerSearch> workloads[] = {
      {"search as it opens, page 1", opening}, {"one order number typed, page 1", typed}};
  vz::bench::PrintPageAndCountHeader();
  for (const auto& [what, search] : workloads)
    vz::bench::PrintPageAndCountRows(what, vz::OrderPickerQuery(search), options.rounds, session, db);
  return 0;
}
