#include "server/provisioning/backup_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "common/login_refusals.h"

#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/database_schema.h"
#include "server/provisioning/template_hooks.h"
#include "server/provisioning/testing/backup.h"
#include "server/provisioning/testing/company_database.h"
#include "server/provisioning/testing/creation.h"
#include "server/request/company_readiness.h"
#include "server/request/save_keys.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::DropAtExit;
using testing_support::ExportFolder;
using testing_support::MakeSmallDatabase;
using testing_support::TempFolder;

using testing_support::Server;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An archive of the given entries, made with libzip directly (so it may hold what our writer never
// writes).
void MakeZip(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, data] : entries) {
    zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// Replies of save keys, with text outside gbk (an emoji) and inside it.
constexpr std::string_view kStoredReplyOfAb3 = R"({"code":"200","message":"保存成功","data":[{"BH":"體😀"}]})";
constexpr std::string_view kStoredReplyOfab3 = R"({"code":"300","message":"编号重复了，请修改！","data":[null]})";

// One company database made as the console makes it, with awkward values added, backed up once for
// every test.
class BackupArchiveTest : public ::testing::Test {
 protected:
  struct Shared {
    std::string source = TestDatabaseServer::UniqueName("bk_source");
    TempFolder files;
    std::string archive;
    std::string problem;
  };

  static void SetUpTestSuite() {
    shared_ = new Shared;
    shared_->problem =
        testing_support::MakeTestCompanyDatabase(Server(), shared_->source, shared_->files.File("program"));
    if (!shared_->problem.empty()) return;
    MysqlConnection source;
    if (!Server().ConnectRoot(source, shared_->source)) {
      shared_->problem = Server().problem();
      return;
    }
    // Tabs, line feeds, backslashes, quotes, text outside GB2312 (體), a zero byte and a NULL.
    const std::string awkward = "制表\t换行\n反斜\\单引'双引\"體\\N";
    const std::string blob("\x00\xff\\\t\n\x81", 6);
    const char* statements[] = {"insert into dylb (MC, BZ, D1, BBWB) values ('%1', '%2', NULL, '%1')",
                                "insert into khsj (MC, BZ) values ('%1', '%1')", "update xt set XTM = '%1'"};
    for (std::string sql : statements) {
      for (std::size_t at; (at = sql.find("%1")) != std::string::npos;)
        sql.replace(at, 2, source.Escape(awkward));
      for (std::size_t at; (at = sql.find("%2")) != std::string::npos;)
        sql.replace(at, 2, source.Escape(blob));
      if (!source.Execute(sql)) shared_->problem = sql + ": " + source.error();
    }
    // Save keys whose replies the host keeps in utf8mb4 beside the gbk tables, two of them differing
    // in letter case only.
    for (const auto& [key, reply] : {std::pair{"Ab3", kStoredReplyOfAb3}, std::pair{"ab3", kStoredReplyOfab3}}) {
      const std::string sql = "insert into savekey (SKEY, REPLY, SJ, DIGEST) values ('" + std::string(key) +
                              "', '" + source.Escape(reply) + "', now(), '" + std::string(64, 'd') + "')";
      if (!source.Execute(sql)) shared_->problem = sql + ": " + source.error();
    }
    ExportFolder exports(Server());
    shared_->archive = shared_->files.File("company.qvk");
    const std::string answer = WriteBackupArchive(source, shared_->archive, shared_->source, exports.path());
    if (!answer.empty()) shared_->problem = "archive not written: " + answer;
    if (exports.LeftOverFolders() != 0) shared_->problem = "the writer left its folder behind";
  }
  static void TearDownTestSuite() {
    MysqlConnection root;
    if (Server().ConnectRoot(root)) (void)root.Execute("drop database if exists " + shared_->source);
    delete shared_;
  }

  void SetUp() override {
    ASSERT_EQ(shared_->problem, "");
    ASSERT_TRUE(Server().ConnectRoot(root_)) << Server().problem();
  }

  // A database with the source's tables and version and one row of its own in `wxsj`, so that a
  // refused restore can be told from one that emptied tables.
  std::string MakeTarget(const std::string& version = "") {
    const std::string target = TestDatabaseServer::UniqueName("bk_target");
    drops_.push_back(std::make_unique<DropAtExit>(root_, target));
    EXPECT_TRUE(root_.Execute("create database " + target + " default character set gbk")) << root_.error();
    // wxsj is wider than the strict row-size check allows, as when the creator makes it.
    EXPECT_TRUE(root_.Execute("set session innodb_strict_mode=OFF"));
    auto tables = root_.Query("show tables from " + shared_->source);
    for (const auto& row : tables->rows) {
      EXPECT_TRUE(root_.Execute("create table " + target + "." + *row[0] + " like " + shared_->source + "." +
                                *row[0]))
          << root_.error();
    }
    EXPECT_TRUE(root_.Execute("insert into " + target + ".xt select * from " + shared_->source + ".xt"));
    if (!version.empty()) {
      EXPECT_TRUE(root_.Execute("update " + target + ".xt set XTBB = '" + version + "'"));
    }
    EXPECT_TRUE(root_.Execute("insert into " + target + ".wxsj (ID, BH) values (777, 'target-own')"))
        << root_.error();
    return target;
  }
  // Every table of `got` holds the rows of `want`, value for value.
  void ExpectSameRows(const std::string& want_database, const std::string& got_database) {
    auto tables = root_.Query("show tables from " + want_database);
    ASSERT_TRUE(tables) << root_.error();
    for (const auto& row : tables->rows) {
      const std::string select = "select * from %s." + *row[0] + " order by 1";
      auto want = root_.Query(std::string(select).replace(select.find("%s"), 2, want_database));
      auto got = root_.Query(std::string(select).replace(select.find("%s"), 2, got_database));
      ASSERT_TRUE(want && got) << root_.error();
      ASSERT_EQ(got->rows.size(), want->rows.size()) << "table " << *row[0];
      for (std::size_t r = 0; r < want->rows.size(); ++r) {
        if (got->rows[r] == want->rows[r]) continue;
        ADD_FAILURE() << "table " << *row[0] << ": row " << r + 1 << " differs after the restore";
        break;
      }
    }
  }
  // "table.index" of every secondary index of a database.
  std::set<std::string> SecondaryIndexes(const std::string& database) {
    std::set<std::string> names;
    auto rows = root_.Query("select distinct TABLE_NAME, INDEX_NAME from information_schema.STATISTICS where "
                            "TABLE_SCHEMA = '" + database + "' and INDEX_NAME <> 'PRIMARY'");
    EXPECT_TRUE(rows) << root_.error();
    if (rows) {
      for (const auto& row : rows->rows) names.insert(*row[0] + "." + *row[1]);
    }
    return names;
  }
  bool KeepsOwnRow(const std::string& target) {
    auto result = root_.Query("select BH from " + target + ".wxsj where ID = 777");
    return result && result->rows.size() == 1 && result->rows[0][0] == "target-own";
  }
  std::string Restore(const std::string& archive, const std::string& target) {
    ExportFolder exports(Server());
    std::string answer = RestoreBackupArchive(archive, target, Server().RootSettings(), exports.path());
    EXPECT_EQ(exports.LeftOverFolders(), 0) << "the restore left its folder behind";
    return answer;
  }

  static Shared* shared_;
  MysqlConnection root_;
  std::vector<std::unique_ptr<DropAtExit>> drops_;
};

BackupArchiveTest::Shared* BackupArchiveTest::shared_ = nullptr;

TEST_F(BackupArchiveTest, ArchiveHoldsOneRootFilePerTableAndTheVersionFile) {
  TempFolder unpacked;
  const fs::path folder = unpacked.File("x");
  fs::create_directories(folder);
  ASSERT_TRUE(ExtractArchive(shared_->archive, folder));
  auto tables = root_.Query("show tables from " + shared_->source);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, tables->rows.size() + 1);
  for (const auto& row : tables->rows) EXPECT_TRUE(fs::exists(folder / (*row[0] + ".txt"))) << *row[0];
  EXPECT_EQ(ReadBytes(folder / "bfbb.ini"), "[bf]\r\nbb=2.30\r\ngs=2\r\n")
      << "with the mark of byte-wise binary columns";
  EXPECT_FALSE(fs::exists(shared_->archive + ".part"));
}

