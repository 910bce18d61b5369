// An older company database of several thousand work orders, whose parts steps (退旧, 核销) ran before
// the part lines said what they moved, brought up to date by the hosts that start on it: once, by one
// host at a time, before anyone logs in; a host killed in the middle leaves what a clean start leaves,
// and a restart later rewrites nothing, whatever master data changed since.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client/data/data_service.h"
#include "client/data/testing/company_host.h"
#include "common/json_object.h"
#include "common/login_refusals.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/mysql_connection.h"
#include "server/provisioning/company_migrations.h"
#include "server/request/testing/host_process.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

constexpr int kOrders = 3000;
constexpr int kFirstOrder = 100000;
constexpr int kFirstIntake = 200000;

// The rows every order shares: the technicians, their warehouses and the three parts.
struct Masters {
  std::string technician, other_technician, company, staff, other_staff, old, p1, p2, p3;
};

// A company database, root's link into it and the host serving it.
struct Site {
  testing_support::CompanyHost& host;
  MysqlConnection& db;

  void Run(const std::string& sql) { EXPECT_TRUE(db.Execute(sql)) << sql.substr(0, 200) << ": " << db.error(); }
  std::string Insert(const std::string& sql) {
    Run(sql);
    return std::to_string(db.last_insert_id());
  }
  std::string Value(const std::string& sql) {
    const auto result = db.Query(sql);
    EXPECT_TRUE(result) << sql.substr(0, 200) << ": " << db.error();
    return result && !result->rows.empty() ? result->rows[0][0].value_or("") : std::string();
  }

  // The database as an older host left it (no record of migrations, lines without KCSL and GDMXID, the
  // lines' and the technicians' index missing), holding kOrders work orders written by the older parts
  // steps: each with technician 张三 (the first order also 李四, second), whose warehouse 张三库 lent P1
  // and P2:
  // - P1 given back (退旧): filed in the order's own old-part intake, KCSL unknown;
  // - P2 written off (核销): the pieces left 张三库, the line kept 总仓库;
  // - P3 fitted from 总仓库, its old part ticked 旧件入库 (the order's intake).
  Masters BuildOlderDatabase() {
    host.StopHost();
    Masters m;
    Run("drop table if exists vzmigration");
    Run("alter table wxmx drop column KCSL, drop column GDMXID, drop index wxmx_djid");
    Run("alter table wxyg drop index wxyg_djid");
    m.technician = Insert("insert into ygsj (BH,MC) values ('MG-1','张三')");
    m.other_technician = Insert("insert into ygsj (BH,MC) values ('MG-2','李四')");
    m.company = Insert("insert into kfsj (BH,MC,SX1,SX2,XS) values ('MG-Z','总仓库','0','0','')");
    m.staff = Insert("insert into kfsj (BH,MC,SX1,SX2,XS,SXYGID) values ('MG-S','张三库','0','0','','" +
                     m.technician + "')");
    m.other_staff = Insert("insert into kfsj (BH,MC,SX1,SX2,XS,SXYGID) values ('MG-L','李四库','0','0','','" +
                           m.other_technician + "')");
    m.old = Insert("insert into kfsj (BH,MC,SX1,SX2,XS) values ('MG-J','旧件库','0','1','')");
    const auto part = [&](const char* name, std::initializer_list<std::pair<std::string, const char*>> stock) {
      const std::string id = Insert(std::string("insert into pjsj (BH,MC) values ('") + name + "','" + name + "')");
      for (const auto& [warehouse, quantity] : stock)
        Insert("insert into pjkc (PJID,KFID,Qty,JJSL,Price) values ('" + id + "','" + warehouse + "','" +
               (warehouse == m.old ? "0" : quantity) + "','" + (warehouse == m.old ? quantity : "0") + "','5')");
      return id;
    };
    m.p1 = part("MG-退旧", {{m.company, "1000"}, {m.staff, "1000"}, {m.old, "500"}});
    m.p2 = part("MG-核销", {{m.company, "1000"}, {m.staff, "1000"}});
    m.p3 = part("MG-旧件", {{m.company, "1000"}, {m.old, "500"}});
    const std::string seq = " from seq_1_to_" + std::to_string(kOrders);
    const std::string order = "(" + std::to_string(kFirstOrder) + "+seq)";
    const std::string intake = "(" + std::to_string(kFirstIntake) + "+seq)";
    const std::string bh = "concat('MG-',seq)";
    Run("insert into wxsj (ID,KID,BH,SH,KFID,FPKFID) select " + order + ",'1'," + bh + ",'1','" + m.company +
        "','" + m.old + "'" + seq);
    Run("insert into wxyg (DJID,YGID) select " + order + ",'" + m.technician + "'" + seq);
    Run("insert into wxyg (DJID,YGID) values ('" + std::to_string(kFirstOrder + 1) + "','" + m.other_technician +
        "')");
    Run("insert into wxmx (DJID,KID,BH,PJID,KFID,SL,XSL,DJ,JE,TDWID,ZT) select " + order + ",'1'," + bh + ",'" +
        m.p1 + "','" + m.staff + "','1','','20','-20','6','退旧'" + seq);
    Run("insert into wxmx (DJID,KID,BH,PJID,KFID,SL,XSL,DJ,JE,TDWID,ZT) select " + order + ",'1'," + bh + ",'" +
        m.p2 + "','" + m.company + "','-1','','5','-5','7','核销'" + seq);
    Run("insert into wxmx (DJID,KID,BH,PJID,KFID,SL,DJ,JE,JJRK) select " + order + ",'1'," + bh + ",'" + m.p3 +
        "','" + m.company + "','-1','8','-8','真'" + seq);
    Run("insert into wxsj (ID,KID,NO,BH,SH,KFID,ZDYGID,GDID,GDBH,HJJE,BCJS) select " + intake + ",'37',seq," +
        "concat(" + bh + ",'-J'),'3','" + m.old + "'," + order + "," + order + "," + bh + ",'28','28'" + seq);
    for (const auto& [p, amount, state] : {std::tuple{m.p3, "8", "旧件"}, std::tuple{m.p1, "20", ""}})
      Run("insert into wxmx (DJID,KID,BH,PJID,KFID,SL,DJ,JE,ZT,GDID,SH) select " + intake + ",'37',concat(" + bh +
          ",'-J'),'" + p + "','" + m.old + "','1','" + amount + "','" + amount + "','" + state + "'," + order +
          ",'3'" + seq);
    return m;
  }

