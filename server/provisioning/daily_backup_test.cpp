#include "server/provisioning/daily_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/testing/backup.h"
#include "server/provisioning/testing/creation.h"
#include "server/request/output_log.h"
#include "server/request/reply.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing_support::DropAtExit;
using testing_support::ExportFolder;
using testing_support::MakeSmallDatabase;
using testing_support::TempFolder;

using testing_support::Server;

constexpr LocalTime At(int y, unsigned m, unsigned d, int h, int mi) {
  return LocalTime(local_days(year(y) / month(m) / day(d))) + hours(h) + minutes(mi);
}

TEST(DailyBackupScheduleTest, SetTakesTheClockTimeOfTodayOrSwitchesOff) {
  const LocalTime now = At(2026, 12, 13, 9, 5);
  const struct {
    const char* bf_time;
    LocalTime next;
    bool off;
  } cases[] = {
      {"2020-01-02 00:30:00", At(2026, 12, 13, 0, 30), false},
      {"2020-01-02 23:59", At(2026, 12, 13, 23, 59), false},
      {"2020-01-02 00:00:00", At(2026, 12, 13, 0, 0), true},
      {"", At(2026, 12, 13, 0, 0), true},
      {"not a time", At(2026, 12, 13, 0, 0), true},
      {"2020-13-02 10:00", At(2026, 12, 13, 0, 0), true},
  };
  for (const auto& c : cases) {
    DailyBackupSchedule schedule;
    schedule.Set(c.bf_time, now);
    EXPECT_EQ(schedule.NextFor("any"), c.next) << c.bf_time;
    EXPECT_EQ(schedule.IsOff(), c.off) << c.bf_time;
  }
}

TEST(DailyBackupTest, ArchiveNameHoldsTheDateWithoutLeadingZerosAndTheDatabase) {
  EXPECT_EQ(DailyArchivePath("/srv\\backup", "wx", At(2021, 12, 1, 8, 0)).string(),
            "/srv/backup/_2021年12月1日Ferro备份_wx.qvk");
}

// Two company databases visited by the cycle, a backup folder and the notices shown.
class DailyBackupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem();
    for (int i = 0; i < 2; ++i) {
      names_.push_back(TestDatabaseServer::UniqueName("bk_daily"));
      drops_.push_back(std::make_unique<DropAtExit>(root_, names_.back()));
      std::string error;
      ASSERT_TRUE(MakeSmallDatabase(root_, names_.back(), 51, "2.30", error)) << error;
      connections_.emplace_back();
      ASSERT_TRUE(Server().ConnectRoot(connections_.back(), names_.back()));
    }
    fs::create_directories(backups_.File("bf"));
    setup_.backup_folder = backups_.File("bf");
    setup_.export_folder = exports_.path();
    setup_.show_notice = [this](const std::string& text) { notices_.push_back(text); };
  }
  // One reminder cycle: every database in turn.
  void Cycle(LocalTime now) { Cycle(now, schedule_); }
  void Cycle(LocalTime now, DailyBackupSchedule& schedule) {
    for (std::size_t i = 0; i < names_.size(); ++i)
      RunDailyBackup(connections_[i], names_[i], schedule, setup_, now);
  }
  bool ArchiveExists(std::size_t database, LocalTime day) {
    return fs::exists(DailyArchivePath(setup_.backup_folder, names_[database], day));
  }
  std::size_t Archives() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(setup_.backup_folder)) ++count;
    return count;
  }

  MysqlConnection root_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<DropAtExit>> drops_;
  std::vector<MysqlConnection> connections_;
  TempFolder backups_;
  ExportFolder exports_{Server()};
  DailyBackupSetup setup_;
  DailyBackupSchedule schedule_;
  std::vector<std::string> notices_;
};

TEST_F(DailyBackupRunTest, EachDatabaseGetsOneArchiveOnceTheTimeIsReached) {
  schedule_.Set("2026-01-01 00:30", At(2026, 12, 13, 0, 0));
  Cycle(At(2026, 12, 13, 0, 29));
  EXPECT_EQ(Archives(), 0u) << "before the time";
  Cycle(At(2026, 12, 13, 0, 30));
  EXPECT_TRUE(ArchiveExists(0, At(2026, 12, 13, 0, 0)));
  EXPECT_TRUE(ArchiveExists(1, At(2026, 12, 13, 0, 0)));
  Cycle(At(2026, 12, 13, 0, 31));
  EXPECT_EQ(Archives(), 2u) << "one archive a day per database";
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 14, 0, 30));
  EXPECT_TRUE(notices_.empty());
}

