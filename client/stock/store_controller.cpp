/*
 * Reads, proposes, deletes and saves records of table mdxx for the store windows. An edit begins
 * with StartStore and ends with SaveStore, which updates a row that has an ID and inserts one that
 * has none. DeleteStore runs the in-use check on MDID before it touches the table.
 */
#include "client/stock/store_controller.h"

#include "client/data/data_client.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr CatalogColumn kColumns[] = {
    {"编号", 80, "BH"}, {"名称", 130, "MC"}, {"备注", 130, "BZ"}, {"ID", 0, "ID"}};

}  // namespace

CatalogColumnSet StoreColumns() {
  return kColumns;
}

RowSet ListStores(TableGateway& gateway, bool with_out_of_use) {
  return gateway.ListStores(std::string(with_out_of_use ? "" : " where XS <> '真'") + " order by ID");
}

bool DeleteStore(TableGateway& gateway, std::string_view id, std::string& error) {
  error.clear();
  const std::string number = std::to_string(LeadingInteger(id));
  if (!EnsureRecordUnused(gateway, "MDID", number)) return false;
  error = DeleteUnusedRecord(gateway, GatewayTable::kMdxx, "MDID", LeadingInteger(number));
  return error.empty();
}

Row StartStore(TableGateway& gateway, std::string_view id) {
  // Without a valid ID the row holds just a proposed code, so SaveStore inserts it.
  if (IsRecordId(id)) return gateway.GetStoreById(id);
  Row record;
  record.Set("BH", ProposeRecordCode(gateway, "mdxx", "MD"));
  return record;
}

std::string SaveStore(TableGateway& gateway, Row& record, Row& shown) {
  return record.GetID() > 0 ? UpdateStoredRecord(gateway, GatewayTable::kMdxx, record, shown)
                            : gateway.InsertStore(record);
}

}  // namespace vz