  // Waits until every migration is recorded and no host holds the database's lock; false after 3 minutes.
  bool WaitForMigrations() {
    const std::string done =
        "select (select count(*) from information_schema.TABLES where TABLE_SCHEMA = "
        "database() and TABLE_NAME = 'vzmigration') = 1 and (select count(*) from "
        "vzmigration) = " +
        std::to_string(CompanyMigrationNames().size());
    for (auto end = std::chrono::steady_clock::now() + 180s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(200ms)) {
      const auto result = db.Query(done);
      if (result && !result->rows.empty() && result->rows[0][0].value_or("") == "1" &&
          MigrationLockHold(db, host.database(), 0).taken())
        return true;
    }
    return false;
  }

  // What the migrations leave, read without the IDs that auto-increment gives new rows.
  std::string EndState() {
    // Checksums that need no sort: a large sorted list would go through a temporary file.
    return Value(
        "select concat_ws('|', (select count(*) from wxsj), (select sum(HJJE) from wxsj), (select sum(BCJS) from "
        "wxsj), (select sum(CLF) from wxsj), (select sum(crc32(concat_ws(':', KID, NO, BH, ifnull(GDID,''), "
        "ifnull(ZDYGID,''), SH, KFID))) from wxsj), (select sum(crc32(concat_ws(':', h.KID, h.BH, l.PJID, "
        "l.KFID, l.SL, ifnull(l.KCSL,'-'), l.JE, ifnull(l.ZT,''), l.BH))) from wxmx l join wxsj h on h.ID = "
        "l.DJID), (select group_concat(NAME order by NAME) from vzmigration), (select count(*) from information_schema.STATISTICS where TABLE_SCHEMA = database()), "
        "(select group_concat(COLUMN_NAME order by COLUMN_NAME) from information_schema.COLUMNS where "
        "TABLE_SCHEMA = database() and TABLE_NAME = "
        "'wxmx'))");
  }
};

class OlderDatabaseMigrationTest : public testing_support::CompanyRowsTest {
 protected:
  OlderDatabaseMigrationTest() : CompanyRowsTest("olderdb") {}