// While another host migrates a database (it holds the database's migration lock), that database's
// daily backup is left for a later cycle instead of failing on a table altered under its snapshot and
// switching itself off; the other database is backed up meanwhile, and the backup lets the lock go.
TEST_F(DailyBackupRunTest, ADatabaseAnotherHostMigratesIsBackedUpOnceTheMigrationsEnd) {
  schedule_.Set("2026-01-01 00:30", At(2026, 12, 13, 0, 0));
  MysqlConnection other_host;
  ASSERT_TRUE(Server().ConnectRoot(other_host, names_[0]));
  auto held = std::make_unique<MigrationLockHold>(other_host, names_[0], 0, "升级");
  ASSERT_TRUE(held->taken()) << held->error();
  Cycle(At(2026, 12, 13, 0, 30));
  EXPECT_FALSE(ArchiveExists(0, At(2026, 12, 13, 0, 0))) << "written while another host migrated it";
  EXPECT_TRUE(ArchiveExists(1, At(2026, 12, 13, 0, 0)));
  EXPECT_FALSE(schedule_.IsOff());
  EXPECT_TRUE(notices_.empty());

  held.reset();
  Cycle(At(2026, 12, 13, 0, 31));
  EXPECT_TRUE(ArchiveExists(0, At(2026, 12, 13, 0, 0)));
  EXPECT_EQ(Archives(), 2u);
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 14, 0, 30));
  EXPECT_TRUE(MigrationLockHold(other_host, names_[0], 0).taken()) << "the backup kept the lock";
}

// The host was down for three days: the first cycle writes today's archive of each database once, and
// the next is due at the time of day of the settings tomorrow, not once more for every day missed.
TEST_F(DailyBackupRunTest, ALateBackupIsWrittenOnceAndKeepsItsTimeOfDay) {
  schedule_.Set("2026-01-01 00:30", At(2026, 12, 10, 0, 0));
  Cycle(At(2026, 12, 13, 9, 0));
  EXPECT_EQ(Archives(), 2u) << "written under today's name";
  for (const auto& entry : fs::directory_iterator(setup_.backup_folder)) fs::remove(entry.path());
  for (int minute = 1; minute <= 3; ++minute) Cycle(At(2026, 12, 13, 9, minute));
  EXPECT_EQ(Archives(), 0u) << "written again for a day missed";
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 14, 0, 30));
  EXPECT_EQ(schedule_.NextFor(names_[1]), At(2026, 12, 14, 0, 30));
  Cycle(At(2026, 12, 14, 0, 30));
  EXPECT_EQ(Archives(), 2u) << "on time the next day";
}

// The host's clock is set back five days after a backup: the next is taken at the time of day of the
// settings the next time it comes on the new clock, not five days later.
TEST_F(DailyBackupRunTest, AClockSetBackDaysKeepsTheDailyTime) {
  schedule_.Set("2026-01-01 02:00", At(2026, 12, 18, 0, 0));
  Cycle(At(2026, 12, 18, 10, 0));
  ASSERT_EQ(Archives(), 2u);
  ASSERT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 19, 2, 0));
  Cycle(At(2026, 12, 13, 10, 0));
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 14, 2, 0));
  EXPECT_EQ(schedule_.NextFor(names_[1]), At(2026, 12, 14, 2, 0));
  Cycle(At(2026, 12, 14, 2, 0));
  EXPECT_TRUE(ArchiveExists(0, At(2026, 12, 14, 0, 0))) << "no backup until the clock reached the old time";
  EXPECT_TRUE(ArchiveExists(1, At(2026, 12, 14, 0, 0)));
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 15, 2, 0));
}

TEST_F(DailyBackupRunTest, TimeOfMidnightNeverStartsABackup) {
  schedule_.Set("2026-01-01 00:00", At(2026, 12, 13, 0, 0));
  Cycle(At(2026, 12, 13, 12, 0));
  EXPECT_EQ(Archives(), 0u);
}

