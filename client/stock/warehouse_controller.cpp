/*
 * Turns the warehouse windows' input into SQL and stored rows, and listed rows into grid texts.
 * The list side builds a filter, appends it to the joined select and maps a result row to cells.
 * The editor side gets the free employees, a proposed code and the attributes of a chosen kind,
 * then passes its input to Save, which checks it, fills the record and inserts or updates.
 */
#include "client/stock/warehouse_controller.h"

#include <chrono>

#include "client/documents/record_numbering.h"
#include "client/documents/table_gateway.h"
#include "client/shell/date_texts.h"
#include "client/shell/grid_utilities.h"
#include "client/stock/catalog_pattern.h"
#include "common/text.h"

namespace vz {

namespace {

std::string AttributeText(const std::string& value, const std::vector<std::string>& texts) {
  // Stored values count from 0 and text items from 1: "1" asks for item 2, which is 员工库 for SX1.
  return GetArrayTextItem(static_cast<int>(LeadingInteger(value)) + 1, texts);
}

}  // namespace

std::string WarehouseFilterSql(const WarehouseFilter& filter) {
  std::string sql = " where kfsj.MC like'%" + EscapeSqlLike(filter.name) + "%'";
  if (!filter.include_hidden) sql += " and kfsj.XS <> '真'";
  // Item 0 adds no condition; item 2, 员工库, becomes SX1 = '1'.
  if (filter.owner_item == 1 || filter.owner_item == 2)
    sql += " and SX1 = '" + std::to_string(filter.owner_item - 1) + "'";
  if (filter.condition_item == 1 || filter.condition_item == 2)
    sql += " and SX2 = '" + std::to_string(filter.condition_item - 1) + "'";
  return sql;
}

std::string WarehouseListSql(std::string_view filter) {
  return " select kfsj.ID as kfid,kfsj.BH,kfsj.MC,KFDZ,kfsj.DH,YGID,LXR,kfsj.BZ,kfsj.XS,SX1,SX2,SXYGID,"
         "ygsj.MC as ygmc from kfsj left join ygsj on kfsj.SXYGID=ygsj.ID " +
         std::string(filter);
}

// The order must match the grid's columns; the list reads the ID back from column 7.
std::vector<std::string> WarehouseCells(const Row& warehouse) {
  return {warehouse.Get("BH"),
          warehouse.Get("MC"),
          AttributeText(warehouse.Get("SX1"), kWarehouseOwnerTexts),
          AttributeText(warehouse.Get("SX2"), kWarehouseConditionTexts),
          warehouse.Get("ygmc"),
          warehouse.Get("DH"),
          warehouse.Get("KFDZ"),
          warehouse.Get("kfid")};
}

bool NewWarehouseKind(int new_kind, WarehouseKind& kind) {
  switch (new_kind) {
    case 1:
      kind = {0, 0};
      return true;
    case 2:
      kind = {1, 0};
      return true;
    case 3:
      kind = {0, 1};
      return true;
    default:
      return false;
  }
}

WarehouseController::WarehouseController(TableGateway& gateway) : gateway_(gateway) {}

RowSet WarehouseController::FreeEmployees() {
  return gateway_.QueryEmployees(
      " SELECT ID,MC FROM ygsj WHERE ID NOT IN (SELECT sxygid FROM kfsj) and XS<>'真'");
}

std::string WarehouseController::NextCode() {
  return NextRecordCode(gateway_, "kfsj", "KF", LocalToday());
}

std::string WarehouseController::Save(Row& record, Row& shown, const WarehouseEditInput& input) {
  if (input.name.empty()) return std::string(kWarehouseNameRequiredText);
  if (input.owner_item == 1 && input.holder_id < 0) return std::string(kStaffWarehouseHolderText);
  // From here on the record is changed even if the code check below refuses it; a retry sets the
  // same fields again.
  record.Set("BH", input.code);
  record.Set("MC", input.name);
  record.Set("LXR", "");
  record.Set("YGID", std::to_string(input.manager_id));
  record.Set("KFDZ", input.address);
  record.Set("DH", input.phone);
  record.Set("BZ", input.memo);
  record.Set("XS", input.out_of_use ? "真" : "假");
  record.Set("SX1", std::to_string(input.owner_item));
  record.Set("SX2", std::to_string(input.condition_item));
  record.Set("SXYGID", std::to_string(input.holder_id));
  // Leaves out the record's own ID, so a stored warehouse can keep its code; a new one compares
  // with 0.
  const Row same = gateway_.FindWarehouse(" where BH='" + EscapeSqlText(input.code) + "' and ID<>'" +
                                          std::to_string(std::max<long long>(0, record.GetID())) + "'");
  if (same.GetID() > 0)
    return std::string(kCodeTakenText);
  if (record.GetID() > 0) return UpdateStoredRecord(gateway_, GatewayTable::kKfsj, record, shown);
  // The kfsj counter advances only after the insert succeeded, so a failed insert uses up no
  // number.
  if (std::string error = gateway_.InsertWarehouse(record); !error.empty()) return error;
  return gateway_.UpdateDocumentKinds(" NO=NO+1,RQ='" + FormatDateText(GetSessionDateTime(), 0) +
                                      "' WHERE KMC='kfsj'");
}

}  // namespace vz
