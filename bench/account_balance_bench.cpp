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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/company_seed.h"
#include "client/finance/balance_fill.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"

namespace {

using vz::bench::Measure;
using vz::bench::Percentile;

// The first column of the first row of a query, "" when there is none.
std::string FirstValue(vz::MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  if (!result || result->rows.empty() || result->rows[0].empty()) return "";
  return result->rows[0][0].value_or("");
}

}  // namespace

int main(int argc, char** argv) {
  vz::bench::SeedPlan plan;
  int rounds = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--orders") == 0) plan.work_orders = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::testing_support::DeskHost host("balancebench");
  if (!host.problem().empty()) {
    std::fprintf(stderr, "account_balance_bench: %s\n", host.problem().c_str());
    return 1;
  }
  vz::MysqlConnection db;
  if (!host.Connect(db)) return 1;
  vz::bench::SeedResult seeded;
  if (const std::string error = vz::bench::SeedCompany(db, plan, seeded); !error.empty()) {
    std::fprintf(stderr, "seed: %s\n", error.c_str());
    return 1;
  }
  (void)db.Execute("analyze table sfkmx");
  const std::string account =
      FirstValue(db, "select ZHID from sfkmx group by ZHID order by count(*) desc limit 1");
  const std::string lines = FirstValue(db, "select count(*) from sfkmx where ZHID='" + account + "'");
  const std::string all = FirstValue(db, "select count(*) from sfkmx");
  std::printf("seeded in %.1f s; account %s has %s of %s money lines\n", seeded.seconds, account.c_str(),
              lines.c_str(), all.c_str());

  vz::testing_support::DeskFolder folder("balancebench");
  folder.NameHost(host.port());
  auto session = vz::testing_support::MakeSession(folder, host);
  vz::SetSession(session.get());
  vz::LoginController login(*session);
  if (!login.Connect() || !login.LogIn("000", "946").logged_in) {
    std::fprintf(stderr, "login: %s\n", session->data_client().GetLastError().c_str());
    return 1;
  }

  const std::string direct_sql = "select sum(JE) as JE from sfkmx where ZHID ='" + account + "'";
  std::vector<double> through_host;
  std::vector<double> direct;
  double host_balance = 0;
  std::string direct_balance;
  for (int round = 0; round < rounds + 2; ++round) {
    // Two warm-up rounds, not counted; the order of the paths turns round by round.
    const bool counted = round >= 2;
    auto run_host = [&] {
      const double ms =
          Measure([&] { host_balance = vz::ReadAccountBalance(session->data_client(), account, ""); });
      if (counted) through_host.push_back(ms);
    };
    auto run_direct = [&] {
      const double ms = Measure([&] { direct_balance = FirstValue(db, direct_sql); });
      if (counted) direct.push_back(ms);
    };
    if (round % 2 == 0) {
      run_host();
      run_direct();
    } else {
      run_direct();
      run_host();
    }
  }
  std::printf("balance through the host %.2f, straight %s\n", host_balance, direct_balance.c_str());
  std::printf("\n| path | median ms | p90 ms |\n|---|---:|---:|\n");
  std::printf("| desk → host | %.2f | %.2f |\n", Percentile(through_host, 0.5), Percentile(through_host, 0.9));
  std::printf("| MariaDB C API | %.2f | %.2f |\n", Percentile(direct, 0.5), Percentile(direct, 0.9));
  session->data_client().Disconnect();
  vz::SetSession(nullptr);
  return 0;
}