TEST_F(BackupArchiveTest, RestoreIntoSameVersionBringsBackEveryValue) {
  const std::string target = MakeTarget();
  ASSERT_EQ(Restore(shared_->archive, target), "");
  ExpectSameRows(shared_->source, target);
  auto awkward = root_.Query("select BZ, D1 from " + target + ".dylb where BBWB like '制表%'");
  ASSERT_EQ(awkward->rows.size(), 1u);
  EXPECT_EQ(awkward->rows[0][0], std::string("\x00\xff\\\t\n\x81", 6));
  EXPECT_EQ(awkward->rows[0][1], std::nullopt);
  EXPECT_FALSE(KeepsOwnRow(target));
  // The save keys' replies come back byte for byte, each under its own key.
  auto replies = root_.Query("select SKEY, hex(REPLY) from " + target + ".savekey order by SKEY");
  ASSERT_TRUE(replies) << root_.error();
  ASSERT_EQ(replies->rows.size(), 2u);
  auto hex = root_.Query("select hex(_utf8mb4'" + root_.Escape(kStoredReplyOfAb3) + "'), hex(_utf8mb4'" +
                         root_.Escape(kStoredReplyOfab3) + "')");
  EXPECT_EQ(replies->rows[0][0], "Ab3");
  EXPECT_EQ(replies->rows[0][1], hex->rows[0][0]);
  EXPECT_EQ(replies->rows[1][0], "ab3");
  EXPECT_EQ(replies->rows[1][1], hex->rows[0][1]);
}