  Site site() { return {host_, db_}; }

  // Logs the administrator in on a new link: "" when accepted, else the host's refusal.
  std::string LogIn(std::unique_ptr<DataClient>& client) {
    client = host_.Link();
    DataService login(*client);
    const Row admin =
        login.LogIn("", testing_support::kAdminCode, testing_support::kAdminPassword, host_.database());
    return admin.Get("ID").empty() ? login.GetLastError() + " " + client->GetLastError() : std::string();
  }

  std::string Stock(const std::string& part, const std::string& warehouse) {
    return Value("select ifnull(Qty,0) + ifnull(JJSL,0) from pjkc where KFID='" + warehouse + "' and PJID='" +
                 part + "'");
  }
};

// Two hosts started at once on the older database: the migrations are run once, by one of them, and
// every order is brought under today's rules; a delbill then gives each warehouse what it is owed.
TEST_F(OlderDatabaseMigrationTest, TwoHostsStartedTogetherMigrateOnceAndADelbillGivesEachWarehouseItsDue) {
  const Masters m = site().BuildOlderDatabase();
  testing_support::HostProcess second(host_.database() + "_2");
  second.Stop();
  std::filesystem::copy_file(host_.HostFolder() / std::string(kCompanyAccountFileName),
                             second.folder() / std::string(kCompanyAccountFileName));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(second.StartAgain());
  ASSERT_EQ(host_.StartHostAgain("listening"), "");
  ASSERT_TRUE(site().WaitForMigrations())
      << "recorded: " << site().Value("select group_concat(NAME) from vzmigration") << "\n"
      << host_.HostOutput() << second.Output();
  std::cout << "migrations of " << kOrders << " orders: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
            << " ms" << std::endl;

  EXPECT_EQ(Value("select count(distinct HOST) from vzmigration"), "1") << "the steps of one run";
  EXPECT_EQ(Value("select count(*) from wxmx where TDWID='6' and KCSL=-1"), std::to_string(kOrders));
  EXPECT_EQ(Value("select count(*) from wxmx where TDWID='7' and KFID='" + m.staff + "'"), std::to_string(kOrders));
  // The older steps wrote their word over the line's payer: each step line names a payer again.
  EXPECT_EQ(Value("select count(*) from wxmx where TDWID in ('6','7') and ZT in ('退旧','核销')"), "0");
  // The 退旧 line's amount takes its quantity's sign, and each order's 材料费 is what its lines add:
  // 20 given back, 5 written off and 8 fitted.
  EXPECT_EQ(Value("select count(*) from wxmx where TDWID='6' and JE=20 and ZT='用户结算'"),
            std::to_string(kOrders));
  EXPECT_EQ(Value("select count(*) from wxsj where KID='1' and CLF=33"), std::to_string(kOrders));
  EXPECT_EQ(Value("select count(*) from wxsj where KID='37' and ifnull(ZDYGID,'')='' and HJJE=20"),
            std::to_string(kOrders));
  EXPECT_EQ(Value("select count(*) from wxsj where KID='37' and ZDYGID<>'' and HJJE=8"), std::to_string(kOrders));

  std::unique_ptr<DataClient> client;
  ASSERT_EQ(LogIn(client), "");
  const std::string before = Stock(m.p1, m.company) + " " + Stock(m.p1, m.staff) + " " + Stock(m.p1, m.old) + " " +
                             Stock(m.p2, m.company) + " " + Stock(m.p2, m.staff) + " " + Stock(m.p3, m.company) +
                             " " + Stock(m.p3, m.old);
  EXPECT_EQ(before, "1000 1000 500 1000 1000 1000 500");
  // Each delete: the lent pieces are the technician's again, the old part given back stays with its own
  // intake, the fitted part is back in 总仓库 and its ticked old part leaves with the order's intake. The
  // first order, with a second technician, gives its written-off piece back to the first one's warehouse.
  const struct {
    int order;
    const char* stock;
  } deletes[] = {{kFirstOrder + 7, "1000 1001 500 1000 1001 1001 499"},
                 {kFirstOrder + 1, "1000 1002 500 1000 1002 1002 498"}};
  for (const auto& deleted : deletes) {
    SCOPED_TRACE(deleted.order);
    JsonObject reply;
    std::string request = "sign=delbill&sql=" + std::to_string(deleted.order);
    reply.Parse(client->Request(request));
    ASSERT_EQ(reply.GetValue("code") + " " + reply.GetValue("message"), "200 ");
    EXPECT_EQ(Stock(m.p1, m.company) + " " + Stock(m.p1, m.staff) + " " + Stock(m.p1, m.old) + " " +
                  Stock(m.p2, m.company) + " " + Stock(m.p2, m.staff) + " " + Stock(m.p3, m.company) + " " +
                  Stock(m.p3, m.old),
              deleted.stock);
  }
  EXPECT_EQ(Value("select count(*) from pjkc where KFID='" + m.other_staff + "' and PJID='" + m.p2 +
                  "' and ifnull(Qty,0) + ifnull(JJSL,0) <> 0"),
            "0")
      << "the second technician's warehouse took a piece";
}

