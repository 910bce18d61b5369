#include "server/provisioning/company_migrations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/login_refusals.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/database_creator.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/company_readiness.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing_support::TestCompanyDatabase;

std::string Value(MysqlConnection& db, const std::string& sql) {
  const auto result = db.Query(sql);
  EXPECT_TRUE(result) << sql << ": " << db.error();
  return result && !result->rows.empty() ? result->rows[0][0].value_or("") : std::string();
}

// Runs the migrations as root, the settings' administrator in the tests; the lines it said.
std::string Migrate(const std::string& database, std::vector<std::string>* said = nullptr) {
  return MigrateCompanyDatabase(TestDatabaseServer().RootSettings(), database,
                                [said](const std::string& line) {
                                  if (said) said->push_back(line);
                                });
}

// Each migration is recorded once with its host; a run that finds them all recorded does and says
// nothing, and a recorded step is not run again even where its condition holds once more.
TEST(CompanyMigrationsTest, EachStepRunsOnceAndIsRecorded) {
  TestCompanyDatabase company("migrateonce", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  ASSERT_EQ(Migrate(company.name()), "");
  const std::vector<std::string_view> migrations = CompanyMigrationNames();
  std::vector<std::string> names(migrations.begin(), migrations.end());
  std::sort(names.begin(), names.end());
  std::string listed;
  for (const std::string& name : names) listed += (listed.empty() ? "" : ",") + name;
  EXPECT_EQ(Value(db, "select group_concat(NAME order by NAME) from vzmigration"), listed);
  EXPECT_EQ(Value(db, "select count(*) from vzmigration where HOST = ''"), "0");

  ASSERT_TRUE(db.Execute("alter table wxsj drop index wxsj_rq"));
  std::vector<std::string> said;
  ASSERT_EQ(Migrate(company.name(), &said), "");
  EXPECT_EQ(said, std::vector<std::string>{});
  EXPECT_EQ(Value(db,
                  "select count(*) from information_schema.STATISTICS where TABLE_SCHEMA = database() and "
                  "INDEX_NAME = 'wxsj_rq'"),
            "0")
      << "a recorded step ran again";
}

// While another holds the database's lock (a test session here, which any host would be to it), a run
// waits for it no longer than its bound, runs no step, says who holds it and leaves the database
// unserved as being upgraded; once let go, the run tried again does every step. The lock is the
// database's whatever the case of its name, and a link that dropped holds it no more.
TEST(CompanyMigrationsTest, ARunWaitsItsWhileForTheLocksHolderNamesItAndRunsWhenTriedAgain) {
  TestCompanyDatabase company("migratelock", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db, other_host;
  ASSERT_TRUE(company.Connect(db));
  ASSERT_TRUE(company.Connect(other_host));
  auto held = std::make_unique<MigrationLockHold>(other_host, company.name(), 0, "测试会话");
  ASSERT_TRUE(held->taken()) << held->error();
  std::string upper = company.name();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(MigrationLockHold(db, upper, 0).busy()) << "the name in capitals is another lock";

  std::vector<std::string> said;
  const auto began = std::chrono::steady_clock::now();
  const std::string reason = MigrateCompanyDatabase(
      TestDatabaseServer().RootSettings(), company.name(),
      [&](const std::string& line) { said.push_back(line); }, 2);
  EXPECT_EQ(reason, kDatabaseUpgradingText);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "the wait outlasted its bound";
  EXPECT_EQ(Value(db,
                  "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
                  "TABLE_NAME = 'vzmigration'"),
            "0")
      << "a step ran beside the lock's holder";
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string holder = std::string(host) + ":" + std::to_string(getpid()) + "（测试会话，自 ";
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].starts_with("数据库 " + company.name() + "：数据库锁由 " + holder)) << said[0];
  EXPECT_TRUE(said[0].ends_with(" 起） 持有，等待它放开…")) << said[0];
  EXPECT_TRUE(said[1].ends_with(" 持有，等待 2 秒未放开：暂不服务，稍后再试")) << said[1];

  held.reset();
  EXPECT_EQ(Migrate(company.name()), "");
  EXPECT_EQ(Value(db, "select count(*) from vzmigration"), std::to_string(CompanyMigrationNames().size()));

  // The holder's link ends (killed, or lost with its server): the lock is free and its hold knows it.
  MigrationLockHold lost(other_host, company.name(), 0);
  ASSERT_TRUE(lost.taken());
  ASSERT_TRUE(lost.Held());
  ASSERT_TRUE(db.Execute("set session transaction isolation level read uncommitted"));
  const std::string link =
      Value(db, "select LINK from vzhost.dblock where DB = lower('" + company.name() + "')");
  ASSERT_TRUE(db.Execute("kill connection " + link));
  EXPECT_FALSE(lost.Held());
  EXPECT_TRUE(MigrationLockHold(db, company.name(), 2).taken());
}

