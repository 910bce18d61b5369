// A money account's balance at a realistic size: a company of 100,000 work orders with their money
// lines (bench/company_seed), then the balance of the account with the most money lines, asked the way
// the money accounts window's fill asks it (ReadAccountBalance through a running vidazuro-host) beside
// the same statement run straight on MariaDB through the C API. Rounds alternate the two paths; the
// report gives the median and the 90th percentile per path.
//
//   build/bench/account_balance_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/seeded_company.h"
#include "client/finance/balance_fill.h"

int main(int argc, char** argv) {
  using vz::bench::FirstValue;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("balancebench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  (void)db.Execute("analyze table sfkmx");
  const std::string account =
      FirstValue(db, "select ZHID from sfkmx group by ZHID order by count(*) desc limit 1");
  const std::string lines = FirstValue(db, "select count(*) from sfkmx where ZHID='" + account + "'");
  const std::string all = FirstValue(db, "select count(*) from sfkmx");
  std::printf("seeded in %.1f s; account %s has %s of %s money lines\n", company.seeded().seconds,
              account.c_str(), lines.c_str(), all.c_str());

  const std::string direct_sql = "select sum(JE) as JE from sfkmx where ZHID ='" + account + "'";
  double host_balance = 0;
  std::string direct_balance;
  const vz::bench::PathTimings timings = vz::bench::AlternateRounds(
      options.rounds,
      [&] { host_balance = vz::ReadAccountBalance(company.session().data_client(), account, ""); },
      [&] { direct_balance = FirstValue(db, direct_sql); });
  std::printf("balance through the host %.2f, straight %s\n", host_balance, direct_balance.c_str());
  vz::bench::PrintPathTable(timings);
  return 0;
}
