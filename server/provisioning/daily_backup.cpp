#include "server/provisioning/daily_backup.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#include "common/ini_file.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/backup_download.h"
#include "server/provisioning/company_migrations.h"
#include "server/request/output_log.h"
#include "server/request/server_settings.h"

namespace vz {
namespace {

using namespace std::chrono;

LocalTime StartOfDay(LocalTime t) {
  return LocalTime(floor<days>(t));
}

// The first of `next`'s time of day, a whole number of days from it, that is still to come at `now`.
LocalTime FirstToCome(LocalTime next, LocalTime now) {
  while (next > now + days(1)) next -= days(1);
  while (next <= now) next += days(1);
  return next;
}

std::string RetryText(std::string_view reason) {
  return std::string(reason) + "（一小时后再试）";
}

}  // namespace

LocalTime CurrentLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  const year_month_day day{year(parts.tm_year + 1900), month(static_cast<unsigned>(parts.tm_mon + 1)),
                           std::chrono::day(static_cast<unsigned>(parts.tm_mday))};
  return LocalTime(local_days(day)) + hours(parts.tm_hour) + minutes(parts.tm_min) + seconds(parts.tm_sec);
}

void DailyBackupSchedule::Set(std::string_view bf_time, LocalTime now) {
  next_by_database_.clear();
  next_ = StartOfDay(now);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  char tail = 0;
  const std::string text(bf_time);
  const int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail);
  if (fields < 5 || (fields == 6 && tail != ':')) return;
  const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  if (!date.ok() || h < 0 || h > 23 || mi < 0 || mi > 59) return;
  next_ += hours(h) + minutes(mi);
}

bool DailyBackupSchedule::IsOff() const {
  return next_ == StartOfDay(next_);
}

LocalTime DailyBackupSchedule::NextFor(const std::string& database) const {
  const auto found = next_by_database_.find(database);
  return found == next_by_database_.end() ? next_ : found->second;
}

void DailyBackupSchedule::MoveOn(const std::string& database, LocalTime now) {
  // From the time of the settings, not from a retry's: the day's time stays as set.
  next_by_database_[database] = FirstToCome(next_, now);
}

void DailyBackupSchedule::RetryLater(const std::string& database, LocalTime now) {
  next_by_database_[database] = now + kDailyBackupRetry;
}

void DailyBackupSchedule::FollowClockBack(const std::string& database, LocalTime now) {
  if (IsOff()) return;
  const LocalTime next = NextFor(database);
  if (next > now + days(1)) next_by_database_[database] = FirstToCome(next, now);
}

std::filesystem::path DailyArchivePath(std::string_view backup_folder, std::string_view database,
                                       LocalTime day) {
  std::string folder(backup_folder);
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  const year_month_day date{floor<days>(day)};
  const std::string name = "_" + std::to_string(static_cast<int>(date.year())) + "年" +
                           std::to_string(static_cast<unsigned>(date.month())) + "月" +
                           std::to_string(static_cast<unsigned>(date.day())) + "日Ferro备份_" +
                           std::string(database) + ".qvk";
  return std::filesystem::path(folder) / name;
}

void RunDailyBackup(MysqlConnection& connection, const std::string& database, DailyBackupSchedule& schedule,
                    const DailyBackupSetup& setup, LocalTime now) {
  schedule.FollowClockBack(database, now);
  if (schedule.IsOff() || now < schedule.NextFor(database)) return;
  const auto fail = [&](const std::string& reason) {
    schedule.RetryLater(database, now);
    ReportTimedWorkFailure(database, "自动备份", RetryText(reason));
    if (setup.show_notice)
      setup.show_notice("自动备份失败，数据库：" + database + "\r\n  " + RetryText(reason));
  };
  const std::filesystem::path archive = DailyArchivePath(setup.backup_folder, database, now);
  std::error_code error;
  if (setup.backup_folder.empty() || !std::filesystem::is_directory(archive.parent_path(), error)) {
    fail("备份目录没有找到。");
    return;
  }
  // A migration that changes a table's structure while the archive's snapshot is read fails the backup:
  // the backup holds the database's migration lock over its snapshot, and while another host migrates
  // the database it is left for a later cycle.
  std::string failure;
  {
    const MigrationLockHold lock(connection, database, 0);
    if (lock.busy()) return;
    // The day's archive is kept as it was written (by this host before a restart, or by another host
    // sharing the folder, which held the lock meanwhile).
    if (lock.taken() && std::filesystem::exists(archive, error)) {
      schedule.MoveOn(database, now);
      return;
    }
    // Any name but "useradmin" marks a company database for the writer.
    failure = lock.taken() ? WriteBackupArchive(connection,
                                                DailyArchivePath(setup.backup_folder, database, now).string(),
                                                "wx", setup.export_folder)
                           : "备份失败：" + lock.error();
  }
  if (failure.empty()) {
    schedule.MoveOn(database, now);
    return;
  }
  fail(failure);
}

std::function<void(MysqlConnection&, const std::string&)> MakeDailyBackupCheck(
    std::shared_ptr<DailyBackupSchedule> schedule, std::filesystem::path program_folder,
    std::function<void(const std::string&)> show_notice) {
  return [schedule = std::move(schedule), program_folder = std::move(program_folder),
          show_notice = std::move(show_notice)](MysqlConnection& connection, const std::string& database) {
    const LocalTime now = CurrentLocalTime();
    schedule->FollowClockBack(database, now);
    if (schedule->IsOff() || now < schedule->NextFor(database)) return;
    DailyBackupSetup setup;
    setup.backup_folder = IniFile(SettingsFilePath(program_folder).string()).Read("sz", "bf_path");
    setup.export_folder = ServerExportFolder(connection, program_folder);
    setup.show_notice = show_notice;
    RunDailyBackup(connection, database, *schedule, setup, now);
  };
}

void InstallDailyBackup(RequestContext& context, const IniFile& settings_file) {
  auto schedule = std::make_shared<DailyBackupSchedule>();
  schedule->Set(settings_file.Read("sz", "bf_time"), CurrentLocalTime());
  context.daily_backup = MakeDailyBackupCheck(std::move(schedule), context.program_folder, nullptr);
}

}  // namespace vz
