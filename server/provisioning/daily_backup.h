// The daily automatic backup: once a day, at the time of the server's settings, each company database
// that the reminder cycle visits is written to a backup archive in the backup folder of the settings.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/ini_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/request_context.h"

namespace vz {

// Wall-clock time of the server's own time zone.
using LocalTime = std::chrono::local_seconds;
LocalTime CurrentLocalTime();

// When the next automatic backup is due, per database. The console sets it at start and whenever the
// backup time is saved; a time of day of 00:00 means that automatic backup is off. Each database moves
// on after its own archive to the first time of day still to come, so every database of the cycle gets
// the day's archive, and one written late (the host was down, or nobody was logged in to the database
// at the time) is written once and not again for each day missed. A database whose backup failed is
// tried again an hour later, alone: the others keep their times.
class DailyBackupSchedule {
 public:
  // Today (of `now`) at the clock time of a `bf_time` text ("YYYY-MM-DD HH:MM[:SS]"); today 00:00:00
  // when the text holds no such date-time.
  void Set(std::string_view bf_time, LocalTime now);

  bool IsOff() const;
  LocalTime NextFor(const std::string& database) const;
  // The database's next time after its day's archive at `now`: the time of day of the settings on the
  // first day on which it is still to come.
  void MoveOn(const std::string& database, LocalTime now);
  // The database's next try after its backup failed at `now`.
  void RetryLater(const std::string& database, LocalTime now);
  // The database's next time after the clock was set back: a time more than a day after `now` (further
  // than the schedule ever sets it) moves back by whole days to the first still to come, so that a host
  // whose clock went back days keeps its daily time instead of waiting until the clock reaches the old one.
  void FollowClockBack(const std::string& database, LocalTime now);

 private:
  LocalTime next_{};
  std::map<std::string, LocalTime> next_by_database_;
};

struct DailyBackupSetup {
  std::string backup_folder;            // `bf_path` of section `sz`; "\" may stand for "/"
  std::filesystem::path export_folder;  // the server's secure_file_priv folder
  std::function<void(const std::string& text)> show_notice;  // the console's notice pop-up
};

// The archive's name for a database on a day: the folder + "/_" + 2021年12月11日 + "Ferro备份_" +
// the database + ".qvk".
std::filesystem::path DailyArchivePath(std::string_view backup_folder, std::string_view database,
                                       LocalTime day);

// How long after a failed backup of a database its next try waits.
inline constexpr std::chrono::hours kDailyBackupRetry{1};

// Backs the connection's current database (named `database`) up when its time has come. An archive of
// the day already in the folder (a host started again after the backup time) is never written over:
// the database then moves on to the next day's time. A failure is reported naming the database
// (ReportTimedWorkFailure, and `show_notice`), and the database alone is tried again kDailyBackupRetry
// later.
void RunDailyBackup(MysqlConnection& connection, const std::string& database, DailyBackupSchedule& schedule,
                    const DailyBackupSetup& setup, LocalTime now);

// The check that the reminder cycle runs on each database it visits (RequestContext::daily_backup):
// once the schedule's time has come, it reads the backup folder `bf_path` of section `sz` from the
// program folder's settings file, asks the database server for its export folder and runs
// RunDailyBackup. The schedule is shared with whoever sets the backup time, on the cycle's thread.
std::function<void(MysqlConnection& connection, const std::string& database)> MakeDailyBackupCheck(
    std::shared_ptr<DailyBackupSchedule> schedule, std::filesystem::path program_folder,
    std::function<void(const std::string& text)> show_notice);

// The host's daily backup from its start: the backup time `bf_time` of section `sz` of the settings
// file. The console replaces it with its own schedule.
void InstallDailyBackup(RequestContext& context, const IniFile& settings_file);

}  // namespace vz
