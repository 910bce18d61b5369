// How long the desk's longest save batches take at a realistic size, against which the host's bound of a
// batch's whole time (`batch_seconds`) is set: a restore's batch of the largest table (the part lines,
// rows sent back as the desk's restore sends them, in batches of its size) and the system rebuild's batch
// with every option and 删除单据 (its tables locked, every document deleted and the balances reset).
//
//   build/bench/batch_time_bench [--orders N]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`).
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/seeded_company.h"
#include "client/admin/backup_table_file.h"
#include "client/admin/client_backup_controller.h"
#include "client/admin/system_rebuild_controller.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sends the batch through the desk's data service; its time in seconds, or -1 after printing its failure.
double TimedBatch(vz::DataService& data, const std::vector<std::string>& batch) {
  const auto start = std::chrono::steady_clock::now();
  (void)data.ExecuteBatch(batch);
  const double seconds = SecondsSince(start);
  if (!data.GetLastError().empty()) {
    std::fprintf(stderr, "batch refused: %s\n", data.GetLastError().substr(0, 300).c_str());
    return -1;
  }
  return seconds;
}

// The part lines with IDs from `first`, deleted and sent back as one restore batch of the desk's size.
double RestoreBatchOfPartLines(vz::MysqlConnection& db, vz::DataService& data, long long first) {
  // The texts in GBK, as an archive holds them.
  if (!db.ExecuteOwn("SET NAMES gbk")) return -1;
  std::optional<vz::MysqlResult> rows =
      db.Query("select * from wxmx where ID >= " + std::to_string(first) + " order by ID limit 20000");
  if (!db.ExecuteOwn("SET NAMES utf8mb4")) return -1;
  if (!rows || rows->rows.empty()) return -1;
  std::vector<vz::BackupLine> lines(rows->rows.begin(), rows->rows.end());
  std::vector<std::string> inserts =
      vz::BuildBackupInserts("wxmx", rows->fields, lines, vz::kClientRestoreStatementBytes);
  std::vector<std::vector<std::string>> batches =
      vz::GroupIntoBatches(std::move(inserts), vz::kClientRestoreBatchBytes);
  // One full batch: its rows are deleted first, so that the batch puts them back.
  const std::vector<std::string>& batch = batches.front();
  std::size_t bytes = 0;
  for (const std::string& insert : batch) bytes += insert.size();
  const std::string last_id = *rows->rows.back()[0];
  if (!db.Execute("delete from wxmx where ID >= " + std::to_string(first) + " and ID <= " + last_id))
    return -1;
  const double seconds = TimedBatch(data, batch);
  std::printf("restore batch: %zu inserts, %.1f MB, %.2f s\n", batch.size(), static_cast<double>(bytes) / 1e6,
              seconds);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  vz::bench::SeededCompany company("batchbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  vz::DataService& data = company.session().data_service();
  std::printf("seeded in %.1f s: %s work orders, %s part lines\n", company.seeded().seconds,
              vz::bench::FirstValue(db, "select count(*) from wxsj").c_str(),
              vz::bench::FirstValue(db, "select count(*) from wxmx").c_str());

  double longest_restore = 0;
  const long long lowest = std::atoll(vz::bench::FirstValue(db, "select min(ID) from wxmx").c_str());
  const long long highest = std::atoll(vz::bench::FirstValue(db, "select max(ID) from wxmx").c_str());
  for (int i = 0; i < 3; ++i)
    longest_restore =
        std::max(longest_restore, RestoreBatchOfPartLines(db, data, lowest + (highest - lowest) * i / 3));

  std::vector<bool> ticked;
  for (const vz::SystemRebuildOption& option : vz::SystemRebuildOptions())
    ticked.push_back(option.select_all || option.caption == "删除单据");
  const vz::SystemRebuildPlan plan = vz::PlanSystemRebuild(ticked);
  auto start = std::chrono::steady_clock::now();
  const std::string emptied = data.EmptyTables(plan.emptied);
  std::printf("rebuild: %zu tables emptied by the host in %.2f s%s\n", plan.emptied.size(),
              SecondsSince(start), emptied.empty() ? "" : (" (refused: " + emptied + ")").c_str());
  const double rebuild = TimedBatch(data, plan.statements);
  std::printf("rebuild batch: %zu statements under LOCK TABLES, %.2f s\n", plan.statements.size(), rebuild);
  std::printf("\nlongest restore batch %.2f s, rebuild batch %.2f s\n", longest_restore, rebuild);
  return rebuild < 0 || longest_restore < 0 ? 1 : 0;
}