// The archive holds rows only: one taken with the secondary indexes restores into an older database
// without them, which keeps its own indexes, and an archive of that one restores back.
TEST_F(BackupArchiveTest, ArchivesMoveBetweenDatabasesWithAndWithoutTheSecondaryIndexes) {
  const std::string older = MakeTarget();
  for (const SecondaryIndex& index : CompanySecondaryIndexes()) {
    ASSERT_TRUE(root_.Execute("alter table " + older + "." + std::string(index.table) + " drop index " +
                              std::string(index.index.name)))
        << root_.error();
  }
  const std::set<std::string> older_indexes = SecondaryIndexes(older);
  // The keys' table is the host's and comes with its own indexes; a work order's one shipment row is
  // unique by its order.
  ASSERT_EQ(older_indexes,
            (std::set<std::string>{"savekey.LIVE", "savekey.XH", "sfkmx.sfkdid", "wxhy.djid"}));
  ASSERT_EQ(Restore(shared_->archive, older), "");
  ExpectSameRows(shared_->source, older);
  EXPECT_EQ(SecondaryIndexes(older), older_indexes);

  MysqlConnection connection;
  ASSERT_TRUE(Server().ConnectRoot(connection, older));
  const std::string back = shared_->files.File("older.qvk");
  ExportFolder exports(Server());
  ASSERT_EQ(WriteBackupArchive(connection, back, older, exports.path()), "");
  const std::string newer = MakeTarget();
  ASSERT_EQ(Restore(back, newer), "");
  ExpectSameRows(shared_->source, newer);
  EXPECT_EQ(SecondaryIndexes(newer), SecondaryIndexes(shared_->source));
  EXPECT_GT(SecondaryIndexes(newer).size(), older_indexes.size());
}

TEST_F(BackupArchiveTest, DifferentVersionIsRefusedBeforeAnythingIsEmptied) {
  const std::string target = MakeTarget("2.31");
  EXPECT_EQ(Restore(shared_->archive, target), "版本号错误，不能恢复！");
  EXPECT_TRUE(KeepsOwnRow(target));
}

TEST_F(BackupArchiveTest, DamagedOrForeignArchivesAreRefusedWithNothingLost) {
  TempFolder work;
  const std::string whole = ReadBytes(shared_->archive);
  const fs::path truncated = work.File("truncated.qvk");
  std::ofstream(truncated, std::ios::binary) << whole.substr(0, whole.size() / 2);

  const fs::path foreign = work.File("foreign.qvk");
  MakeZip(foreign, {{"readme.txt", "not a backup"}});

  // The right version file but no file for wxsj.
  const fs::path partial = work.File("partial.qvk");
  const fs::path unpacked = work.File("unpacked");
  fs::create_directories(unpacked);
  ASSERT_TRUE(ExtractArchive(shared_->archive, unpacked));
  fs::remove(unpacked / "wxsj.txt");
  ASSERT_TRUE(CompressFolder(unpacked, partial));

  const fs::path escaping = work.File("escaping.qvk");
  MakeZip(escaping, {{"bfbb.ini", "[bf]\r\nbb=2.30\r\n"}, {"../xt.txt", "1\n"}});

  const struct {
    fs::path archive;
    std::string answer;
  } cases[] = {
      {truncated, "解压缩失败！"},
      {work.File("missing.qvk"), "解压缩失败！"},
      {escaping, "解压缩失败！"},
      {foreign, "版本号错误，不能恢复！"},
      {partial, "备份文件不完整，不能恢复！缺少表：wxsj"},
  };
  const std::string target = MakeTarget();
  for (const auto& c : cases) {
    EXPECT_EQ(Restore(c.archive.string(), target), c.answer) << c.archive;
    EXPECT_TRUE(KeepsOwnRow(target)) << c.archive;
  }
  EXPECT_FALSE(fs::exists(fs::path(Server().files_folder()) / "xt.txt"));
}

