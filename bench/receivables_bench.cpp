// A partner's open documents and the receivables window at a realistic size: a company of 100,000 work
// orders with their money lines and postings (bench/company_seed, its orders then marked audited and
// their money lines tied to the order they settle), then, for the customer with the most orders, the
// receipt's open-documents select and a receivables page with that customer's statement, asked the way
// the windows ask them (through a running vidazuro-host) beside the same statements straight on
// MariaDB through the C API. Rounds alternate the two paths; the report gives the median and the 90th
// percentile per path.
//
//   build/bench/receivables_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seeded_company.h"
#include "client/data/data_service.h"
#include "client/finance/receipt_payment_voucher_controller.h"
#include "client/finance/receivables_payables_controller.h"
#include "common/text.h"

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("receivablesbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  // The seed marks no order audited by name and ties no money line to the order it settles: both as a
  // posted order and a receipt leave them, so that the unpaid orders stand open.
  for (const char* sql : {"update wxsj set SHYG='admin', SHRQ=left(RQ,10)", "update sfkmx set SFKDID=DJID",
                          "update khsj set KFBZ='真'", "analyze table wxsj, sfkmx, djfygl, khsj"}) {
    if (!db.Execute(sql)) std::printf("%s: %s\n", sql, db.error().c_str());
  }
  const std::string partner =
      FirstValue(db, "select DWID from wxsj where KID='1' and DWID>0 group by DWID order by count(*) desc limit 1");
  const long long partner_id = vz::LeadingInteger(partner);
  const std::string orders = FirstValue(db, "select count(*) from wxsj where DWID='" + partner + "'");
  const std::string postings = FirstValue(db, "select count(*) from djfygl where DWID='" + partner + "'");
  std::printf("seeded in %.1f s; customer %s has %s orders and %s postings\n", company.seeded().seconds,
              partner.c_str(), orders.c_str(), postings.c_str());

  const std::string open_sql = vz::OpenDocumentsQuery(partner_id, true);
  std::size_t host_rows = 0;
  std::size_t direct_rows = 0;
  const vz::bench::PathTimings open_timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] { host_rows = std::size_t(company.session().data_service().SelectRows(open_sql).GetCount()); },
      [&] {
        const auto result = db.Query(open_sql);
        if (!result) std::printf("open documents: %s\n", db.error().c_str());
        direct_rows = result ? result->rows.size() : 0;
      });
  std::printf("\nopen documents: %zu through the host, %zu straight\n", host_rows, direct_rows);
  vz::bench::PrintPathTable(open_timings);

  vz::ReceivablesFilter filter;
  filter.balance = 3;
  const std::string condition = vz::ReceivablesCondition(filter);
  const int page_size = company.session().main_values.list_page_size;
  const std::string start = "2000-01-01";
  const std::string end = "2099-12-31";
  vz::ReceivablesPayablesController controller(company.session());
  std::size_t host_lines = 0;
  std::size_t direct_lines = 0;
  const vz::bench::PathTimings page_timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        static_cast<void>(controller.Search(filter));
        host_lines = controller.LoadStatement(partner, start, end).lines.size();
      },
      [&] {
        (void)db.Query("select count(*) from khsj where " + condition);
        (void)db.Query("select * from khsj where " + condition + " limit 0," + std::to_string(page_size));
        (void)db.Query(vz::OpeningBalanceQuery(partner, start));
        const auto result = db.Query(vz::MovementsQuery(partner, start, end));
        direct_lines = result ? result->rows.size() : 0;
      });
  std::printf("\nreceivables page and statement: %zu lines through the host, %zu straight\n", host_lines,
              direct_lines);
  vz::bench::PrintPathTable(page_timings);
  return 0;
}
