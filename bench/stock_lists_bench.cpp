// The stock lists at a realistic size: a company of 100,000 work orders with their lines, goods
// documents, stock rows and money lines (bench/company_seed), then
//   - the book stock page with "显示库存不为零" (every part with company stock, first page of 100), and
//   - the stock ledger of the busiest part over a year (first page of 100),
//   - the freight list over the two seeded years, every state and the waiting ones (first page of 100),
//   - the document query over the last year, every kind and the purchases (first page of 100),
// each asked the way the desk asks it (DataService::QueryPage through a running vidazuro-host: the
// page, then its row count) beside the same two statements run straight on MariaDB through the C API.
// Rounds alternate the two paths; the report gives the median and the 90th percentile per path.
//
//   build/bench/stock_lists_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/seeded_company.h"
#include "client/data/count_query.h"
#include "client/data/data_service.h"
#include "client/stock/document_query_controller.h"
#include "client/stock/freight_controller.h"
#include "client/stock/stock_ledger_controller.h"
#include "client/stock/stock_list_query.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  std::vector<double> ms;
  long long rows = 0;
  long long total = 0;
  double Percentile(double share) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))];
  }
};

double Measure(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The page and its count as the desk sends them, straight to MariaDB.
bool RunDirect(vz::MysqlConnection& db, const std::string& sql, Timing& timing) {
  bool ok = true;
  timing.ms.push_back(Measure([&] {
    const auto page = db.Query(sql + " limit 0,100");
    const auto count = db.Query(vz::CountQueryFor(sql));
    ok = page && count && !count->rows.empty();
    if (ok) {
      timing.rows = static_cast<long long>(page->rows.size());
      timing.total = vz::LeadingInteger(count->rows[0][0].value_or("0"));
    }
  }));
  if (!ok) std::fprintf(stderr, "direct: %s\n", db.error().c_str());
  return ok;
}

bool RunThroughHost(vz::DataService& data, const std::string& sql, Timing& timing) {
  vz::PageState state;
  state.SetPageSize(100);
  state.SetSql(sql);
  state.SetPage(1);
  vz::Pager pager;
  timing.ms.push_back(Measure([&] { pager = data.QueryPage(state); }));
  timing.rows = pager.GetRows().GetCount();
  timing.total = pager.GetTotal();
  if (!data.GetLastError().empty()) std::fprintf(stderr, "host: %s\n", data.GetLastError().c_str());
  return data.GetLastError().empty();
}

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  const vz::bench::SeedPlan& plan = options.plan;
  const int rounds = options.rounds;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("stockbench");
  if (!company.Start(plan)) return 1;
  vz::MysqlConnection& db = company.db();
  const vz::bench::SeedResult& seeded = company.seeded();
  std::printf("seeded in %.1f s:", seeded.seconds);
  for (const auto& [table, rows] : seeded.rows) std::printf(" %s %lld", table.c_str(), rows);
  std::printf("\nbusiest part %lld with %lld stock lines\n", seeded.busiest_part, seeded.busiest_part_lines);
  (void)db.Execute("analyze table wxmx, pjkc, pjsj, kfsj, klb, khsj");
  vz::DeskSession* session = &company.session();

  vz::StockLedgerInputs ledger;
  ledger.part_id = std::to_string(seeded.busiest_part);
  ledger.stock_kind = vz::kLedgerCompanyNewParts;
  ledger.start = std::to_string(plan.last_year) + "-01-01";
  ledger.end = std::to_string(plan.last_year) + "-12-31 23:59";
  vz::FreightSearch freight;
  freight.start = std::to_string(plan.last_year - 1) + "-01-01";
  freight.end = std::to_string(plan.last_year) + "-12-31";
  vz::FreightSearch waiting = freight;
  waiting.state = 0;
  // The document query as it opens, stretched over the last year, and narrowed to the purchases.
  vz::DocumentQuerySearch documents;
  documents.start = std::to_string(plan.last_year) + "-01-01";
  documents.end = std::to_string(plan.last_year) + "-12-31";
  vz::DocumentQuerySearch purchases = documents;
  purchases.kind_id = 2;
  const struct {
    const char* name;
    std::string sql;
  } workloads[] = {
      {"book stock, 显示库存不为零, page 1",
       vz::BuildStockListQuery(vz::kBookStockMode, {}, vz::StockDisplay::kNonZero)},
      {"stock ledger of the busiest part over a year, page 1", vz::BuildStockLedgerQuery(ledger)},
      {"freight list, two years, every state, page 1", vz::FreightListQuery(freight)},
      {"freight list, two years, 等待发货, page 1", vz::FreightListQuery(waiting)},
      {"document query, a year, every kind, page 1",
       vz::DocumentQuerySql(vz::DocumentQueryCondition(documents, {}))},
      {"document query, a year, purchases, page 1",
       vz::DocumentQuerySql(vz::DocumentQueryCondition(purchases, {}))},
  };
  std::printf(
      "\n| workload | path | median ms | p90 ms | rows on page | rows in all "
      "|\n|---|---|---:|---:|---:|---:|\n");
  for (const auto& workload : workloads) {
    Timing through_host;
    Timing direct;
    for (int round = 0; round < rounds + 2; ++round) {
      // Two warm-up rounds, not counted; the order of the paths turns round by round.
      Timing scratch;
      Timing& host_timing = round < 2 ? scratch : through_host;
      Timing& direct_timing = round < 2 ? scratch : direct;
      const bool host_first = round % 2 == 0;
      if (host_first && !RunThroughHost(session->data_service(), workload.sql, host_timing)) return 1;
      if (!RunDirect(db, workload.sql, direct_timing)) return 1;
      if (!host_first && !RunThroughHost(session->data_service(), workload.sql, host_timing)) return 1;
    }
    std::printf("| %s | desk → host | %.1f | %.1f | %lld | %lld |\n", workload.name,
                through_host.Percentile(0.5), through_host.Percentile(0.9), through_host.rows,
                through_host.total);
    std::printf("| %s | MariaDB C API | %.1f | %.1f | %lld | %lld |\n", workload.name, direct.Percentile(0.5),
                direct.Percentile(0.9), direct.rows, direct.total);
  }
  return 0;
}
