/*
 * Brings an older database to the layout where a work order's shipment has its own row. The first
 * function makes the table and its index where they are missing, and the second fills it from the
 * heads, so they run in that order. The fill copies the shipped heads, empties the copied columns,
 * then adds rows for orders whose state was overwritten.
 */
#include "server/provisioning/order_shipment_upgrade.h"

#include "common/company_schema.h"
#include "common/part_line_rule.h"
#include "server/provisioning/database_schema.h"

namespace vz {
namespace {

const TableDefinition* ShipmentTable() {
  for (const TableDefinition& table : CompanySchema())
    if (table.name == kOrderShipmentTable) return &table;
  return nullptr;
}

// The work orders of the head table `wxsj` that have no shipment row yet.
std::string WorkOrdersWithoutRow() {
  const std::string record(kOrderShipmentTable);
  // The not-exists test lets a second run insert nothing for an order already holding a row.
  return "trim(ifnull(wxsj.KID,'')) = '" + std::string(kWorkOrderKindText) +
         "' and not exists (select 1 from " + record + " where " + record + ".DJID = wxsj.ID)";
}

constexpr std::string_view kHeadShipped = "trim(ifnull(wxsj.HFJG,'')) in ('2','3')";

}  // namespace

std::string MakeOrderShipmentTable(MysqlConnection& connection) {
  const TableDefinition* table = ShipmentTable();
  if (table == nullptr) return "no shipment table in the schema";
  const auto found = connection.Query(
      "select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() and TABLE_NAME = '" +
      std::string(table->name) + "'");
  if (!found || found->rows.empty()) return connection.error();
  if (found->rows[0][0].value_or("0") == "0") {
    if (!connection.Execute(CreateTableStatement(*table))) return connection.error();
  }
  // Checked apart from the table, so a table that exists without its index still gets it.
  // STATISTICS holds one row per indexed column, so only a count of 0 means missing.
  const auto index = connection.Query(
      "select count(*) from information_schema.STATISTICS where TABLE_SCHEMA = database() and TABLE_NAME = "
      "'" +
      std::string(table->name) + "' and INDEX_NAME = '" + std::string(table->index.name) + "'");
  if (!index || index->rows.empty()) return connection.error();
  if (index->rows[0][0].value_or("0") == "0" && !connection.Execute(CreateIndexStatement(*table)))
    return connection.error();
  return {};
}

OrderShipmentUpgrade MoveWorkOrderShipments(MysqlConnection& connection, std::string& error) {
  OrderShipmentUpgrade done;
  const std::string record(kOrderShipmentTable);
  if (!connection.Execute(
          "insert into " + record +
          " (DJID,HFJG,BFHR,HFXS,HFNR,HFSM) select wxsj.ID, trim(wxsj.HFJG), ifnull(wxsj.BFHR,''), "
          "ifnull(wxsj.HFXS,''), ifnull(wxsj.HFNR,''), ifnull(wxsj.HFSM,'') from wxsj where " +
          std::string(kHeadShipped) + " and " + WorkOrdersWithoutRow())) {
    error = connection.error();
    return done;
  }
  done.moved = connection.affected_rows();
  // Must follow the insert, which reads these columns. Order 901 with HFJG '2' and BFHR '7802'
  // first gets its row, then both are blanked here.
  if (!connection.Execute("update wxsj set HFJG='',BFHR='',HFXS='',HFNR='',HFSM='' where " +
                          std::string(kHeadShipped) + " and trim(ifnull(wxsj.KID,'')) = '" +
                          std::string(kWorkOrderKindText) + "'")) {
    error = connection.error();
    return done;
  }
  // A visit saved after the shipment wrote over its state; the waybill and the lines it shipped remain.
  if (!connection.Execute(
          "insert into " + record +
          " (DJID,HFJG) select wxsj.ID, '2' from wxsj where trim(ifnull(wxsj.FJPH,'')) <> '' and " +
          WorkOrdersWithoutRow() + " and exists (select 1 from wxmx where wxmx.DJID = wxsj.ID and " +
          PartLineShippedSql("wxmx") + ")")) {
    // The counts may already hold moved orders here, so a caller judges failure by `error`, which
    // is left untouched on success.
    error = connection.error();
    return done;
  }
  // Orders copied by the first insert have rows by now, so none is counted in both figures.
  done.recovered = connection.affected_rows();
  return done;
}

}  // namespace vz
