#include "server/provisioning/order_shipment_upgrade.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/backup_folder.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/company_migrations.h"
#include "server/provisioning/testing/backup.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/company_readiness.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using testing_support::ExportFolder;
using testing_support::Server;
using testing_support::TempFolder;
using testing_support::TestCompanyDatabase;

std::string ShippedValue(MysqlConnection& db, const std::string& sql) {
  const auto rows = db.Query(sql);
  EXPECT_TRUE(rows) << sql << ": " << db.error();
  return rows && !rows->rows.empty() ? rows->rows[0][0].value_or("NULL") : std::string();
}

constexpr const char* kShipments =
    "select ifnull(group_concat(concat_ws('/', DJID, HFJG, BFHR, HFXS, HFNR, HFSM) order by DJID), '') from "
    "wxhy";
constexpr const char* kVisits =
    "select group_concat(concat_ws('/', ID, HFJG, BFHR, HFXS, HFNR, HFSM, HFRY) order by ID) from wxsj";

// Work orders as the host before this step left them: 901 shipped with its carrier, way, vehicle and
// remark where the visit writes; 902 shipped and then visited (its state written over, its waybill and
// shipped line left); 903 visited, never shipped; 904 a sale, whose head keeps its shipment; 905 signed.
void SeedOldRows(MysqlConnection& db) {
  for (const char* sql :
       {"insert into wxsj (ID, KID, BH, HFJG, BFHR, HFXS, HFNR, HFSM, HFRY, FJPH) values "
        "(901, '1', 'W1', '2', '7802', '快递', '浙A1', '易碎', 'Lee', 'SF-001'), "
        "(902, '1', 'W2', '满意', 'Kim本人', '电话', '', '好', 'Lee', 'SF-002'), "
        "(903, '1', 'W3', '满意', 'Kim本人', '电话', '', '', 'Lee', ''), "
        "(904, '3', 'S4', '2', '7802', '快递', '', '', '', 'SF-004'), "
        "(905, '1', 'W5', '3', '7803', '', '', '', '', 'SF-005')",
        "insert into wxmx (DJID, KID, TDWID, SL, XSL, KCSL) values (902, '1', '', -1, -1, -1), "
        "(903, '1', '', -1, 0, -1)"}) {
    ASSERT_TRUE(db.Execute(sql)) << sql << ": " << db.error();
  }
}

TEST(OrderShipmentUpgradeTest, AShippedWorkOrdersFactsLeaveTheVisitsColumnsForItsOwnRowOnce) {
  TestCompanyDatabase company("shipmove");
  ASSERT_EQ(company.problem(), "");
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  // A database made before the table: it is made, with one row per order.
  ASSERT_TRUE(db.Execute("drop table wxhy"));
  ASSERT_EQ(MakeOrderShipmentTable(db), "");
  ASSERT_EQ(MakeOrderShipmentTable(db), "") << "run again";
  EXPECT_EQ(
      ShippedValue(db,
                   "select NON_UNIQUE from information_schema.STATISTICS where TABLE_SCHEMA = database() "
                   "and TABLE_NAME = 'wxhy' and INDEX_NAME = 'djid'"),
      "0");
  SeedOldRows(db);

  std::string error;
  const OrderShipmentUpgrade done = MoveWorkOrderShipments(db, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(done.moved, 2u);
  EXPECT_EQ(done.recovered, 1u);
  EXPECT_EQ(ShippedValue(db, kShipments), "901/2/7802/快递/浙A1/易碎,902/2////,905/3/7803///");
  // The visit's columns are the visit's: a shipped order shows no visit, a visited one keeps its own,
  // and the sale keeps its shipment in its head.
  EXPECT_EQ(ShippedValue(db, kVisits),
            "901//////Lee,902/满意/Kim本人/电话//好/Lee,903/满意/Kim本人/电话///Lee,904/2/7802/快递///,"
            "905//////");

  const OrderShipmentUpgrade again = MoveWorkOrderShipments(db, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(again.moved + again.recovered, 0u);
  EXPECT_EQ(ShippedValue(db, "select count(*) from wxhy"), "3");
}

// An archive written before the table lacks its file and its record lacks the steps: the restore empties
// the table instead of refusing, and the steps make its rows again from the archive's work orders.
TEST(OrderShipmentUpgradeTest, AnArchiveWrittenBeforeTheTableRestoresAndGetsItsShipmentsBack) {
  using namespace std::chrono_literals;
  TestCompanyDatabase company("shiprestore", true);
  ASSERT_EQ(company.problem(), "");
  const std::string name = company.name();
  const MysqlSettings root = Server().RootSettings();
  InstallCompanyMigrations(root.user, root.password);
  MysqlConnection db;
  ASSERT_TRUE(company.Connect(db));
  ASSERT_EQ(MigrateCompanyDatabase(root, name, {}), "");
  SeedOldRows(db);
  ASSERT_TRUE(db.Execute("delete from vzmigration where NAME like 'work-order-shipments-%'"));
  TempFolder work;
  ExportFolder exports(Server());
  const std::string written = work.File("written.qvk");
  ASSERT_EQ(WriteBackupArchive(db, written, name, exports.path()), "");
  const fs::path unpacked = work.File("unpacked");
  fs::create_directories(unpacked);
  ASSERT_TRUE(ExtractArchive(written, unpacked));
  ASSERT_TRUE(fs::remove(unpacked / "wxhy.txt"));
  const std::string older = work.File("older.qvk");
  ASSERT_TRUE(CompressFolder(unpacked, older));

  // Today's database: its steps done, a shipment of an order the archive does not know.
  ASSERT_EQ(MigrateCompanyDatabase(root, name, {}), "");
  ASSERT_TRUE(db.Execute("insert into wxhy (DJID, HFJG) values (999, '2')"));
  ASSERT_EQ(RestoreCompanyArchive(older, name, root, exports.path()), "");
  ASSERT_EQ(Readiness().AwaitServed(name, 30s), "");
  MysqlConnection after;
  ASSERT_TRUE(company.Connect(after));
  EXPECT_EQ(ShippedValue(after, kShipments), "901/2/7802/快递/浙A1/易碎,902/2////,905/3/7803///");
  EXPECT_EQ(ShippedValue(after, "select HFJG from wxsj where ID = 901"), "");
  EXPECT_EQ(ShippedValue(after, "select count(*) from vzmigration where NAME like 'work-order-shipments-%'"),
            "2");
}

}  // namespace
}  // namespace vz