// A step that MariaDB gave up on for a lock wait (another session holding a row it changes) runs again,
// and the run ends with it done and recorded once, not left half-applied.
// Alone: it shortens the server's lock wait for every new session, which would cut other suites' waits.
TEST(CompanyMigrationsAloneTest, AStepThatLostALockWaitRunsAgain) {
  TestCompanyDatabase company("migrateretry", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db, holder;
  ASSERT_TRUE(company.Connect(db));
  ASSERT_TRUE(company.Connect(holder));
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, MDID) values (71, '21', '3')"));
  ASSERT_TRUE(db.Execute("insert into djfygl (DJID, ZHID, JE, MDID) values ('71', '8301', '5', '')"));
  ASSERT_TRUE(holder.Begin());
  ASSERT_TRUE(holder.Execute("select ID from djfygl where DJID = '71' for update"));
  // New sessions (the run's) give up a row wait after a second.
  const std::string wait = Value(db, "select @@global.innodb_lock_wait_timeout");
  ASSERT_TRUE(db.Execute("set global innodb_lock_wait_timeout = 1"));
  std::vector<std::string> said;
  auto run = std::async(std::launch::async, [&] { return Migrate(company.name(), &said); });
  std::this_thread::sleep_for(2500ms);
  ASSERT_TRUE(holder.Rollback());
  const std::string reason = run.get();
  ASSERT_TRUE(db.Execute("set global innodb_lock_wait_timeout = " + wait));
  EXPECT_EQ(reason, "");
  EXPECT_EQ(Value(db, "select MDID from djfygl where DJID = '71'"), "3");
  EXPECT_EQ(Value(db, "select count(*) from vzmigration where NAME = 'voucher-line-stores-1'"), "1");
}

// A step that fails for another reason than a deadlock or a lock wait stops the run and leaves the
// database unserved: a login hears why and the timed work leaves it alone, the step's rows are as they
// were and it stays unrecorded; once the cause is gone, a later login runs it and is served.
TEST(CompanyMigrationsTest, AFailedStepLeavesTheDatabaseUnservedUntilALaterLoginRunsIt) {
  TestCompanyDatabase company("migratefail", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = TestDatabaseServer().RootSettings();
  InstallCompanyMigrations(root.user, root.password);
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  ASSERT_EQ(Migrate(name), "");
  // The voucher lines' step is still to run, and one of the tables it fills has lost the column.
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, MDID) values (71, '21', '3')"));
  ASSERT_TRUE(db.Execute("insert into djfygl (DJID, ZHID, JE, MDID) values ('71', '8301', '5', '')"));
  ASSERT_TRUE(db.Execute("delete from vzmigration where NAME = 'voucher-line-stores-1'"));
  ASSERT_TRUE(db.Execute("alter table sfkmx rename column MDID to MDID_gone"));

  const std::string refusal = Readiness().AwaitServed(name, 30s);
  EXPECT_NE(refusal.find("voucher-line-stores-1"), std::string::npos) << refusal;
  EXPECT_FALSE(Readiness().Served(name));
  EXPECT_EQ(Value(db, "select MDID from djfygl where DJID = '71'"), "")
      << "the failed step was left half done";
  EXPECT_EQ(Value(db, "select count(*) from vzmigration where NAME = 'voucher-line-stores-1'"), "0");
  EXPECT_EQ(Readiness().AwaitServed(name, 30s), refusal) << "a login at once is told the same";

  ASSERT_TRUE(db.Execute("alter table sfkmx rename column MDID_gone to MDID"));
  std::this_thread::sleep_for(10s);
  EXPECT_EQ(Readiness().AwaitServed(name, 30s), "");
  EXPECT_TRUE(Readiness().Served(name));
  EXPECT_EQ(Value(db, "select MDID from djfygl where DJID = '71'"), "3");
  EXPECT_EQ(Value(db, "select count(*) from vzmigration"), std::to_string(CompanyMigrationNames().size()));
}

