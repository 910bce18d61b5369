// The desk's own backup and restore at a realistic size beside the host's: a company of 100,000 work
// orders (bench/company_seed), backed up by the desk (every table's export asked with `intofiles`,
// packed on the desk's side) and by the host (SELECT ... INTO OUTFILE on the server, packed there),
// then restored from each archive: the desk's rows in save batches of hex literals, the host's with
// LOAD DATA INFILE. Rounds alternate the two paths; the report gives the median and the 90th
// percentile per path and the archives' sizes.
//
//   build/bench/client_backup_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/seeded_company.h"
#include "client/admin/client_backup_controller.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/testing/backup.h"

namespace {

// The desk's backup and restore without messages or questions (a failure is printed).
vz::ClientBackupView QuietView(const std::string& archive) {
  vz::ClientBackupView view;
  view.start_progress = [](int) {};
  view.step = [] {};
  view.hide_progress = [] {};
  view.show = [](const std::string& text, const std::string&) {
    if (text != vz::kClientRestoreSucceededText) std::fprintf(stderr, "desk: %s\n", text.c_str());
  };
  view.ask_continue = [](const std::string&) { return false; };
  view.choose_archive = [archive](const std::string&) { return std::optional<std::string>(archive); };
  return view;
}

void PrintRows(const char* work, const vz::bench::PathTimings& timings) {
  using vz::bench::Percentile;
  std::printf("| %s | desk (intofiles, save batches) | %.0f | %.0f |\n", work, Percentile(timings.through_host, 0.5),
              Percentile(timings.through_host, 0.9));
  std::printf("| %s | host (INTO OUTFILE, LOAD DATA) | %.0f | %.0f |\n", work, Percentile(timings.direct, 0.5),
              Percentile(timings.direct, 0.9));
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const vz::bench::BenchOptions options = vz::bench::ReadBenchOptions(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  vz::bench::SeededCompany company("backupbench");
  if (!company.Start(options.plan)) return 1;
  vz::MysqlConnection& db = company.db();
  const std::string database = vz::bench::FirstValue(db, "select database()");
  std::printf("seeded in %.1f s: %s work orders\n", company.seeded().seconds,
              vz::bench::FirstValue(db, "select count(*) from wxsj").c_str());
  vz::DeskSession& session = company.session();
  fs::create_directories(session.program_folder() / "temp");
  const std::string desk_archive = (session.program_folder() / "desk.qvk").string();
  const std::string host_archive = (session.program_folder() / "host.qvk").string();

  vz::TestDatabaseServer server;
  vz::testing_support::ExportFolder exports(server);
  bool failed = false;
  const vz::bench::PathTimings backups = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        std::string path = desk_archive;
        failed |= !vz::ClientBackupController(session, QuietView(desk_archive)).WriteBackup(path);
      },
      [&] { failed |= !vz::WriteBackupArchive(db, host_archive, database, exports.path()).empty(); });
  std::printf("desk archive %ju bytes, host archive %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(desk_archive)),
              static_cast<std::uintmax_t>(fs::file_size(host_archive)));

  const vz::bench::PathTimings restores = vz::bench::AlternateRounds(
      options.rounds, [&] { failed |= !vz::ClientBackupController(session, QuietView(desk_archive)).Restore(); },
      [&] {
        failed |= !vz::RestoreBackupArchive(host_archive, database, server.RootSettings(), exports.path()).empty();
      });
  std::printf("\n| work | path | median ms | p90 ms |\n|---|---|---:|---:|\n");
  PrintRows("backup", backups);
  PrintRows("restore", restores);
  std::printf("\nwork orders after the restores: %s\n", vz::bench::FirstValue(db, "select count(*) from wxsj").c_str());
  return failed ? 1 : 0;
}
