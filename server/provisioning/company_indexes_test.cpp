#include "server/provisioning/company_indexes.h"
#include "server/provisioning/company_migrations.h"
#include "server/request/company_readiness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "server/provisioning/database_schema.h"
#include "server/provisioning/testing/company_database.h"

namespace vz {
namespace {

using testing_support::TestCompanyDatabase;

std::set<std::string> IndexNames(MysqlConnection& db) {
  std::set<std::string> names;
  const auto rows = db.Query(
      "select distinct lower(INDEX_NAME) from information_schema.STATISTICS where TABLE_SCHEMA = database()");
  EXPECT_TRUE(rows) << db.error();
  if (rows) {
    for (const auto& row : rows->rows) names.insert(*row[0]);
  }
  return names;
}

std::vector<std::string> AllNames() {
  std::vector<std::string> names;
  for (const SecondaryIndex& index : CompanySecondaryIndexes()) names.emplace_back(index.index.name);
  return names;
}

TEST(CompanyIndexesTest, AddsWhatIsMissingOnceAndLogsEach) {
  TestCompanyDatabase company("indexes");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  std::vector<std::string> log;
  const auto record = [&](const std::string& line) { log.push_back(line); };
  std::string error;

  // A database made now has them all.
  EXPECT_TRUE(AddMissingCompanyIndexes(db, record, error).empty());
  EXPECT_EQ(error, "");
  EXPECT_TRUE(log.empty());

  // An older one lacks them, or has the mobile phone's index of before; one of its tables (the call log)
  // it does not have at all.
  for (const SecondaryIndex& index : CompanySecondaryIndexes()) {
    ASSERT_TRUE(db.Execute("alter table " + std::string(index.table) + " drop index " +
                           std::string(index.index.name)));
  }
  ASSERT_TRUE(db.Execute("alter table wxsj add index wxsj_yddh (YDDH)"));
  ASSERT_TRUE(db.Execute("drop table ldrz"));
  std::vector<std::string> expected;
  for (const std::string& name : AllNames()) {
    if (name != "ldrz_rq") expected.push_back(name);
  }
  EXPECT_EQ(AddMissingCompanyIndexes(db, record, error), expected);
  EXPECT_EQ(error, "");
  ASSERT_EQ(log.size(), expected.size() + 1);
  EXPECT_EQ(log.front(), "添加索引 wxsj.wxsj_dwid (DWID)");
  // The index that now begins with the mobile phone stands for the older one, which goes.
  EXPECT_EQ(log.back(), "删除索引 wxsj.wxsj_yddh");
  for (const std::string& name : expected) EXPECT_TRUE(IndexNames(db).contains(name)) << name;
  EXPECT_FALSE(IndexNames(db).contains("wxsj_yddh"));

  // Again: nothing to add, nothing logged.
  log.clear();
  EXPECT_TRUE(AddMissingCompanyIndexes(db, record, error).empty());
  EXPECT_TRUE(log.empty());
}

// What a save or delete locks of one record leaves the rows of every other record free: each statement
// finds its rows through an index, so the rows it reads and locks to the end of its transaction are its
// own. Without one it reads, and locks, the whole table, and another desk's save of another record
// waits for it (here: gives up after a second).
TEST(CompanyIndexesTest, ALockingStatementOfOneRecordLeavesTheRowsOfOtherRecordsFree) {
  TestCompanyDatabase company("indexlocks");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection first, second;
  ASSERT_TRUE(company.Connect(first));
  ASSERT_TRUE(company.Connect(second));
  ASSERT_TRUE(second.Execute("set session innodb_lock_wait_timeout=1"));
  ASSERT_TRUE(first.Execute(
      "insert into pjkc (PJID, KFID, Qty) values ('40', '1', 5), ('43', '1', 5), ('40', '2', 5)"));
  ASSERT_TRUE(first.Execute("insert into tctx (DJID, KID) values ('501', '预约'), ('507', '预约')"));
  ASSERT_TRUE(first.Execute("insert into cg_djfygl (DJID, JE) values ('501', '5'), ('507', '7')"));
  ASSERT_TRUE(first.Execute("insert into cg_sfkmx (DJID, JE) values ('501', '5'), ('507', '7')"));
  ASSERT_TRUE(
      first.Execute("insert into wxsj (ID, KID, ZDYGID, JSID, JSBH) values (601, '37', '501', '', ''), (602, "
                    "'37', '507', '', ''), (611, '1', '', '900', 'JS900'), (612, '1', '', '901', 'JS901')"));
  ASSERT_TRUE(first.Execute("insert into klb (ID, KMC) values (9001, 'vz_a'), (9002, 'vz_b')"));
  ASSERT_TRUE(first.Execute("insert into hfmx (DJID, HFID) values ('501', '1'), ('507', '1')"));
  ASSERT_TRUE(first.Execute("insert into ygjlcf (DJID, TYPE) values ('501', '2'), ('507', '2')"));
  ASSERT_TRUE(first.Execute("insert into khlx (DJID) values ('501'), ('507')"));
  ASSERT_TRUE(first.Execute("insert into gzmx (DJID) values ('501'), ('507')"));
  struct Case {
    const char* what;
    const char* locking;                 // the first desk's statement, its transaction left open
    std::vector<const char*> meanwhile;  // another desk's statements on other records
  };
  const Case cases[] = {
      {"a part's stock in a warehouse",
       "select * from pjkc  where pjid ='40' AND KFID = '1' for update",
       {"update pjkc set Qty = Qty - 1 where KFID = '1' AND PJID = '43'",
        "select * from pjkc  where pjid ='40' AND KFID = '2' for update"}},
      {"an order's appointment reminder", "delete from tctx where DJID ='501' and KID ='预约'",
       {"delete from tctx where DJID ='507' and KID ='预约'",
        "insert into tctx (DJID, KID) values ('509', '预约')"}},
      {"a money document's draft postings", "delete from cg_djfygl where DJID = '501'",
       {"delete from cg_djfygl where DJID = '507'"}},
      {"a money document's draft money lines", "delete from cg_sfkmx where DJID = '501'",
       {"delete from cg_sfkmx where DJID = '507'"}},
      {"an order's old-parts intake",
       "select ID,BH,KFID from wxsj where ZDYGID ='501' and KID ='37' for update",
       {"select ID,BH,KFID from wxsj where ZDYGID ='507' and KID ='37' for update",
        "update wxsj set KFID = '2' where ID = '602'"}},
      {"the documents a deleted settlement marked", "update wxsj set JSID = '' where JSID = '900'",
       {"select ID from wxsj where ID = '612' for update"}},
      {"the documents a deleted wage sheet marked", "update wxsj set JSBH = '' where JSBH = 'JS900'",
       {"select ID from wxsj where ID = '612' for update"}},
      {"a record kind's counter", "update klb set NO = NO + 1 where KMC = 'vz_a'",
       {"select * from klb where ID = '9002' for update"}},
      {"a follow-up visit's answers", "select 1 from hfmx where DJID = '501' for update",
       {"delete from hfmx where DJID = '507'"}},
      {"a complaint's penalties", "delete from ygjlcf where DJID = '501' and (TYPE='2' or TYPE='3')",
       {"delete from ygjlcf where DJID = '507' and (TYPE='2' or TYPE='3')"}},
      {"an order's contact cards", "delete from khlx where DJID = '501'", {"delete from khlx where DJID = '507'"}},
      {"a wage sheet's lines", "delete from gzmx where DJID = '501'", {"delete from gzmx where DJID = '507'"}},
  };
  const auto run = [](MysqlConnection& db, std::string_view statement) {
    return statement.starts_with("select") ? db.Query(statement).has_value() : db.Execute(statement);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(first.Begin());
    ASSERT_TRUE(run(first, c.locking)) << first.error();
    ASSERT_TRUE(second.Begin());
    for (const char* statement : c.meanwhile)
      EXPECT_TRUE(run(second, statement)) << statement << ": " << second.error();
    ASSERT_TRUE(second.Rollback());
    ASSERT_TRUE(first.Rollback());
  }
}

TEST(CompanyIndexesTest, AddsTheColumnsAnOlderDatabaseLacksOnce) {
  TestCompanyDatabase company("columns");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  std::vector<std::string> log;
  const auto record = [&](const std::string& line) { log.push_back(line); };
  std::string error;
  EXPECT_TRUE(AddMissingCompanyColumns(db, record, error).empty());
  EXPECT_EQ(error, "");

  // The widest table takes a column it lacks on a server whose InnoDB checks row sizes strictly (its
  // default), which refuses any ALTER of that table made under the session's own setting.
  ASSERT_EQ(testing_support::Value(db, "select @@global.innodb_strict_mode"), "1");
  ASSERT_TRUE(db.Execute("set statement innodb_strict_mode=OFF for alter table wxsj drop column JFSM"));
  EXPECT_EQ(AddMissingCompanyColumns(db, record, error), (std::vector<std::string>{"wxsj.JFSM"}));
  EXPECT_EQ(error, "");
  log.clear();

  // A database from before the part lines said what they moved, with lines stored then: an order's
  // (its kind counts stock), a parts request's (it does not), a sale's under a stored layout that
  // stops counting, an order's old-part intake line under an intake layout that does not count (the
  // order's save moved it all the same) and a line of no document.
  ASSERT_TRUE(db.Execute("alter table wxmx drop column KCSL, drop column GDMXID"));
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, ZDYGID) values (81, '1', ''), (82, '31', ''), "
                         "(83, '3', ''), (84, '37', '81')"));
  ASSERT_TRUE(db.Execute("insert into sysinfo (BH, SZ) values ('xs', '{B:{iq:0}}'), ('jjrk', '{B:{iq:0}}')"));
  ASSERT_TRUE(db.Execute("insert into wxmx (ID, DJID, KID, SL) values (91, '81', '1', -3), (92, '82', '31', 2), "
                         "(93, '83', '3', -4), (94, '84', '37', 3), (95, '1', '', 3)"));
  EXPECT_EQ(AddMissingCompanyColumns(db, record, error),
            (std::vector<std::string>{"wxmx.KCSL", "wxmx.GDMXID"}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(log, (std::vector<std::string>{"添加字段 wxmx.KCSL (double)", "配件明细补记出入库数量：5 行",
                                           "添加字段 wxmx.GDMXID (varchar(25))"}));
  // Each older line says once what its save moved; a new one takes the link's empty default.
  const auto stored = db.Query("select group_concat(concat(ID, ':', KCSL) order by ID), max(GDMXID) from wxmx");
  ASSERT_TRUE(stored) << db.error();
  EXPECT_EQ(stored->rows[0][0].value_or(""), "91:-3,92:0,93:0,94:3,95:0");
  EXPECT_EQ(stored->rows[0][1].value_or("x"), "");

  log.clear();
  EXPECT_TRUE(AddMissingCompanyColumns(db, record, error).empty());
  EXPECT_TRUE(log.empty());

  // A host stopped halfway through the fill (one line filled): the lines have no KCSL yet, so none reads
  // as having moved nothing, and the next start fills the rest and names the column.
  ASSERT_TRUE(db.Execute("alter table wxmx drop column KCSL, add column KCSL_fill double"));
  ASSERT_TRUE(db.Execute("update wxmx set KCSL_fill = -3 where ID = 91"));
  EXPECT_EQ(AddMissingCompanyColumns(db, record, error), (std::vector<std::string>{"wxmx.KCSL"}));
  EXPECT_EQ(error, "");
  const auto resumed = db.Query(
      "select group_concat(concat(ID, ':', KCSL) order by ID), (select count(*) from information_schema.COLUMNS "
      "where TABLE_SCHEMA = database() and TABLE_NAME = 'wxmx' and COLUMN_NAME = 'KCSL_fill') from wxmx");
  ASSERT_TRUE(resumed) << db.error();
  EXPECT_EQ(resumed->rows[0][0].value_or(""), "91:-3,92:0,93:0,94:3,95:0");
  EXPECT_EQ(resumed->rows[0][1].value_or(""), "0");
}

TEST(CompanyIndexesTest, VoucherLinesWithoutAStoreTakeTheirVouchersOnce) {
  TestCompanyDatabase company("linestores");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  // An expense voucher of store 3 whose lines were saved without a store, one line already with one,
  // and a sale whose line stays as it is.
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, MDID) values (71, '21', '3'), (72, '3', '4')"));
  ASSERT_TRUE(
      db.Execute("insert into djfygl (DJID, ZHID, JE, MDID) values ('71', '8301', '5', ''), "
                 "('71', '101', '5', '9'), ('72', '19', '7', '')"));
  ASSERT_TRUE(db.Execute("insert into cg_djfygl (DJID, ZHID, JE, MDID) values ('71', '8301', '5', '')"));
  ASSERT_TRUE(db.Execute("insert into sfkmx (DJID, ZHID, JE, MDID) values ('71', '284', '-5', '')"));
  std::string error;
  EXPECT_EQ(FillVoucherLineStores(db, error), 3u);
  EXPECT_EQ(error, "");
  const auto stores = db.Query(
      "select concat_ws(',', (select group_concat(MDID order by ID) from djfygl), (select MDID from "
      "cg_djfygl), "
      "(select MDID from sfkmx))");
  ASSERT_TRUE(stores) << db.error();
  EXPECT_EQ(stores->rows[0][0].value_or(""), "3,9,,3,3");
  EXPECT_EQ(FillVoucherLineStores(db, error), 0u);
}