// Where the settings' administrator login is refused, nothing is checked or run, and the reason says
// which setting to change.
TEST(CompanyMigrationsTest, ARefusedAdministratorLoginLeavesTheDatabaseUnservedAndNamesTheSetting) {
  TestCompanyDatabase company("migratelogin", true);
  ASSERT_EQ(company.problem(), "");
  MysqlSettings wrong = TestDatabaseServer().RootSettings();
  wrong.password = "not the password";
  std::vector<std::string> said;
  const std::string reason =
      MigrateCompanyDatabase(wrong, company.name(), [&](const std::string& line) { said.push_back(line); });
  EXPECT_NE(reason.find("sys_gsgl.ini 的 [odbc] 中设置 name 和 password"), std::string::npos) << reason;
  ASSERT_EQ(said.size(), 1u);
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  EXPECT_EQ(Value(db,
                  "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and "
                  "TABLE_NAME = 'vzmigration'"),
            "0");
}

// The company account holds, as SHOW GRANTS gives it, only the company tables' rights: made so, and an
// account an older host made with every right on its database is brought to the same by a migration.
TEST(CompanyMigrationsTest, TheAccountHoldsOnlyTheCompanyTablesRightsMadeOrMigrated) {
  TestCompanyDatabase company("migraterights", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection root;
  ASSERT_TRUE(TestDatabaseServer().ConnectRoot(root));
  const std::vector<std::string> expected = testing_support::CompanyAccountGrants(company.name());
  EXPECT_EQ(testing_support::AccountGrants(root, company.name()), expected);

  std::string pattern;
  for (char c : company.name()) pattern += c == '_' ? std::string("\\_") : std::string(1, c);
  const std::string account = testing_support::AccountText(company.name());
  ASSERT_TRUE(root.Execute("revoke all privileges, grant option from " + account));
  ASSERT_TRUE(root.Execute("grant all privileges on `" + pattern + "`.* to " + account));
  ASSERT_TRUE(root.Execute("revoke create routine, alter routine, execute, event, trigger on `" + pattern +
                           "`.* from " + account));
  ASSERT_TRUE(root.Execute("drop table if exists `" + company.name() + "`.vzmigration"));
  std::vector<std::string> said;
  ASSERT_EQ(Migrate(company.name(), &said), "");
  EXPECT_EQ(testing_support::AccountGrants(root, company.name()), expected);
}

// Work orders whose lines older steps left at odds with the part line's rules are brought under them by
// the migrations, the heads whose parts total that left behind their money take it, and the run says how
// many rows it changed and left, never the rows themselves.
TEST(CompanyMigrationsTest, PartLinesAtOddsWithTheRulesAreBroughtUnderThemAndCounted) {
  TestCompanyDatabase company("migratelinerules", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  // 801 under warranty: a written-off line whose payer the step word replaced; 802: a 退旧 line stored
  // with the other sign; 803 audited, as 801. Each head's 材料费 apart from its lines, and no charge typed
  // on the feedback panel (the company's default). 801's shares never added up to its total (5 against
  // nothing): its money is its own and stays. 802's money (nothing) was formed without its line: once its
  // parts total is, its check fee gives way. 804, audited, as 802 once its parts total is formed.
  for (const char* sql :
       {"insert into wxsj (ID, KID, BH, BX, SH, CLF, YHHJ, CJHJ) values (801, '1', 'L1', '保内', '1', '0', "
        "'5', '0'), (802, '1', 'L2', '保外', '1', '0', '0', '0'), (803, '1', 'L3', '保内', '3', '0', '5', "
        "'0'), (804, '1', 'L4', '保外', '3', '20', '0', '0')",
        "insert into wxmx (ID, DJID, TDWID, SL, XSL, DJ, JE, ZT) values (812, 801, '7', '-1', '', '5', '-5', "
        "'核销'), (822, 802, '6', '1', '', '20', '-20', '退旧'), (832, 803, '7', '-1', '', '5', '-5', "
        "'核销'), (842, 804, '6', '1', '', '20', '20', '用户结算')"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  std::vector<std::string> said;
  ASSERT_EQ(Migrate(company.name(), &said), "");
  // Line / its amount / its payer / the head's CLF / HJJE / JCF / YHHJ / CJHJ.
  EXPECT_EQ(Value(db,
                  "select group_concat(concat_ws('/', l.ID, l.JE + 0, l.ZT, h.CLF + 0, ifnull(h.HJJE, 0) + "
                  "0, ifnull(h.JCF, 0) + 0, h.YHHJ + 0, h.CJHJ + 0) order by l.ID) from wxmx l join wxsj h "
                  "on h.ID = l.DJID"),
            "812/-5/厂家结算/5/0/0/0/5,822/20/用户结算/20/0/-20/0/0,832/-5/核销/0/0/0/5/0,"
            "842/20/用户结算/20/0/0/0/0");
  EXPECT_EQ(Value(db,
                  "select count(*) from vzmigration where NAME in ('part-line-rules-1', "
                  "'part-line-rules-3')"),
            "2");
  std::string all;
  for (const std::string& line : said) all += line + "\n";
  const std::string prefix = "数据库 " + company.name() + "：";
  for (const std::string& count :
       {prefix + "配件明细按现行规则改记：结算方 2 行，金额符号 1 行，材料费 2 单\n",
        prefix + "已审核工单中与配件规则不符之处未改：2 处\n", prefix + "收费与分摊随材料费改记：1 单\n",
        prefix + "收费与分摊未随材料费改记而未改的已审核工单：1 单\n"})
    EXPECT_NE(all.find(count), std::string::npos) << count << all;
  // The wording of a row changed or left (结算方式由「…」, 金额由 …, 材料费由 …, JCF 0 → -20, …未改).
  for (const char* row : {"结算方式", "金额由", "材料费由", "→", "工单已审核，未改"})
    EXPECT_EQ(all.find(row), std::string::npos) << "a row said:\n" << all;
}

// Typed lines lent before the loan gave their save's movement back (KCSL −1, the company's warehouse a
// piece short for each) take that piece back by a migration, on audited orders too, and the run says how
// many lines it mended and how many of them audited orders hold, never the lines themselves.
TEST(CompanyMigrationsTest, LentTypedLinesGiveTheirSavesMovementBackAndAreCounted) {
  TestCompanyDatabase company("migratelent", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into kfsj (ID, BH, MC) values (71, '0071', '配件仓'), (72, '0072', '技师仓')",
        "insert into wxsj (ID, KID, BH, SH, CLF, HJJE, YHHJ, CJHJ) values "
        "(701, '1', 'J1', '1', '18', '18', '18', '0'), (702, '1', 'J2', '3', '9', '9', '9', '0')",
        "insert into wxmx (ID, DJID, TDWID, KFID, PJID, SL, KCSL, DJ, JE, ZT) values "
        "(711, 701, '4', '71', '501', '-1', -1, '9', '-9', '用户结算'), "
        "(712, 701, '4', '71', '502', '-1', 0, '9', '-9', '用户结算'), "
        "(721, 702, '4', '71', '501', '-1', -1, '9', '-9', '用户结算')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (71, 501, 3, 6), (72, 501, 2, 6), (71, 502, 3, 6)"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  std::vector<std::string> said;
  ASSERT_EQ(Migrate(company.name(), &said), "");
  EXPECT_EQ(Value(db,
                  "select group_concat(concat_ws('/', KFID, PJID, Qty + 0) order by PJID, KFID) from pjkc "
                  "where PJID in (501, 502)"),
            "71/501/5,72/501/2,71/502/3");
  EXPECT_EQ(Value(db,
                  "select group_concat(concat_ws('/', ID, KCSL + 0) order by ID) from wxmx where DJID in "
                  "(701, 702)"),
            "711/0,712/0,721/0");
  EXPECT_EQ(Value(db, "select count(*) from vzmigration where NAME = 'part-line-rules-4'"), "1");
  std::string all;
  for (const std::string& line : said) all += line + "\n";
  const std::string prefix = "数据库 " + company.name() + "：";
  for (const std::string& count : {prefix + "借出配件退回保存时的出库：2 行\n",
                                   prefix + "其中已审核工单的配件：1 行，库存已退回，凭证未改\n"})
    EXPECT_NE(all.find(count), std::string::npos) << count << all;
  EXPECT_EQ(all.find("配件明细"), std::string::npos) << "a line said:\n" << all;
}

// Typed lines lent the old way and written off in the company's warehouse (KCSL −2 for SL −1) take back
// the two pieces the warehouse is short and the one the technician's holds over, by a migration, audited
// orders too; a line whose order has no loan naming a technician's warehouse is left; the run says how
// many, never the lines themselves.
TEST(CompanyMigrationsTest, WrittenOffLinesLentTheOldWayAreMendedAndCounted) {
  TestCompanyDatabase company("migratewrittenoff", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into kfsj (ID, BH, MC) values (71, '0071', '配件仓'), (72, '0072', '技师仓')",
        "insert into wxsj (ID, KID, BH, SH, KFID, TOKFID, GDID) values (901, '1', 'H1', '1', '71', '', ''), "
        "(902, '1', 'H2', '3', '71', '', ''), (903, '1', 'H3', '1', '71', '', ''), "
        "(951, '15', 'JC1', '3', '71', '72', '901'), (952, '15', 'JC2', '3', '71', '72', '902')",
        "insert into wxmx (ID, DJID, KID, TDWID, KFID, PJID, SL, KCSL, DJ, JE, ZT) values "
        "(911, 901, '1', '7', '71', '601', '-1', -2, '9', '-9', '用户结算'), "
        "(921, 902, '1', '7', '71', '601', '-1', -2, '9', '-9', '用户结算'), "
        "(931, 903, '1', '7', '71', '601', '-1', -2, '9', '-9', '用户结算'), "
        "(961, 951, '15', '', '71', '601', '-1', null, '9', '-9', ''), "
        "(962, 952, '15', '', '71', '601', '-1', null, '9', '-9', '')",
        "insert into pjkc (KFID, PJID, Qty, Price) values (71, 601, 1, 6), (72, 601, 2, 6)"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  std::vector<std::string> said;
  ASSERT_EQ(Migrate(company.name(), &said), "");
  EXPECT_EQ(Value(db,
                  "select group_concat(concat_ws('/', KFID, Qty + 0) order by KFID) from pjkc where PJID "
                  "= 601"),
            "71/5,72/0");
  EXPECT_EQ(
      Value(db,
            "select group_concat(concat_ws('/', ID, KFID, KCSL + 0) order by ID) from wxmx where DJID in "
            "(901, 902, 903)"),
      "911/72/-1,921/72/-1,931/71/-2");
  EXPECT_EQ(Value(db, "select count(*) from vzmigration where NAME = 'part-line-rules-5'"), "1");
  std::string all;
  for (const std::string& line : said) all += line + "\n";
  const std::string prefix = "数据库 " + company.name() + "：";
  for (const std::string& count : {prefix + "核销配件按借出员工仓库改记库存：2 行\n",
                                   prefix + "其中已审核工单的配件：1 行，库存已改记，凭证未改\n",
                                   prefix + "核销配件找不到借出的员工仓库而未改：1 行\n"})
    EXPECT_NE(all.find(count), std::string::npos) << count << all;
  // (part-lines-1 names one line of its own when it cannot place them.)
  EXPECT_EQ(all.find("已核销"), std::string::npos) << "a line said:\n" << all;
}

// Lines a shipment sent before it kept what it shipped take the shipped form by a named step, counted;
// an unticked line that took its stock at its save stays as it is.
TEST(CompanyMigrationsTest, LinesShippedTheOldWayTakeTheShippedFormAndAreCounted) {
  TestCompanyDatabase company("migrateshipped", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  for (const char* sql :
       {"insert into wxsj (ID, KID, BH, SH, HFJG, FJPH) values (901, '1', 'H1', '3', '2', 'SF-OLD')",
        "insert into wxmx (ID, DJID, KID, TDWID, XHY, SL, XSL, KCSL) values "
        "(911, 901, '1', '', '真', '-2', '0', -2), (912, 901, '1', '', '', '-1', '0', -1)"})
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  std::vector<std::string> said;
  ASSERT_EQ(Migrate(company.name(), &said), "");
  EXPECT_EQ(Value(db, "select group_concat(concat_ws('/', ID, SL + 0, XSL + 0, KCSL + 0) order by ID) from wxmx "
                      "where DJID = 901"),
            "911/-2/-2/-2,912/-1/0/-1");
  EXPECT_EQ(Value(db, "select count(*) from vzmigration where NAME = 'shipped-lines-1'"), "1");
  std::string all;
  for (const std::string& line : said) all += line + "\n";
  EXPECT_NE(all.find("数据库 " + company.name() + "：已发货配件记为已发货数量：1 行\n"), std::string::npos) << all;
}

// Whatever a client's statement says, MariaDB refuses the company account every change of structure
// and every reach into the host's own tables; its rows it still reads and writes.
TEST(CompanyMigrationsTest, MariadbRefusesTheCompanyAccountStructureAndTheHostsTables) {
  TestCompanyDatabase company("migratedenied", true);
  ASSERT_EQ(company.problem(), "");
  ASSERT_EQ(Migrate(company.name()), "");
  const auto account = CompanyAccountFile(company.accounts().string()).Find(company.name());
  ASSERT_TRUE(account);
  MysqlSettings as_company = TestDatabaseServer().RootSettings(company.name());
  as_company.user = account->user;
  as_company.password = account->password;
  MysqlConnection client;
  ASSERT_TRUE(client.Connect(as_company)) << client.error();
  for (const char* sql : {"insert into kqsz set MC='早班'", "select * from kqsz", "update kqsz set LX='0'",
                          "delete from kqsz where MC='早班'", "lock tables kqsz write", "unlock tables"})
    EXPECT_TRUE(client.Execute(sql)) << sql << ": " << client.error();
  for (const char* sql :
       {"alter table kfsj engine=MyISAM", "alter table kfsj add column X int",
        "create table scratch (ID int)", "drop table kqsz", "truncate table kqsz", "delete from savekey",
        "select * from savekey", "insert into savekey (SKEY, SJ) values ('k', now())",
        "update vzmigration set HOST=''", "lock tables savekey write",
        "select * from vzhost.dblock for update", "select * from vzhost.dblock lock in share mode",
        "lock tables vzhost.dblock read", "create procedure p() select 1",
        "create trigger t before insert on kqsz for "
        "each row set new.MC = 'x'"}) {
    EXPECT_FALSE(client.Execute(sql)) << sql;
    EXPECT_TRUE(client.error_number() == 1142 || client.error_number() == 1044 ||
                client.error_number() == 1370)
        << sql << ": " << client.error();
  }
  const auto tables = client.Query("show tables");
  ASSERT_TRUE(tables);
  for (const auto& row : tables->rows)
    EXPECT_TRUE(row[0] != "savekey" && row[0] != "vzmigration") << *row[0] << " listed to the account";
}

}  // namespace
}  // namespace vz