// An archive written before a host's own table existed has no file of it: it restores, that table keeps
// its rows, and the step after the restore learns which tables were kept; a failing step fails it.
TEST_F(BackupArchiveTest, AnArchiveWithoutTheHostsOwnTablesRestoresAndLeavesThemAsTheyWere) {
  TempFolder work;
  const fs::path unpacked = work.File("unpacked");
  fs::create_directories(unpacked);
  ASSERT_TRUE(ExtractArchive(shared_->archive, unpacked));
  ASSERT_TRUE(fs::remove(unpacked / "savekey.txt"));
  const std::string older = work.File("older.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, older));
  const std::string target = MakeTarget();
  ASSERT_TRUE(root_.Execute("insert into " + target + ".savekey (SKEY, REPLY, SJ, DIGEST) values ('kept', '', "
                            "now(), '" + std::string(64, 'd') + "')"))
      << root_.error();

  ExportFolder exports(Server());
  std::vector<std::string> kept;
  const auto step = [&](MysqlConnection& connection, const std::vector<std::string>& tables) {
    kept = tables;
    return connection.database() == target ? std::string() : "another database";
  };
  ASSERT_EQ(RestoreBackupArchive(older, target, Server().RootSettings(), exports.path(), step), "");
  EXPECT_EQ(kept, std::vector<std::string>{"savekey"});
  EXPECT_FALSE(KeepsOwnRow(target)) << "the company's tables were restored";
  auto keys = root_.Query("select SKEY from " + target + ".savekey");
  ASSERT_TRUE(keys) << root_.error();
  ASSERT_EQ(keys->rows.size(), 1u);
  EXPECT_EQ(keys->rows[0][0], "kept");

  EXPECT_EQ(RestoreBackupArchive(older, target, Server().RootSettings(), exports.path(),
                                 [](MysqlConnection&, const std::vector<std::string>&) { return "升级未完成"; }),
            "升级未完成");
}

// The console's restore of a company database whose archive holds rows an older host wrote (a voucher
// line without its store) and whose record lacks the step that fills it in, or that has no record at all:
// the step runs on the restored rows and is recorded once; until it has, a login hears that the database
// is being upgraded and the timed work leaves it alone. A refused archive leaves the database to be
// checked and served at the next login.
TEST(RestoreCompanyArchiveTest, TheRestoredRowsAreMigratedBeforeTheDatabaseIsServedAgain) {
  using namespace std::chrono_literals;
  testing_support::TestCompanyDatabase company("rst_console", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = Server().RootSettings();
  // As the host runs: the settings' administrator brings a database up to date before a login is served.
  InstallCompanyMigrations(root.user, root.password);
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  const auto value_on = [](MysqlConnection& connection, const std::string& sql) {
    auto result = connection.Query(sql);
    // The restore's hold ends this link with every other in the company's database.
    if (!result && connection.lost() && connection.Reconnect()) result = connection.Query(sql);
    EXPECT_TRUE(result) << sql << ": " << connection.error();
    return result && !result->rows.empty() ? result->rows[0][0].value_or("") : std::string();
  };
  const auto value = [&](const std::string& sql) { return value_on(db, sql); };
  ASSERT_EQ(MigrateCompanyDatabase(root, name, {}), "");
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, MDID) values (71, '21', '3')"));
  ASSERT_TRUE(db.Execute("insert into djfygl (DJID, ZHID, JE, MDID) values ('71', '8301', '5', '')"));
  ASSERT_TRUE(db.Execute("delete from vzmigration where NAME = 'voucher-line-stores-1'"));
  TempFolder work;
  ExportFolder exports(Server());
  const std::string lacking_step = work.File("lacking_step.qvk");
  ASSERT_EQ(WriteBackupArchive(db, lacking_step, name, exports.path()), "");
  const fs::path unpacked = work.File("unpacked");
  fs::create_directories(unpacked);
  ASSERT_TRUE(ExtractArchive(lacking_step, unpacked));
  ASSERT_TRUE(fs::remove(unpacked / "vzmigration.txt"));
  const std::string without_record = work.File("without_record.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, without_record));

  const std::string store = "select MDID from djfygl where DJID = '71'";
  for (const std::string& archive : {lacking_step, without_record}) {
    SCOPED_TRACE(archive);
    // Today's database: every step done and recorded, the line's store filled in.
    ASSERT_EQ(MigrateCompanyDatabase(root, name, {}), "");
    ASSERT_EQ(value(store), "3");
    ASSERT_EQ(Readiness().AwaitServed(name, 30s), "");
    // A session holds the voucher lines, so that the restore waits with its tables half loaded; then
    // another host's run holds the migrations back (it began once the restore's hold was taken), so that
    // it waits with its tables back.
    MysqlConnection other_host, table_holder;
    ASSERT_TRUE(company.Connect(other_host));
    ASSERT_TRUE(company.Connect(table_holder));
    // The restore's hold ends every link in the company's database: the holder works from outside it.
    ASSERT_TRUE(table_holder.Execute("use information_schema") &&
                table_holder.Execute("lock tables `" + name + "`.djfygl write"))
        << table_holder.error();
    auto restore =
        std::async(std::launch::async, [&] { return RestoreCompanyArchive(archive, name, root, exports.path()); });
    const auto reached = [&](const std::string& statement) {
      for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;
           std::this_thread::sleep_for(50ms)) {
        if (value("select count(*) from information_schema.PROCESSLIST where ID <> connection_id() and INFO like '" +
                  db.Escape(statement) + "%'") != "0")
          return true;
      }
      return false;
    };
    EXPECT_TRUE(reached("TRUNCATE TABLE `djfygl`")) << "the restore never came to the voucher lines";
    auto held = std::make_unique<MigrationLockHold>(other_host, name, 0, "升级");
    ASSERT_TRUE(held->taken()) << held->error();
    EXPECT_FALSE(Readiness().Served(name)) << "the timed work would visit the half-loaded database";
    EXPECT_EQ(Readiness().AwaitServed(name, 0ms), kDatabaseUpgradingText);
    EXPECT_TRUE(table_holder.Execute("unlock tables"));
    EXPECT_TRUE(reached("select DB from `vzhost`.`dblock` where DB = '" + name + "' for update"))
        << "the restore never reached its migrations";
    EXPECT_EQ(value(store), "") << "the archive's rows are back, not yet migrated";
    EXPECT_FALSE(Readiness().Served(name)) << "the timed work would visit it";
    EXPECT_EQ(Readiness().AwaitServed(name, 0ms), kDatabaseUpgradingText);
    held.reset();
    EXPECT_EQ(restore.get(), "");
    EXPECT_EQ(value(store), "3");
    EXPECT_EQ(value("select count(*) from vzmigration where NAME = 'voucher-line-stores-1'"), "1");
    EXPECT_EQ(value("select count(*) from vzmigration"), std::to_string(CompanyMigrationNames().size()));
    EXPECT_TRUE(Readiness().Served(name));
  }

  EXPECT_EQ(RestoreCompanyArchive(work.File("missing.qvk"), name, root, exports.path()), "解压缩失败！");
  EXPECT_EQ(Readiness().AwaitServed(name, 30s), "") << "a refused restore holds the database no longer";
}

// The console's restore keeps the host's table of save keys: a save stored after the archive answers that
// the restore took it back, a save the archive holds keeps its first reply, and a key the archive holds
// that the table lost since comes back with its reply.
TEST(RestoreCompanyArchiveTest, TheConsolesRestoreTakesBackTheSavesMadeAfterItsArchive) {
  testing_support::TestCompanyDatabase company("rst_keys", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = Server().RootSettings();
  InstallCompanyMigrations(root.user, root.password);
  ASSERT_EQ(MigrateCompanyDatabase(root, name, {}), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  const auto store = [&](const std::string& key, const std::string& reply) {
    ASSERT_TRUE(db.Execute("insert into savekey (SKEY, REPLY, SJ, DIGEST) values ('" + key + "', '" + reply +
                           "', now(), '" + std::string(64, 'd') + "')"))
        << db.error();
  };
  store("in-archive", "first");
  store("lost-since", "lost reply");
  TempFolder work;
  ExportFolder exports(Server());
  const std::string archive = work.File("keys.qvk");
  ASSERT_EQ(WriteBackupArchive(db, archive, name, exports.path()), "");
  store("after-archive", R"({"code":"200","data":[{"id":"5246"}]})");
  ASSERT_TRUE(db.Execute("delete from savekey where SKEY = 'lost-since'"));

  ASSERT_EQ(RestoreCompanyArchive(archive, name, root, exports.path()), "");
  MysqlConnection after;
  ASSERT_TRUE(company.Connect(after));
  const auto reply = [&](const std::string& key) {
    const auto found = after.Query("select REPLY from savekey where SKEY = '" + key + "'");
    EXPECT_TRUE(found) << after.error();
    return found && !found->rows.empty() ? found->rows[0][0].value_or("NULL") : "no key";
  };
  EXPECT_EQ(reply("in-archive"), "first");
  EXPECT_EQ(reply("lost-since"), "lost reply");
  EXPECT_NE(reply("after-archive").find(kSaveRevokedText), std::string::npos) << reply("after-archive");
}

TEST(ZipFacilityTest, CompressingAgainReplacesTheArchiveAndAFailureLeavesNoFile) {
  TempFolder work;
  const fs::path folder = work.File("in");
  fs::create_directories(folder);
  const fs::path archive = work.File("a.qvk");
  std::ofstream(folder / "first.txt") << "1";
  ASSERT_TRUE(CompressFolder(folder, archive));
  fs::remove(folder / "first.txt");
  std::ofstream(folder / "second.txt") << "2";
  ASSERT_TRUE(CompressFolder(folder, archive));

  const fs::path out = work.File("out");
  fs::create_directories(out);
  ASSERT_TRUE(ExtractArchive(archive, out));
  EXPECT_FALSE(fs::exists(out / "first.txt"));
  EXPECT_EQ(ReadBytes(out / "second.txt"), "2");
  EXPECT_FALSE(fs::exists(archive.string() + ".part"));

  const fs::path unreachable = work.File("no-such-folder/a.qvk");
  EXPECT_FALSE(CompressFolder(folder, unreachable));
  EXPECT_FALSE(fs::exists(unreachable.parent_path()));
}

// The writer's own refusals, on small databases.
TEST(BackupArchiveWriterTest, RefusesWithoutVersionOrWithTooFewTables) {
  MysqlConnection root;
  ASSERT_TRUE(Server().ConnectRoot(root)) << Server().problem();
  TempFolder files;
  const struct {
    int tables;
    std::string version;
    std::string database_name;  // "" : the database's own name
    std::string answer;
  } cases[] = {
      {50, "2.30", "", "需要备份的表太少了，可能数据库结构出现问题，请联系管理员修复！"},
      {51, "2.30", "", ""},
      {51, "", "", "备份失败，获取版本号失败！"},
      {3, "", "useradmin", ""},
  };
  for (const auto& c : cases) {
    const std::string name = TestDatabaseServer::UniqueName("bk_small");
    DropAtExit drop(root, name);
    std::string error;
    ASSERT_TRUE(MakeSmallDatabase(root, name, c.tables, c.version, error)) << error;
    MysqlConnection connection;
    ASSERT_TRUE(Server().ConnectRoot(connection, name));
    ExportFolder exports(Server());
    fs::create_directory(exports.path() / "data1");  // left over from an earlier run
    const std::string archive = files.File(name + ".qvk");
    const std::string where = std::to_string(c.tables) + " tables, version '" + c.version + "'";
    EXPECT_EQ(WriteBackupArchive(connection, archive, c.database_name.empty() ? name : c.database_name,
                                 exports.path()),
              c.answer)
        << where;
    EXPECT_EQ(fs::exists(archive), c.answer.empty()) << where;
    EXPECT_EQ(exports.LeftOverFolders(), 1) << where << ": only the earlier run's folder stays";
    if (c.database_name == "useradmin") {
      const fs::path unpacked = files.File("useradmin");
      fs::create_directories(unpacked);
      ASSERT_TRUE(ExtractArchive(archive, unpacked));
      EXPECT_EQ(ReadBytes(unpacked / "bfbb.ini"), "[bf]\r\nbb=\r\ngs=2\r\n");
    }
  }
}

}  // namespace
}  // namespace vz