// While the database's migrations are under way (here: another host holds their lock), a login is
// refused with the message the desk waits on; once they are done the same login is accepted.
TEST_F(OlderDatabaseMigrationTest, ALoginDuringTheMigrationsIsRefusedWithTheMessageThenAccepted) {
  site().BuildOlderDatabase();
  MysqlConnection other_host;
  ASSERT_TRUE(host_.Connect(other_host));
  auto held = std::make_unique<MigrationLockHold>(other_host, host_.database(), 0, "升级");
  ASSERT_TRUE(held->taken()) << held->error();
  ASSERT_EQ(host_.StartHostAgain("listening"), "");
  std::unique_ptr<DataClient> client;
  const std::string refusal = LogIn(client);
  EXPECT_NE(refusal.find(kDatabaseUpgradingText), std::string::npos) << refusal;
  EXPECT_EQ(Value("select count(*) from information_schema.COLUMNS where TABLE_SCHEMA = database() and "
                  "TABLE_NAME = 'wxmx' and COLUMN_NAME = 'KCSL'"),
            "0")
      << "nothing ran beside the other host";
  held.reset();
  ASSERT_TRUE(site().WaitForMigrations());
  EXPECT_EQ(LogIn(client), "");
  // The host's console said what it waited on, then where its run stood, step by step, to its end.
  const std::string said = "数据库 " + host_.database() + "：";
  const std::vector<std::string_view> steps = CompanyMigrationNames();
  char host_name[256] = {};
  ASSERT_EQ(gethostname(host_name, sizeof host_name - 1), 0);
  std::vector<std::string> lines = {said + "数据库锁由 " + host_name + ":" + std::to_string(getpid()) +
                                    "（升级，自 "};
  for (std::size_t n = 0; n < steps.size(); ++n)
    lines.push_back(said + "升级 " + std::to_string(n + 1) + "/" + std::to_string(steps.size()) + "：" +
                    std::string(steps[n]));
  lines.push_back(said + "升级完成");
  ASSERT_TRUE(host_.WaitForHostOutput(lines.back())) << host_.HostOutput();
  const std::string output = host_.HostOutput();
  std::size_t at = 0;
  for (const std::string& line : lines) {
    at = output.find(line, at);
    ASSERT_NE(at, std::string::npos) << "not said in order: " << line << "\n" << output;
  }
}

// A restart after an operator changed master data (张三库 no longer belongs to 张三) rewrites no line:
// the step that placed the 核销 lines by whose warehouse is whose ran once, when it was recorded.
TEST_F(OlderDatabaseMigrationTest, ARestartAfterAMasterRecordChangedRewritesNothing) {
  const Masters m = site().BuildOlderDatabase();
  ASSERT_EQ(host_.StartHostAgain("listening"), "");
  ASSERT_TRUE(site().WaitForMigrations());
  const std::string migrated = site().EndState();
  host_.StopHost();
  site().Run("update kfsj set SXYGID='' where ID='" + m.staff + "'");
  ASSERT_EQ(host_.StartHostAgain("listening"), "");
  std::unique_ptr<DataClient> client;
  ASSERT_EQ(LogIn(client), "") << "the login waits for the host's check of its database";
  EXPECT_EQ(site().EndState(), migrated);
  EXPECT_EQ(Value("select KFID from wxmx where TDWID='7' and DJID='" + std::to_string(kFirstOrder + 1) + "'"),
            m.staff)
      << "the first order's line, whose second technician's warehouse an older start would now pick";
}

