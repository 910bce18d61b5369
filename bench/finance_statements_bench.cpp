// The finance statements at a realistic size: a company of 100,000 work orders with their money lines
// and postings (bench/company_seed), of which 10,000 documents are then given to one dealer, and a
// year of daily income and expense postings; then the dealer's statement (its first page with the
// balance before the period, and a later page with the balance carried to it), a page of the repair
// receipts statement and the daily income and expense list, each asked the way its window asks it
// (through a running vidazuro-host) beside the same statements straight on MariaDB through the C API.
// Rounds alternate the two paths; the report gives the median and the 90th percentile per path.
//
//   build/bench/finance_statements_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/finance/daily_income_expense_controller.h"
#include "client/finance/partner_statement_controller.h"
#include "client/finance/repair_receipt_statement_controller.h"
#include "common/text.h"

namespace {

// The page's select and its row count, as DataService::QueryPage asks them.
std::size_t PageStraight(vz::MysqlConnection& db, const std::string& sql, int page, int size) {
  (void)db.Query(vz::CountQueryFor(sql));
  const auto result =
      db.Query(sql + " limit " + std::to_string((page - 1) * size) + "," + std::to_string(size));
  if (!result) std::printf("page: %s\n", db.error().c_str());
  return result ? result->rows.size() : 0;
}

// The statement's page and its row count, as PartnerStatementController asks them: counted over its
// derived table.
std::size_t StatementPageStraight(vz::MysqlConnection& db, const std::string& sql, int page, int size) {
  (void)db.Query("SELECT COUNT(*) AS n FROM (" + sql + ") c");
  const auto result = db.Query(sql + " LIMIT " + std::to_string((page - 1) * size) + "," + std::to_string(size));
  if (!result) std::printf("page: %s\n", db.error().c_str());
  return result ? result->rows.size() : 0;
}

void Report(const char* what, std::size_t host_rows, std::size_t direct_rows,
            const vz::bench::PathTimings& timings) {
  std::printf("\n%s: %zu rows through the host, %zu straight\n", what, host_rows, direct_rows);
  vz::bench::PrintPathTable(timings);
}

}  // namespace

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("financestatementsbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  const std::string year = std::to_string(options.plan.last_year);
  // One dealer with 10,000 of the documents (work orders and sales, settled or not), their money lines
  // and their postings on the partner accounts; the daily income and expense categories with a posting on every tenth work order's day.
  const char* const extra[] = {
      "insert into khsj (ID, BH, MC, KFBZ, XS) values (900001, 'BENCH-DEALER', '对帐大客户', '真', '假')",
      "update wxsj set DWID='900001', YHJE=if(ID % 7 = 0, '5', '') where KID in ('1','3') order by ID limit 10000",
      "update sfkmx join wxsj on sfkmx.DJID = wxsj.ID set sfkmx.DWID = 900001 where wxsj.DWID = '900001'",
      "update djfygl join wxsj on djfygl.DJID = wxsj.ID set djfygl.DWID = '900001' where wxsj.DWID = '900001' "
      "and djfygl.ZHID in ('19','101','231')",
      "insert into kjkm (ID, MC, BH, XMBH, FXMBH, FX, XS) values (900011, '废件回收', '6051801', 900011, 219, "
      "'贷方', '假'), (900012, '上门费', '6051802', 900012, 219, '贷方', '假'), (900013, '房租', '6402801', 900013, "
      "230, '借方', '假'), (900014, '水电', '6402802', 900014, 230, '借方', '假'), (900015, '油费', '6402803', "
      "900015, 230, '借方', '假'), (900016, '通讯', '6402804', 900016, 230, '借方', '假')",
      ("insert into djfygl (DJID, ZHID, KID, RQ, JE, MDID) select ID, 900011 + ID % 6, if(ID % 6 < 2, '7', '21'), "
       "left(RQ, 10), 20 + ID % 300, MDID from wxsj where KID = '1' and ID % 10 = 0"),
      "analyze table wxsj, sfkmx, djfygl, khsj, kjkm",
  };
  for (const char* sql : extra) {
    if (!db.Execute(sql)) std::printf("%s: %s\n", sql, db.error().c_str());
  }
  std::printf("seeded in %.1f s; the dealer has %s documents (%s audited in %s) and %s money lines\n",
              company.seeded().seconds, FirstValue(db, "select count(*) from wxsj where DWID='900001'").c_str(),
              FirstValue(db, "select count(*) from wxsj where DWID='900001' and SH='3' and RQ like '" + year +
                                 "%'")
                  .c_str(),
              year.c_str(), FirstValue(db, "select count(*) from sfkmx where DWID=900001").c_str());

  vz::DeskSession& session = company.session();
  const int size = session.main_values.list_page_size;
  const std::string start = year + "-01-01";
  const std::string end = year + "-12-31 23:59";

  vz::PartnerStatementFilter filter{start, end, 900001, 0};
  vz::PartnerStatementController statement(session);
  for (const int page : {1, 20}) {
    std::size_t host_rows = 0;
    std::size_t direct_rows = 0;
    const vz::bench::PathTimings timings = vz::bench::AlternateRounds(
        options.rounds,
        [&] {
          statement.Run(filter);
          host_rows = statement.ShowPage(page).lines.size();
        },
        [&] {
          (void)db.Query(vz::PartnerOpeningBalanceQuery(filter));
          if (page > 1) (void)db.Query(vz::PartnerStatementCarryQuery(filter, (page - 1) * size));
          direct_rows = StatementPageStraight(db, vz::PartnerStatementQuery(filter), page, size);
        });
    Report(page == 1 ? "partner statement, page 1" : "partner statement, page 20 (balance carried)", host_rows,
           direct_rows, timings);
  }

  vz::RepairReceiptFilter receipts_filter;
  receipts_filter.start = start;
  receipts_filter.end = end;
  vz::RepairReceiptStatementController receipts(session);
  std::size_t host_rows = 0;
  std::size_t direct_rows = 0;
  const vz::bench::PathTimings receipt_timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        receipts.Run(receipts_filter);
        host_rows = receipts.ShowPage(1).lines.size();
      },
      [&] { direct_rows = PageStraight(db, vz::RepairReceiptStatementQuery(receipts_filter), 1, size); });
  Report("repair receipts statement, page 1", host_rows, direct_rows, receipt_timings);

  vz::DailyIncomeExpenseController daily(session);
  const vz::bench::PathTimings daily_timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        daily.Run(start, end, 0);
        host_rows = daily.ShowPage(1).pager.GetRows().GetCount();
      },
      [&] { direct_rows = PageStraight(db, vz::DailyIncomeExpenseQuery(start, end, 0), 1, size); });
  Report("daily income and expense list", host_rows, direct_rows, daily_timings);
  return 0;
}