// A client emptied the first database's version: its backup fails, is said on the host's output and in
// its error log without output recording, and is tried again an hour later, alone; the second database
// is backed up at its time, and the first keeps the day's time of the settings afterwards.
TEST_F(DailyBackupRunTest, AFailedBackupIsSaidAndTriedAgainAnHourLaterForItsDatabaseAlone) {
  ASSERT_FALSE(ProcessOutputLog().recording());
  TempFolder logs;
  SetErrorLogFolder(logs.path());
  schedule_.Set("2026-01-01 00:30", At(2026, 12, 13, 0, 0));
  ASSERT_TRUE(root_.Execute("update " + names_[0] + ".xt set XTBB=''"));
  Cycle(At(2026, 12, 13, 0, 30));
  const std::string said =
      "定时任务出错，数据库：" + names_[0] + "，自动备份：备份失败，获取版本号失败！（一小时后再试）";
  EXPECT_TRUE(ArchiveExists(1, At(2026, 12, 13, 0, 0))) << "the second database waited for the first";
  EXPECT_FALSE(ArchiveExists(0, At(2026, 12, 13, 0, 0)));
  const std::vector<std::string> lines = ProcessOutputLog().Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end());
  std::ifstream error_log(logs.File("log_Error.ini"), std::ios::binary);
  std::stringstream logged;
  logged << error_log.rdbuf();
  SetErrorLogFolder({});
  EXPECT_NE(GbkToUtf8(logged.str()).find(said), std::string::npos) << GbkToUtf8(logged.str());
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0],
            "自动备份失败，数据库：" + names_[0] + "\r\n  备份失败，获取版本号失败！（一小时后再试）");
  EXPECT_FALSE(schedule_.IsOff());

  ASSERT_TRUE(root_.Execute("update " + names_[0] + ".xt set XTBB='2.30'"));
  Cycle(At(2026, 12, 13, 1, 29));
  EXPECT_FALSE(ArchiveExists(0, At(2026, 12, 13, 0, 0))) << "tried again sooner than an hour later";
  Cycle(At(2026, 12, 13, 1, 30));
  EXPECT_TRUE(ArchiveExists(0, At(2026, 12, 13, 0, 0)));
  EXPECT_EQ(Archives(), 2u);
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 14, 0, 30));
  EXPECT_EQ(schedule_.NextFor(names_[1]), At(2026, 12, 14, 0, 30));
  EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(DailyBackupRunTest, AMissingFolderFailsEachDatabaseForAnHour) {
  schedule_.Set("2026-01-01 00:30", At(2026, 12, 13, 0, 0));
  setup_.backup_folder = backups_.File("missing");
  Cycle(At(2026, 12, 13, 1, 0));
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[1], "自动备份失败，数据库：" + names_[1] + "\r\n  备份目录没有找到。（一小时后再试）");
  EXPECT_EQ(schedule_.NextFor(names_[0]), At(2026, 12, 13, 2, 0));
  EXPECT_EQ(schedule_.NextFor(names_[1]), At(2026, 12, 13, 2, 0));
}

// The host is started again at 20:31, after the day's archives were written at 02:00 and the data
// changed: the day's archives stay as written and no second one is made that day; the next day's come
// at 02:00.
TEST_F(DailyBackupRunTest, AHostStartedAgainAfterTheBackupTimeKeepsTheDaysArchive) {
  const auto bytes = [this](LocalTime day) {
    std::ifstream in(DailyArchivePath(setup_.backup_folder, names_[0], day), std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    return read.str();
  };
  schedule_.Set("2026-01-01 02:00", At(2026, 12, 13, 1, 0));
  Cycle(At(2026, 12, 13, 2, 0));
  ASSERT_EQ(Archives(), 2u);
  const std::string written = bytes(At(2026, 12, 13, 0, 0));
  ASSERT_FALSE(written.empty());
  ASSERT_TRUE(root_.Execute("insert into " + names_[0] + ".t2 values (2, '下午')"));

  DailyBackupSchedule restarted;
  restarted.Set("2026-01-01 02:00", At(2026, 12, 13, 20, 31));
  for (int minute : {31, 32}) Cycle(At(2026, 12, 13, 20, minute), restarted);
  EXPECT_EQ(Archives(), 2u);
  EXPECT_EQ(bytes(At(2026, 12, 13, 0, 0)), written) << "the day's archive was written over";
  EXPECT_EQ(restarted.NextFor(names_[0]), At(2026, 12, 14, 2, 0));

  Cycle(At(2026, 12, 14, 1, 59), restarted);
  EXPECT_EQ(Archives(), 2u);
  Cycle(At(2026, 12, 14, 2, 0), restarted);
  EXPECT_TRUE(ArchiveExists(0, At(2026, 12, 14, 0, 0)));
  EXPECT_TRUE(ArchiveExists(1, At(2026, 12, 14, 0, 0)));
  EXPECT_NE(bytes(At(2026, 12, 14, 0, 0)), written) << "the next day's holds the change";
  EXPECT_TRUE(notices_.empty());
}

TEST_F(DailyBackupRunTest, TheCyclesCheckReadsTheBackupFolderOfTheSettingsWhenTheTimeHasCome) {
  TempFolder program;
  std::ofstream(program.File("sys_gsgl.ini")) << "[sz]\nbf_path=" << setup_.backup_folder << "\n";
  auto schedule = std::make_shared<DailyBackupSchedule>();
  auto check = MakeDailyBackupCheck(schedule, program.File(""),
                                    [this](const std::string& text) { notices_.push_back(text); });
  schedule->Set("2026-01-01 00:00", CurrentLocalTime());
  check(connections_[0], names_[0]);
  EXPECT_EQ(Archives(), 0u) << "automatic backup is off";

  schedule->Set("2026-01-01 00:01", CurrentLocalTime() - days(1));
  check(connections_[0], names_[0]);
  check(connections_[0], names_[0]);
  EXPECT_EQ(Archives(), 1u) << "one archive, then the database's time moved on";
  EXPECT_TRUE(notices_.empty()) << notices_.front();

  std::ofstream(program.File("sys_gsgl.ini")) << "[sz]\nbf_path=" << backups_.File("missing") << "\n";
  check(connections_[1], names_[1]);
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], "自动备份失败，数据库：" + names_[1] + "\r\n  备份目录没有找到。（一小时后再试）");
}

}  // namespace
}  // namespace vz
