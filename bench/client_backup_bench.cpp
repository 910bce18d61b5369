// The desk's own backup and restore at a realistic size beside the host's: a company of 100,000 work
// orders (bench/company_seed), backed up by the desk (the host's archive asked with `dbbackup`) and by
// the host (SELECT ... INTO OUTFILE on the server, packed there),
// then restored from each archive: the desk's rows in save batches of hex literals, the host's with
// LOAD DATA INFILE. Rounds alternate the two paths; the report gives the median and the 90th
// percentile per path, the archives' sizes packed and unpacked, and the peak resident memory of the
// desk's restore (the benchmark's own process: Linux's VmHWM, reset before each restore).
//
//   build/bench/client_backup_bench [--orders N] [--rounds R]
// Needs the private MariaDB (tools/mariadb-local.sh start; the variables of its `env`).
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/seeded_company.h"
#include "client/admin/client_backup_controller.h"
#include "common/backup_folder.h"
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

// The bytes of an archive's entries once extracted (into a folder removed afterwards).
std::uintmax_t UnpackedBytes(const std::filesystem::path& archive, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  const vz::ScopedFolderRemoval removal(folder);
  if (!vz::ExtractArchive(archive, folder)) return 0;
  std::uintmax_t bytes = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
  return bytes;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), 0 when it cannot be read.
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Sets the peak resident memory (VmHWM) back to what is resident now, so that the next reading is
// the peak of the work between.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void PrintRows(const char* work, const vz::bench::PathTimings& timings) {
  using vz::bench::Percentile;
  std::printf("| %s | desk (dbbackup, save batches) | %.0f | %.0f |\n", work, Percentile(timings.through_host, 0.5),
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
  const fs::path unpack_folder = session.program_folder() / "temp" / "unpacked";
  std::printf("desk archive %ju bytes (%ju unpacked), host archive %ju bytes (%ju unpacked)\n",
              static_cast<std::uintmax_t>(fs::file_size(desk_archive)), UnpackedBytes(desk_archive, unpack_folder),
              static_cast<std::uintmax_t>(fs::file_size(host_archive)), UnpackedBytes(host_archive, unpack_folder));

  long resident_before_kb = 0;
  long restore_peak_kb = 0;
  const vz::bench::PathTimings restores = vz::bench::AlternateRounds(
      options.rounds,
      [&] {
        resident_before_kb = std::max(resident_before_kb, StatusKb("VmRSS"));
        ResetPeakMemory();
        failed |= !vz::ClientBackupController(session, QuietView(desk_archive)).Restore();
        restore_peak_kb = std::max(restore_peak_kb, StatusKb("VmHWM"));
      },
      [&] {
        failed |= !vz::RestoreBackupArchive(host_archive, database, server.RootSettings(), exports.path()).empty();
      });
  std::printf("\n| work | path | median ms | p90 ms |\n|---|---|---:|---:|\n");
  PrintRows("backup", backups);
  PrintRows("restore", restores);
  std::printf("\ndesk restore: peak resident memory %.1f MiB (%.1f MiB resident before it), highest of %d restores\n",
              static_cast<double>(restore_peak_kb) / 1024, static_cast<double>(resident_before_kb) / 1024,
              options.rounds + 2);
  std::printf("\nwork orders after the restores: %s\n", vz::bench::FirstValue(db, "select count(*) from wxsj").c_str());
  return failed ? 1 : 0;
}
