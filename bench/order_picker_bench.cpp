// The work-order picker at a realistic size: a company of 100,000 work orders (bench/company_seed; three
// in four set in warranty here), then the picker's search as the window asks it (its page of 100 rows
// and the row count, DataService::QueryPage through a running vidazuro-host) over the last 30 days of
// the seeded orders, once as it opens (保内) and once with a typed order number, beside the same
// statements run straight on MariaDB through the C API. Rounds alternate the two paths; the report
// gives the median and the 90th percentile per path.
//
//   build/bench/order_picker_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`). The company
// database, its account and the host's program folder are made for the run and removed after it.
#include <QApplication>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/company_seed.h"
#include "client/data/count_query.h"
#include "client/service/order_picker_controller.h"
#include "client/shell/desk_session.h"
#include "client/shell/login_controller.h"
#include "client/shell/testing/desk_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> ms, double share) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[static_cast<std::size_t>(share * static_cast<double>(ms.size() - 1))];
}

double Measure(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string FirstValue(vz::MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  if (!result || result->rows.empty() || result->rows[0].empty()) return "";
  return result->rows[0][0].value_or("");
}

struct Workload {
  const char* name;
  std::function<std::string()> through_host;  // answers what it found, for the report
  std::function<std::string()> direct;
  std::vector<double> host_ms{};
  std::vector<double> direct_ms{};
  std::string host_found{};
  std::string direct_found{};
};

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

  vz::testing_support::DeskHost host("orderpickerbench");
  if (!host.problem().empty()) {
    std::fprintf(stderr, "order_picker_bench: %s\n", host.problem().c_str());
    return 1;
  }
  vz::MysqlConnection db;
  if (!host.Connect(db)) return 1;
  vz::bench::SeedResult seeded;
  if (const std::string error = vz::bench::SeedCompany(db, plan, seeded); !error.empty()) {
    std::fprintf(stderr, "seed: %s\n", error.c_str());
    return 1;
  }
  (void)db.Execute("update wxsj set BX = if(ID % 4 = 0, '过保', '保内')");
  (void)db.Execute("analyze table wxsj");
  std::printf("seeded in %.1f s; %s work orders\n", seeded.seconds,
              FirstValue(db, "select count(*) from wxsj where KID='1'").c_str());

  vz::testing_support::DeskFolder folder("orderpickerbench");
  folder.NameHost(host.port());
  auto session = vz::testing_support::MakeSession(folder, host);
  vz::SetSession(session.get());
  vz::LoginController login(*session);
  if (!login.Connect() || !login.LogIn("000", "946").logged_in) {
    std::fprintf(stderr, "login: %s\n", session->data_client().GetLastError().c_str());
    return 1;
  }

  // The last 30 days of the seeded orders, as the picker's dates stand on the day after them.
  const QDate last = QDate::fromString(QString::fromStdString(FirstValue(db, "select left(max(WGRQ), 10) from wxsj")),
                                       QStringLiteral("yyyy-MM-dd"));
  vz::OrderPickerSearch opening;
  opening.warranty = "保内";
  opening.stored_date_field = "完工日期";
  opening.start = last.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  opening.end = last.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
  vz::OrderPickerSearch typed = opening;
  // One order the opening search lists, found by its number.
  typed.number = FirstValue(db, "select BH from wxsj where BX='保内' and WGRQ>='" + opening.start +
                                    "' order by ID desc limit 1");

  std::vector<Workload> workloads;
  std::vector<vz::PageState> pages(2);
  const std::pair<const char*, vz::OrderPickerSearch> searches[] = {{"维修安装工单选择 as it opens, page 1", opening},
                                                                   {"维修安装工单选择 an order number typed, page 1", typed}};
  for (std::size_t i = 0; i < std::size(searches); ++i) {
    const std::string sql = vz::OrderPickerQuery(searches[i].second);
    vz::PageState& page = pages[i];
    page.SetPageSize(100);
    page.SetSql(sql);
    workloads.push_back({searches[i].first,
                         [&session, &page] {
                           page.SetPage(1);
                           const vz::Pager pager = session->data_service().QueryPage(page);
                           return std::to_string(pager.GetRows().GetCount()) + " / " +
                                  std::to_string(pager.GetTotal());
                         },
                         [&db, sql] {
                           const auto rows = db.Query(sql + " limit 0,100");
                           const std::string total = FirstValue(db, vz::CountQueryFor(sql));
                           return std::to_string(rows ? rows->rows.size() : 0) + " / " + total;
                         }});
  }
  for (int round = 0; round < rounds + 2; ++round) {
    // Two warm-up rounds, not counted; the order of the paths turns round by round.
    const bool counted = round >= 2;
    for (Workload& work : workloads) {
      auto run_host = [&] {
        const double ms = Measure([&] { work.host_found = work.through_host(); });
        if (counted) work.host_ms.push_back(ms);
      };
      auto run_direct = [&] {
        const double ms = Measure([&] { work.direct_found = work.direct(); });
        if (counted) work.direct_ms.push_back(ms);
      };
      if (round % 2 == 0) {
        run_host();
        run_direct();
      } else {
        run_direct();
        run_host();
      }
    }
  }
  for (const Workload& work : workloads)
    std::printf("%s: host found %s; straight %s\n", work.name, work.host_found.c_str(),
                work.direct_found.c_str());
  std::printf("\n| workload | path | median ms | p90 ms |\n|---|---|---:|---:|\n");
  for (const Workload& work : workloads) {
    std::printf("| %s | desk → host | %.1f | %.1f |\n", work.name, Percentile(work.host_ms, 0.5),
                Percentile(work.host_ms, 0.9));
    std::printf("| %s | MariaDB C API | %.1f | %.1f |\n", work.name, Percentile(work.direct_ms, 0.5),
                Percentile(work.direct_ms, 0.9));
  }
  session->data_client().Disconnect();
  vz::SetSession(nullptr);
  return 0;
}
