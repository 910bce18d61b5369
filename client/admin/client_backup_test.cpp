// The desk's own backup and restore against the built host and a fresh company database: the archive's
// files against the host's own backup, the table minimum, a failing table, the exit archive's name,
// the refusals that change nothing, and a round trip that gives every table back byte for byte.
#include "client/admin/client_backup_commands.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "client/admin/admin_window_test_fixture.h"
#include "client/admin/admin_windows.h"
#include "client/admin/client_backup_controller.h"
#include "client/shell/date_texts.h"
#include "client/shell/exit_window.h"
#include "client/shell/module_registry.h"
#include "common/backup_folder.h"
#include "common/login_refusals.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/testing/backup.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every file of an archive, by name.
std::map<std::string, std::string> ArchiveFiles(const fs::path& archive, const fs::path& folder) {
  fs::create_directories(folder);
  EXPECT_TRUE(ExtractArchive(archive, folder)) << archive;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

class ClientBackupTest : public testing_support::AdminWindowTest {
 protected:
  void SetUp() override {
    DeskHostTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(folder_.File("temp"));
    fs::create_directories(folder_.File("backup"));
    LogInAsAdministrator();
  }

  // The company tables: the host's own (its save keys, its record of migrations) are out of the desk's
  // reach, and of its archive.
  static std::vector<std::string> Tables() {
    std::vector<std::string> tables;
    for (const std::string& table : Column("show tables")) {
      const auto own = HostTables();
      if (std::find(own.begin(), own.end(), table) == own.end()) tables.push_back(table);
    }
    return tables;
  }
  // CHECKSUM TABLE of every table, by name; not of the host's save keys, which each save of the desk's
  // own adds to (the restore's too).
  static std::map<std::string, std::string> Checksums() {
    MysqlConnection db;
    std::map<std::string, std::string> sums;
    if (!host_->Connect(db)) return sums;
    for (const std::string& table : Tables()) {
      if (table == "savekey") continue;
      const auto found = db.Query("checksum table `" + table + "`");
      sums[table] = found && !found->rows.empty() ? found->rows[0][1].value_or("NULL") : "failed";
    }
    return sums;
  }
  // 系统数据备份 through its module code into the path, expecting the closing message.
  void BackUp(const std::string& path, const QString& closing) {
    dialogs.SaveFile(QString::fromStdString(path));
    dialogs.Message(ui::kAnswerOk, closing);
    ASSERT_TRUE(OpenModule("1101"));
    EXPECT_EQ(dialogs.Pending(), 0);
  }
  std::string Archive(const std::string& name) { return (folder_.path() / "backup" / name).string(); }
  // 系统数据恢复 through the menu item with the code typed and the archive chosen.
  void Restore(const std::string& archive, const QString& closing) {
    dialogs.Input(QStringLiteral("946"), QStringLiteral("请输入恢复密码：946"));
    dialogs.OpenFile(QString::fromStdString(archive));
    dialogs.Message(ui::kAnswerOk, closing);
    ASSERT_TRUE(OpenMenuWindow("系统数据恢复"));
    EXPECT_EQ(dialogs.Pending(), 0);
  }
};

TEST_F(ClientBackupTest, TheArchiveHoldsEveryTableAsTheHostsOwnBackupWritesIt) {
  // Tabs, line feeds, backslashes, quotes, "&", text outside GB2312 (體) and a NULL.
  SeedCompanyDatabase(
      {"insert into khsj (MC, BZ, GDDH) values ('制表\\t换行\\n反斜\\\\单引''双引\"體&', NULL, 'A&B')",
       "insert into dylb (MC, BZ) values ('打印&类别', '\\\\N')",
       // A character ending in 0x5C in a text; bytes that could start one in a BLOB.
       "insert into dylb (MC, BZ) values ('運', X'81008109810AFF5C815C')"});
  const std::string path = Archive("desk.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  const auto desk = ArchiveFiles(path, folder_.File("unpacked_desk"));
  const std::vector<std::string> tables = Tables();
  ASSERT_GT(tables.size(), 50u);
  for (const std::string& table : tables) EXPECT_TRUE(desk.count(table + ".txt")) << table;
  EXPECT_EQ(ReadBackupVersionFile(folder_.File("unpacked_desk")), Column("select XTBB from xt")[0]);

  TestDatabaseServer server;
  testing_support::ExportFolder exports(server);
  MysqlConnection root;
  ASSERT_TRUE(host_->Connect(root));
  const std::string host_archive = folder_.File("host.qvk").string();
  ASSERT_EQ(WriteBackupArchive(root, host_archive, host_->database(), exports.path()), "");
  const auto host = ArchiveFiles(host_archive, folder_.File("unpacked_host"));
  // The operation log differs by the desk backup's own row, written once its archive was packed, and the
  // save keys by that row's key.
  for (const std::string& table : tables) {
    if (table != "czjl") EXPECT_EQ(desk.at(table + ".txt"), host.at(table + ".txt")) << table;
  }
  EXPECT_EQ(desk.at("bfbb.ini"), host.at("bfbb.ini")) << "the same version and format mark";

  EXPECT_EQ(folder_.Read("sys.ini", "设置", "bf"), path);
  EXPECT_EQ(Column("select SZ from czjl order by ID desc limit 1")[0], "数据备份：" + path);
  EXPECT_TRUE(fs::is_empty(folder_.File("temp"))) << "the work folder is removed";
}

TEST_F(ClientBackupTest, FiftyTablesAreRefusedAndFiftyOneAreBackedUp) {
  const std::vector<std::string> tables = Tables();
  ASSERT_GT(tables.size(), 51u);
  const std::string hold = host_->database() + "_hold";
  SeedCompanyDatabase({"create database `" + hold + "`"});
  // Tables the backup itself does not read or write are moved out of the database for a while.
  std::vector<std::string> moved;
  for (const std::string& table : tables) {
    if (moved.size() < tables.size() - 50 && table != "xt" && table != "czjl" && table != "ygsj")
      moved.push_back(table);
  }
  std::vector<std::string> away, back;
  for (const std::string& table : moved) {
    away.push_back("rename table `" + table + "` to `" + hold + "`.`" + table + "`");
    back.push_back("rename table `" + hold + "`.`" + table + "` to `" + table + "`");
  }
  SeedCompanyDatabase(away);
  dialogs.SaveFile(QString::fromStdString(Archive("fifty.qvk")));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("需要备份的表太少了"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("备份失败！请重新起动再试。"));
  ASSERT_TRUE(OpenModule("1101"));
  EXPECT_FALSE(fs::exists(Archive("fifty.qvk")));
  SeedCompanyDatabase({back.front()});
  BackUp(Archive("fiftyone.qvk"), QStringLiteral("备份成功"));
  EXPECT_TRUE(fs::exists(Archive("fiftyone.qvk")));
  SeedCompanyDatabase(std::vector<std::string>(back.begin() + 1, back.end()));
  SeedCompanyDatabase({"drop database `" + hold + "`"});
}

TEST_F(ClientBackupTest, AFailingTableMarksTheArchiveAndFailsWhateverTheAnswer) {
  // A view over a table that is gone: SHOW TABLES lists it, its export fails.
  // Granted to the company account as a migration that adds a company table grants it.
  SeedCompanyDatabase({"create table gone_base (ID int)", "create view vz_broken as select ID from gone_base",
                       "grant select on vz_broken to " + testing_support::AccountText(host_->database()),
                       "drop table gone_base"});
  for (const int answer : {ui::kAnswerYes, ui::kAnswerNo}) {
    const std::string name = answer == ui::kAnswerYes ? "x" : "y";
    dialogs.SaveFile(QString::fromStdString(Archive(name + ".qvk")));
    dialogs.Message(answer, QStringLiteral("备份表出现错误："));
    dialogs.Message(ui::kAnswerOk, QStringLiteral("备份失败！请重新起动再试。"));
    ASSERT_TRUE(OpenModule("1101"));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(fs::exists(Archive(name + "失败数1.qvk"))) << name;
    EXPECT_FALSE(fs::exists(Archive(name + ".qvk")));
  }
  EXPECT_EQ(folder_.Read("sys.ini", "设置", "bf"), "") << "only a successful backup is remembered";
  // The marked archive holds every table but the one that failed.
  const auto files = ArchiveFiles(Archive("x失败数1.qvk"), folder_.File("unpacked_failed"));
  EXPECT_TRUE(files.count("khsj.txt") && files.count("bfbb.ini"));
  EXPECT_FALSE(files.count("vz_broken.txt"));
  SeedCompanyDatabase({"drop view vz_broken"});
}

TEST_F(ClientBackupTest, TheExitBackupWritesTheDatedArchiveIntoTheFolder) {
  EXPECT_EQ(ClientExitArchivePath("/b", DateTime{2020, 5, 9}), "/b/_2020年5月9日rire.qvk");
  EXPECT_EQ(ClientExitArchivePath("/b", DateTime{2021, 12, 19}), "/b/_2021年12月19日rire.qvk");
  const std::string folder = folder_.File("backup").string();
  ASSERT_TRUE(RunExitBackup(folder));
  EXPECT_TRUE(fs::exists(ClientExitArchivePath(folder, GetCurrentDateTime())));
}

TEST_F(ClientBackupTest, AWrongCodeACancelledBoxOrACancelledFileChoiceChangeNothing) {
  SeedCompanyDatabase({"insert into mdxx (BH, MC) values ('R1', '恢复前的店')"});
  dialogs.Input(QStringLiteral("123"));
  dialogs.Message(ui::kAnswerOk, QStringLiteral("恢复不成功，密码错误！"));
  ASSERT_TRUE(OpenMenuWindow("系统数据恢复"));
  dialogs.Input(std::nullopt);
  ASSERT_TRUE(OpenModule("1111"));
  dialogs.Input(QStringLiteral("946"));
  dialogs.OpenFile(std::nullopt);
  ASSERT_TRUE(OpenMenuWindow("系统数据恢复"));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(ended_, 0);
  EXPECT_EQ(Column("select MC from mdxx where BH='R1'"), std::vector<std::string>{"恢复前的店"});
}

TEST_F(ClientBackupTest, AnotherVersionOrAMissingTableIsRefusedBeforeAnythingIsEmptied) {
  const std::string path = Archive("refused.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  SeedCompanyDatabase({"insert into mdxx (BH, MC) values ('R2', '备份后的店')"});
  const std::string version = Column("select XTBB from xt")[0];
  SeedCompanyDatabase({"update xt set XTBB='2.20'"});
  Restore(path, QStringLiteral("版本号错误，不能恢复！"));
  SeedCompanyDatabase({"update xt set XTBB='" + version + "'"});

  // The same archive without the file of khsj.
  const fs::path unpacked = folder_.File("partial");
  ArchiveFiles(path, unpacked);
  fs::remove(unpacked / "khsj.txt");
  const std::string partial = Archive("partial.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, partial));
  Restore(partial, QStringLiteral("备份文件不完整，不能恢复！缺少表：khsj"));
  EXPECT_EQ(Column("select MC from mdxx where BH='R2'"), std::vector<std::string>{"备份后的店"});
  EXPECT_EQ(ended_, 0);
}

// An archive whose table file was cut short after it was written (a sound ZIP): cut inside a line, or
// inside the last line's last field, it is refused naming the file, before any table is emptied.
TEST_F(ClientBackupTest, AnArchiveWithATableFileCutMidRowIsRefusedBeforeAnythingIsEmptied) {
  SeedCompanyDatabase(
      {"insert into mdxx (BH, MC) values ('C1', '第一店'), ('C2', '第二店'), ('C3', '第三店')"});
  const std::string path = Archive("whole.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  SeedCompanyDatabase({"insert into mdxx (BH, MC) values ('R9', '备份后的店')"});
  const fs::path unpacked = folder_.File("cut");
  ArchiveFiles(path, unpacked);
  std::string whole;
  {
    std::ifstream in(unpacked / "mdxx.txt", std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(whole.size(), 40u);
  // Into the middle of the file (a line with fewer fields), and one byte short (the last line unended).
  for (const std::size_t keep : {whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(keep);
    std::ofstream(unpacked / "mdxx.txt", std::ios::binary | std::ios::trunc).write(whole.data(), keep);
    const std::string cut = Archive("cut" + std::to_string(keep) + ".qvk");
    ASSERT_TRUE(CompressFolder(unpacked, cut));
    Restore(cut, QString::fromUtf8(kClientRestoreDamagedText.data(), int(kClientRestoreDamagedText.size())) +
                     QStringLiteral("mdxx.txt（第 "));
    EXPECT_EQ(Column("select MC from mdxx where BH='R9'"), std::vector<std::string>{"备份后的店"});
    EXPECT_EQ(Column("select count(*) from mdxx where BH like 'C_'"), std::vector<std::string>{"3"});
  }
  EXPECT_EQ(ended_, 0);
}

// An archive written before a host's own table existed has no file of it: the desk restores it, and
// that table keeps its rows.
TEST_F(ClientBackupTest, AnArchiveWithoutTheHostsOwnTablesRestoresAndLeavesThemAsTheyWere) {
  const std::string path = Archive("before_keys.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  const fs::path unpacked = folder_.File("before_keys");
  ArchiveFiles(path, unpacked);
  ASSERT_TRUE(fs::remove(unpacked / "savekey.txt"));
  const std::string older = Archive("older.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, older));
  SeedCompanyDatabase({"insert into mdxx (BH, MC) values ('R4', '备份后的店')",
                       "insert into savekey (SKEY, REPLY, SJ, DIGEST) values ('kept-key', '', now(), '" +
                           std::string(64, 'd') + "')"});
  Restore(older, QStringLiteral("恢复成功！系统将自动关闭。"));
  EXPECT_EQ(Column("select MC from mdxx where BH='R4'"), std::vector<std::string>{});
  EXPECT_EQ(Column("select SKEY from savekey where SKEY='kept-key'"), std::vector<std::string>{"kept-key"});
}

// The desk's restore names its archive's save keys to the host: a save stored before the backup keeps its
// first reply, and one stored after it (its order gone with the restore) answers that the restore took it
// back.
TEST_F(ClientBackupTest, TheDesksRestoreTakesBackTheSavesMadeAfterItsArchive) {
  const auto stored_save = [](const std::string& key, const std::string& reply) {
    return "insert into savekey (SKEY, REPLY, SJ, DIGEST) values ('" + key + "', '" + reply + "', now(), '" +
           std::string(64, 'd') + "')";
  };
  const std::string before = R"({"code":"200","message":"","data":[{"id":"41"}]})";
  SeedCompanyDatabase({stored_save("before-backup", before)});
  const std::string path = Archive("keys.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  SeedCompanyDatabase({stored_save("after-backup", R"({"code":"200","message":"","data":[{"id":"42"}]})")});
  Restore(path, QStringLiteral("恢复成功！系统将自动关闭。"));
  EXPECT_EQ(Column("select REPLY from savekey where SKEY='before-backup'"), std::vector<std::string>{before});
  const std::vector<std::string> after = Column("select REPLY from savekey where SKEY='after-backup'");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].find(kSaveRevokedText), std::string::npos) << after[0];
}

// An archive whose rows an older host wrote (a voucher line without its store), its record lacking the
// step that fills the store in, or without a record at all: the desk's restore has the host run that
// step on the restored rows and record it once before the database is served again, and a login
// meanwhile hears that the database is being upgraded.
TEST_F(ClientBackupTest, TheHostMigratesTheRestoredRowsBeforeTheDatabaseIsServedAgain) {
  SeedCompanyDatabase({"insert into wxsj (ID, KID, MDID) values (9171, '21', '3')",
                       "insert into djfygl (DJID, ZHID, JE, MDID) values ('9171', '8301', '5', '')"});
  const std::string path = Archive("older_rows.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  const fs::path unpacked = folder_.File("older_rows");
  ArchiveFiles(path, unpacked);
  std::istringstream record(ReadBytes(unpacked / "vzmigration.txt"));
  std::string kept_lines;
  int dropped = 0;
  for (std::string line; std::getline(record, line);) {
    if (line.starts_with("voucher-line-stores-1\t")) {
      ++dropped;
    } else {
      kept_lines += line + "\n";
    }
  }
  ASSERT_EQ(dropped, 1) << "the archive's record names the step";
  std::ofstream(unpacked / "vzmigration.txt", std::ios::binary | std::ios::trunc) << kept_lines;
  const std::string lacking_step = Archive("lacking_step.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, lacking_step));
  ASSERT_TRUE(fs::remove(unpacked / "vzmigration.txt"));
  const std::string without_record = Archive("without_record.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, without_record));

  const std::vector<std::string> store_query = {"select MDID from djfygl where DJID = '9171'"};
  for (const std::string& archive : {lacking_step, without_record}) {
    SCOPED_TRACE(archive);
    SeedCompanyDatabase({"update djfygl set MDID = '3' where DJID = '9171'"});
    // A session holds the voucher lines, so that the restore waits with its tables half loaded; then
    // another host's run holds the migrations back (it began once the restore's hold was taken), so that
    // it waits with its tables back. A second desk tries to log in at each point.
    MysqlConnection other_host, table_holder;
    ASSERT_TRUE(host_->Connect(other_host) && host_->Connect(table_holder));
    // The restore's hold ends every link in the company's database: the holder works from outside it.
    ASSERT_TRUE(table_holder.Execute("use information_schema") &&
                table_holder.Execute("lock tables `" + host_->database() + "`.djfygl write"))
        << table_holder.error();
    std::atomic<bool> restored{false};
    bool migrations_held = false;
    std::string while_loading, while_migrating, store_while_migrating;
    std::thread second_desk([&] {
      MysqlConnection db;
      const bool linked = host_->Connect(db);
      const auto value = [&](const std::string& sql) {
        auto found = db.Query(sql);
        // The restore's hold ends this link with every other in the company's database.
        if (!found && db.lost() && db.Reconnect()) found = db.Query(sql);
        return found && !found->rows.empty() ? found->rows[0][0].value_or("NULL") : std::string("?");
      };
      // The login's message once a statement of the restore starting so waits; else why none was tried.
      const auto log_in_when = [&](const std::string& statement) {
        bool reached = false;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
             linked && !reached && !restored && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(50)))
          reached = value(
                        "select count(*) from information_schema.PROCESSLIST where ID <> connection_id() and "
                        "INFO like '" +
                        db.Escape(statement) + "%'") != "0";
        if (!reached) return "(the restore never reached " + statement + ")";
        auto link = testing_support::ConnectTo(host_->port());
        const std::string login = testing_support::LoginRequest(host_->database());
        return testing_support::Parsed(testing_support::Ask(*link, login)).GetValue("message");
      };
      while_loading = log_in_when("LOCK TABLES `djfygl` WRITE");
      auto held = std::make_unique<MigrationLockHold>(other_host, host_->database(), 0, "升级");
      migrations_held = held->taken();
      (void)table_holder.Execute("unlock tables");
      while_migrating =
          log_in_when("select DB from `vzhost`.`dblock` where DB = '" + host_->database() + "'");
      store_while_migrating = value(store_query[0]);
      held.reset();
    });
    Restore(archive, QStringLiteral("恢复成功！系统将自动关闭。"));
    restored = true;
    second_desk.join();
    EXPECT_TRUE(migrations_held);
    EXPECT_EQ(while_loading, kDatabaseUpgradingText);
    EXPECT_EQ(while_migrating, kDatabaseUpgradingText);
    EXPECT_EQ(store_while_migrating, "") << "the archive's rows were back, not yet migrated";
    EXPECT_EQ(Column(store_query[0]), std::vector<std::string>{"3"});
    EXPECT_EQ(Column("select count(*) from vzmigration where NAME = 'voucher-line-stores-1'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(Column("select count(*) from vzmigration"),
              std::vector<std::string>{std::to_string(CompanyMigrationNames().size())});
    testing_support::LoggedIn(host_->port(), testing_support::LoginRequest(host_->database()));
  }
}

TEST_F(ClientBackupTest, ARestoreGivesEveryTableBackByteForByteAndEndsTheProgram) {
  SeedCompanyDatabase({"insert into khsj (MC, BZ, GDDH) values ('甲&乙''丙\\\\丁\\t戊', NULL, '體')",
                       "insert into dylb (MC, BZ) values ('打印&类别''', 'x\\\\y')",
                       "update xt set XTM='系统&名''称'", "insert into wxsj (BH) values ('W&1')",
                       "insert into ldrz (LDHM, D1, I1) values ('1&2', '2024-05-01 10:20:30', 12.5)"});
  const std::map<std::string, std::string> before = Checksums();
  const std::string path = Archive("roundtrip.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  SeedCompanyDatabase({"insert into khsj (MC) values ('后来的客户')", "update dylb set MC='改过'",
                       "delete from wxsj", "update xt set XTM='改过'",
                       "insert into mdxx (BH, MC) values ('R3', '新店')"});
  ASSERT_NE(Checksums(), before);
  Restore(path, QStringLiteral("恢复成功！系统将自动关闭。"));
  EXPECT_EQ(Checksums(), before);
  EXPECT_EQ(ended_, -1) << "the program ends";
  EXPECT_TRUE(fs::is_empty(folder_.File("temp"))) << "the work folder is removed";
}

// Eight links save orders through the host while the desk takes its backups. Each archive, restored by
// the desk, must give every part a stock in every warehouse that is its starting stock plus what the
// restored lines moved: an archive of tables taken at different moments would restore stock that its
// own orders contradict.
TEST_F(ClientBackupTest, ABackupTakenWhileLinksSaveOrdersRestoresStockItsOwnLinesExplain) {
  constexpr int kLinks = 8;
  constexpr int kBackups = 3;
  const std::string parts = "'9101','9102','9103','9104'";
  SeedCompanyDatabase(
      {"insert into klb (ID, MC, KMC, DM, BMFS, CD, XT) values (9101, '备份单', 'wxsj', 'BK', "
       "'[00000]', '0', '1')",
       "insert into pjsj (ID, MC) values (9101, '备份配件'), (9102, '备份配件'), "
       "(9103, '备份配件'), (9104, '备份配件')",
       "insert into pjkc (PJID, KFID, Qty, JJSL, Price) values ('9101', '1', 1000, 0, 5), "
       "('9102', '1', 1000, 0, 5), ('9103', '1', 1000, 0, 5), ('9104', '1', 1000, 0, 5)"});
  // Each order takes one piece of two neighbouring parts out of warehouse 1.
  const auto order = [](int n) {
    const std::string a = std::to_string(9101 + n % 4);
    const std::string b = std::to_string(9101 + (n + 1) % 4);
    return R"({"H":{"ID":"0","BH":"[自动]","KID":"9101","KFID":"1"},"pjlist":[{"PJID":")" + a +
           R"(","SL":"1","DJ":"9","JE":"9"},{"PJID":")" + b + R"(","SL":"1","DJ":"9","JE":"9"}],)" +
           R"("B":{"iq":"1","zs":"1","ip":"1","S1":{"d":"o,i","a":"5"}}})";
  };
  std::vector<std::unique_ptr<net::WebSocketClient>> links;
  for (int i = 0; i < kLinks; ++i)
    links.push_back(
        testing_support::LoggedIn(host_->port(), testing_support::LoginRequest(host_->database())));
  std::atomic<bool> stop{false};
  std::atomic<int> saved{0};
  std::vector<std::string> refusals(kLinks);
  std::vector<std::thread> savers;
  const auto stop_saving = [&](void*) {
    stop = true;
    for (std::thread& saver : savers) saver.join();
    savers.clear();
  };
  std::unique_ptr<void, decltype(stop_saving)> saving(&savers, stop_saving);
  for (int i = 0; i < kLinks; ++i) {
    savers.emplace_back([&, i] {
      for (int n = i; !stop; n += kLinks) {
        std::string reply;
        if (!links[i]->Request("sign=billsave&sql=" + order(n) + "&0xfe=1", reply,
                               std::chrono::seconds(60)) ||
            testing_support::Parsed(reply).GetValue("code") != "200") {
          refusals[i] = reply.empty() ? links[i]->LastError() : reply;
          return;
        }
        ++saved;
      }
    });
  }
  const auto saved_at_least = [&](int count) {
    for (int wait = 0; saved < count && wait < 3000; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  std::vector<std::string> archives;
  for (int i = 0; i < kBackups; ++i) {
    saved_at_least(saved + kLinks);
    archives.push_back(Archive("busy" + std::to_string(i) + ".qvk"));
    BackUp(archives.back(), QStringLiteral("备份成功"));
  }
  saving.reset();
  for (int i = 0; i < kLinks; ++i) EXPECT_EQ(refusals[i], "") << "link " << i;

  // Per part and warehouse, what the stock holds beyond its start and the lines' movements.
  const std::string unexplained =
      "select concat(PJID, '@', KFID, ':', sum(q)) from (select PJID, KFID, Qty - if(KFID = '1', 1000, 0) q "
      "from pjkc where PJID in (" +
      parts + ") union all select PJID, KFID, -ifnull(KCSL, 0) from wxmx where PJID in (" + parts +
      ")) s group by PJID, KFID having sum(q) <> 0";
  for (const std::string& archive : archives) {
    SCOPED_TRACE(archive);
    Restore(archive, QStringLiteral("恢复成功！系统将自动关闭。"));
    EXPECT_NE(Column("select count(*) from wxmx where PJID in (" + parts + ")"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Column(unexplained), std::vector<std::string>{});
  }
}

// A table of several megabytes is loaded a piece at a time: the progress moves while it loads, a step
// for every megabyte beside one per table, and every row comes back.
TEST_F(ClientBackupTest, ALargeTablesRestoreMovesTheProgressAsItLoads) {
  // 6,000 partners of a 300-character remark: a file of some three megabytes.
  const std::string digits =
      "(select 0 d union select 1 union select 2 union select 3 union select 4 union select 5 union select 6 "
      "union select 7 union select 8 union select 9)";
  SeedCompanyDatabase(
      {"insert into khsj (MC, BZ) select concat('批量', a.d, b.d, c.d, e.d), repeat('备注x', 100) "
       "from " +
       digits + " a, " + digits + " b, " + digits + " c, " + digits + " e where e.d < 6"});
  const std::map<std::string, std::string> before = Checksums();
  const std::string path = Archive("large.qvk");
  BackUp(path, QStringLiteral("备份成功"));
  SeedCompanyDatabase({"delete from khsj where MC like '批量%'"});
  int maximum = 0;
  int steps = 0;
  std::string shown;
  ClientBackupView view;
  view.start_progress = [&](int most) { maximum = most; };
  view.step = [&] { ++steps; };
  view.hide_progress = [] {};
  view.show = [&](const std::string& text, const std::string&) { shown = text; };
  view.ask_continue = [](const std::string&) { return false; };
  view.choose_archive = [&](const std::string&) { return std::optional<std::string>(path); };
  ClientBackupController controller(Session(), view);
  ASSERT_TRUE(controller.Restore()) << shown;
  EXPECT_EQ(Checksums(), before);
  const int tables = static_cast<int>(Tables().size());
  EXPECT_GE(steps, tables + 3) << "two or more steps while the large table loads";
  EXPECT_LE(steps, maximum);
}

// A drawn picture in a stored form ("PNG", "JPG"): compressed bytes of every value.
std::string PictureBytes(const char* format) {
  QImage picture(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y * 37) % 256));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return bytes.toStdString();
}

TEST_F(ClientBackupTest, ARestoreGivesEveryBlobColumnsPicturesBackByteForByte) {
  // Pictures, and the pairs a GBK reading breaks: a byte that could start a character before a NUL,
  // a tab, a line feed or a backslash, and a backslash after 0xFF.
  const std::string picture =
      PictureBytes("PNG") + std::string("\x81\x00\x81\x09\x81\x0A\x81\x5C\xFF\x5C", 10) + PictureBytes("JPG");
  ASSERT_GT(picture.size(), 1000u);
  const std::string hex = QByteArray::fromStdString(picture).toHex().toUpper().toStdString();
  struct Blob {
    std::string table, column;
    std::vector<std::string> hex;  // HEX of the column in every row, as seeded
  };
  std::vector<Blob> blobs;
  for (const std::string& name : Column(
           "select concat(TABLE_NAME, '.', COLUMN_NAME) from information_schema.COLUMNS where TABLE_SCHEMA = "
           "database() and DATA_TYPE in ('tinyblob', 'blob', 'mediumblob', 'longblob', 'binary', "
           "'varbinary')"))
    blobs.push_back({name.substr(0, name.find('.')), name.substr(name.find('.') + 1), {}});
  ASSERT_GE(blobs.size(), 2u) << "dylb.BZ and xt.BZ at least";
  const auto read_hex = [](const Blob& blob) {
    return Column("select HEX(`" + blob.column + "`) from `" + blob.table + "` order by ID");
  };
  for (Blob& blob : blobs) {
    SeedCompanyDatabase({"insert into `" + blob.table + "` (`" + blob.column + "`) select X'" + hex +
                             "' from dual where not exists (select 1 from `" + blob.table + "`)",
                         "update `" + blob.table + "` set `" + blob.column + "` = X'" + hex + "'"});
    blob.hex = read_hex(blob);
    ASSERT_FALSE(blob.hex.empty());
    EXPECT_EQ(blob.hex.back(), hex) << blob.table;
  }
  // The desk's own archive, and the host's, restored by the desk. Each holds the tables as they were
  // when it was written (the desk's backup logs itself once its archive is packed).
  struct Written {
    std::string archive;
    std::map<std::string, std::string> checksums;
  };
  std::vector<Written> archives = {{Archive("pictures.qvk"), Checksums()}};
  BackUp(archives[0].archive, QStringLiteral("备份成功"));
  TestDatabaseServer server;
  testing_support::ExportFolder exports(server);
  MysqlConnection root;
  ASSERT_TRUE(host_->Connect(root));
  archives.push_back({folder_.File("pictures_host.qvk").string(), Checksums()});
  ASSERT_EQ(WriteBackupArchive(root, archives[1].archive, host_->database(), exports.path()), "");
  for (const auto& [archive, checksums] : archives) {
    for (const Blob& blob : blobs)
      SeedCompanyDatabase({"update `" + blob.table + "` set `" + blob.column + "` = 'x'"});
    Restore(archive, QStringLiteral("恢复成功！系统将自动关闭。"));
    EXPECT_EQ(Checksums(), checksums) << archive;
    for (const Blob& blob : blobs)
      EXPECT_EQ(read_hex(blob), blob.hex) << archive << ": " << blob.table << "." << blob.column;
  }
}

}  // namespace
}  // namespace vz