TEST(CompanyIndexesTest, EveryDatabaseOfTheAccountFileIsVisitedAndAnUnreachableOneIsLogged) {
  TestCompanyDatabase company("indexaccounts", true);
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  ASSERT_TRUE(db.Execute("alter table wxsj drop index wxsj_rq"));
  ASSERT_TRUE(db.Execute("alter table sfkmx drop index sfkmx_djid"));
  // A daily income voucher of store 2 whose line was saved without a store: the start gives it one.
  ASSERT_TRUE(db.Execute("insert into wxsj (ID, KID, MDID) values (81, '7', '2')"));
  ASSERT_TRUE(db.Execute("insert into djfygl (DJID, ZHID, JE, MDID) values ('81', '8201', '6', '')"));
  // Tables a client turned to engines without transactions: the start turns them back, first thing.
  ASSERT_TRUE(db.Execute("alter table kfsj engine=MyISAM"));
  ASSERT_TRUE(db.Execute("alter table dqlb engine=Aria"));
  // A second account whose database is gone, listed first.
  const std::string accounts = company.accounts().string();
  std::string text;
  {
    std::ifstream in(accounts);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(accounts) << "[gone_db]\nuser=vz_gone_db\npassword=nothing\n" << text;

  std::vector<std::string> log;
  const TestDatabaseServer server;
  InstallCompanyMigrations(server.RootSettings().user, server.RootSettings().password);
  UpgradeCompanyDatabases(company.folder(), [&](const std::string& line) {
    if (line.find("：升级") == std::string::npos) log.push_back(line);
  });
  ASSERT_EQ(log.size(), 6u);
  EXPECT_TRUE(log[0].starts_with("数据库 gone_db：未能连接：")) << log[0];
  EXPECT_EQ(log[1], "数据库 " + company.name() + "：表 dqlb 的存储引擎是 Aria，不能回滚，改为 InnoDB");
  EXPECT_EQ(log[2], "数据库 " + company.name() + "：表 kfsj 的存储引擎是 MyISAM，不能回滚，改为 InnoDB");
  EXPECT_EQ(log[3], "数据库 " + company.name() + "：添加索引 wxsj.wxsj_rq (RQ)");
  EXPECT_EQ(log[4], "数据库 " + company.name() + "：添加索引 sfkmx.sfkmx_djid (DJID)");
  EXPECT_EQ(log[5], "数据库 " + company.name() + "：收支单明细补记门店：1 行");
  EXPECT_FALSE(Readiness().Served("gone_db"));
  EXPECT_TRUE(Readiness().Served(company.name()));
  const auto engines = db.Query(
      "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and ENGINE <> 'InnoDB'");
  ASSERT_TRUE(engines) << db.error();
  EXPECT_EQ(engines->rows[0][0].value_or(""), "0");
  EXPECT_TRUE(IndexNames(db).contains("wxsj_rq"));
  EXPECT_TRUE(IndexNames(db).contains("sfkmx_djid"));
  const auto store = db.Query("select MDID from djfygl where DJID='81'");
  ASSERT_TRUE(store) << db.error();
  EXPECT_EQ(store->rows[0][0].value_or(""), "2");
}

}  // namespace
}  // namespace vz
