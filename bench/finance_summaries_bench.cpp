// The business summary and the cash summary at a realistic size: a company of 100,000 work orders with
// their lines and money lines (bench/company_seed), to which this benchmark adds the part costs of the
// lines, daily income, expense and wage vouchers and complaint and rework penalties, then the summary's
// sums over one year and one page of the cash summary over a quarter, asked the way the windows ask
// them (through a running vidazuro-host) beside the same statements straight on MariaDB through the C
// API. Rounds alternate the two paths; the report gives the median and the 90th percentile per path.
//
//   build/bench/finance_summaries_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/seeded_company.h"
#include "client/finance/business_summary_controller.h"
#include "client/finance/cash_summary_controller.h"
#include "common/text.h"

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("summariesbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  // What the summaries read beyond the seed: line costs, audit dates, one daily income voucher for
  // every 20th order, an expense for every 15th, a wage voucher for every 400th, a penalty for every 50th.
  for (const char* sql : {
           "update wxmx set CBDJ=round(DJ*0.62,2)",
           "update wxsj set SHRQ=left(RQ,10), CJHJ='0'",
           "insert into wxsj (KID, BH, RQ, SHRQ, HJJE, CJHJ, MDID, ZHID) select '7', concat('SR', ID), RQ, "
           "left(RQ,10), 50 + ID % 300, '0', MDID, ZHID from wxsj where KID='1' and ID % 20 = 0",
           "insert into wxsj (KID, BH, RQ, SHRQ, HJJE, CJHJ, MDID, ZHID) select '21', concat('ZC', ID), RQ, "
           "left(RQ,10), -(20 + ID % 500), '0', MDID, ZHID from wxsj where KID='1' and ID % 15 = 0",
           "insert into wxsj (KID, BH, RQ, SHRQ, HJJE, CJHJ, MDID) select '39', concat('GZ', ID), RQ, "
           "left(RQ,10), "
           "4000 + ID % 3000, '0', MDID from wxsj where KID='1' and ID % 400 = 0",
           "insert into ts (KID, RQ, CHHJ, MDID) select if(ID % 100 = 0, '36', '35'), RQ, 20 + ID % 80, MDID "
           "from wxsj where KID='1' and ID % 50 = 0",
           "analyze table wxsj, wxmx, sfkmx, ts",
       }) {
    if (!db.Execute(sql)) std::printf("%s: %s\n", sql, db.error().c_str());
  }
  std::printf("seeded in %.1f s; %s documents, %s lines, %s money lines\n", company.seeded().seconds,
              FirstValue(db, "select count(*) from wxsj").c_str(),
              FirstValue(db, "select count(*) from wxmx").c_str(),
              FirstValue(db, "select count(*) from sfkmx").c_str());

  const int year = options.plan.last_year;
  const vz::BusinessSummaryPeriod period = vz::BusinessSummaryRangePeriod(year, 1, 1, year, 12, 31);
  const std::vector<std::string> statements = vz::BusinessSummaryStatements(period, 0, "RQ");
  vz::BusinessSummaryController summary(company.session());
  std::string profit_through_host;
  const vz::bench::PathTimings summary_timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        const vz::BusinessSummaryResult result = summary.Compute(period, 0, "RQ");
        profit_through_host = vz::BusinessSummaryRows(result.figures).back().amount;
        for (const std::string& error : result.errors) std::printf("summary: %s\n", error.c_str());
      },
      [&] {
        for (const std::string& sql : statements)
          if (!db.Query(sql)) std::printf("summary straight: %s\n", db.error().c_str());
      });
  std::printf("\nbusiness summary of %d (%zu statements): profit %s\n", year, statements.size(),
              profit_through_host.c_str());
  vz::bench::PrintPathTable(summary_timings);

  vz::CashReportFilter filter;
  filter.from = std::to_string(year) + "-04-01";
  filter.to = std::to_string(year) + "-06-30 23:59";
  filter.date_column = "SHRQ";
  const std::string sql = vz::CashSummaryStatement(filter);
  const int page_size = company.session().main_values.list_page_size;
  vz::CashSummaryController cash(company.session());
  std::size_t host_days = 0;
  std::size_t direct_days = 0;
  const vz::bench::PathTimings cash_timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        cash.Search(filter);
        host_days = std::size_t(cash.LoadPage(1).GetRows().GetCount());
      },
      [&] {
        const auto page = db.Query(sql + " limit 0," + std::to_string(page_size));
        if (!page) std::printf("cash straight: %s\n", db.error().c_str());
        direct_days = page ? page->rows.size() : 0;
        (void)db.Query("select count(*) as n from (" + sql + ") as c");
      });
  std::printf("\ncash summary page of a quarter: %zu days through the host, %zu straight\n", host_days,
              direct_days);
  vz::bench::PrintPathTable(cash_timings);
  return 0;
}