// Where a host is killed during its migrations, and how the test holds it there: the database's lock
// or a statement on root's link that the host's step waits behind, and the text of the host's
// statement that waits.
struct KillPoint {
  const char* name;
  std::vector<std::string> hold;
  const char* waiting;  // LIKE pattern of the host's waiting statement
  const char* release;
  bool takes_lock = false;  // root's link holds the database's lock as another host would
};

const std::vector<KillPoint>& KillPoints() {
  static const std::vector<KillPoint> points = {
      {"WaitingForAnotherHost", {}, "%from `vzhost`.`dblock` where DB = % for update", "", true},
      {"AddingTheLinesColumn",
       {"start transaction", "select ID from wxmx limit 1"},
       "%alter table wxmx add column%",
       "rollback"},
      {"AddingTheTechniciansIndex",
       {"start transaction", "select ID from wxyg limit 1"},
       "ALTER TABLE wxyg ADD INDEX%",
       "rollback"},
      {"MovingReturnedPartsToTheirIntakes",
       {"start transaction", "select ID from klb where ID='37' for update"},
       "%from klb where ID =\'37\' for update%",
       "rollback"},
      {"ReplacingPrintForms", {"lock tables dylb write"}, "%from dylb%", "unlock tables"},
      // No earlier step writes a work order's head, so only the parts totals' update waits on this one;
      // the lines' payers and amounts are changed by then in the same transaction.
      {"FormingThePartsTotals",
       {"start transaction",
        "select ID from wxsj where ID='" + std::to_string(kFirstOrder + 1) + "' lock in share mode"},
       "update wxsj set CLF = %",
       "rollback"},
  };
  return points;
}

class KilledMigrationTest : public OlderDatabaseMigrationTest, public ::testing::WithParamInterface<KillPoint> {
 protected:
  // What a clean start leaves on the older database: alike in every database the suite builds.
  static std::string CleanEndState() {
    static const std::string state = [] {
      testing_support::CompanyHost host("olderclean");
      MysqlConnection db;
      if (!host.problem().empty() || !host.Connect(db)) return std::string("(no clean database)");
      Site clean{host, db};
      clean.BuildOlderDatabase();
      if (!host.StartHostAgain("listening").empty() || !clean.WaitForMigrations())
        return std::string("(the clean start failed)");
      return clean.EndState();
    }();
    return state;
  }
};

// A host killed while a step of its migrations waits, then started again, leaves the database as a clean
// start does: each step recorded once, no line moved twice, no intake made twice.
TEST_P(KilledMigrationTest, AHostKilledThereAndStartedAgainEndsAsACleanStart) {
  const KillPoint& point = GetParam();
  site().BuildOlderDatabase();
  MysqlConnection holder;
  ASSERT_TRUE(host_.Connect(holder));
  std::unique_ptr<MigrationLockHold> held;
  if (point.takes_lock) held = std::make_unique<MigrationLockHold>(holder, host_.database(), 0, "升级");
  ASSERT_TRUE(!held || held->taken()) << held->error();
  for (const std::string& statement : point.hold) ASSERT_TRUE(holder.Execute(statement)) << statement;
  ASSERT_EQ(host_.StartHostAgain("listening"), "");
  const std::string waiting_query =
      "select count(*) from information_schema.PROCESSLIST where ID <> connection_id() and INFO like '" +
      db_.Escape(point.waiting) + "'";
  bool waiting = false;
  for (auto end = std::chrono::steady_clock::now() + 120s; !waiting && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(50ms))
    waiting = Value(waiting_query) != "0";
  ASSERT_TRUE(waiting) << "the host never reached " << point.name;
  host_.KillHost();
  held.reset();
  ASSERT_TRUE(!*point.release || holder.Execute(point.release));
  ASSERT_EQ(host_.StartHostAgain("listening"), "");
  ASSERT_TRUE(site().WaitForMigrations()) << host_.HostOutput();
  EXPECT_EQ(site().EndState(), CleanEndState()) << point.name;
}

INSTANTIATE_TEST_SUITE_P(Points, KilledMigrationTest, ::testing::ValuesIn(KillPoints()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vz
