#include "client/stock/service_item_controller.h"

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr CatalogColumn kColumns[] = {
    {"", 40, ""},          {"编号", 80, "BH"},    {"名称", 280, "MC"}, {"服务费", 90, "JE"},
    {"品牌", 100, "ppmc"}, {"类别", 100, "lbmc"}, {"备注", 280, "BZ"}, {"", 0, "ID"},
};

constexpr std::string_view kListSelect =
    "SELECT fwxm.*,dqpp.mc AS ppmc ,dqlb.mc AS lbmc FROM ((fwxm LEFT JOIN dqpp ON fwxm.ppid = dqpp.id) LEFT "
    "JOIN dqlb ON fwxm.lbid=dqlb.id) where ";

}  // namespace

CatalogColumnSet ServiceItemColumns() {
  return kColumns;
}

ServiceItemController::ServiceItemController(DataService& service, TableGateway& gateway, int page_size)
    : service_(service), gateway_(gateway), pages_(service, page_size) {}

void ServiceItemController::Search(std::string_view code, std::string_view name, bool with_out_of_use) {
  std::string condition =
      "fwxm.BH like '%" + EscapeSqlLike(code) + "%' and fwxm.MC like '%" + EscapeSqlLike(name) + "%'";
  if (!with_out_of_use) condition += " and fwxm.XS <>'真'";
  pages_.SetSql(std::string(kListSelect) + condition + " order by fwxm.ID");
}

Pager ServiceItemController::LoadPage(int page) {
  return pages_.Load(page);
}

std::string ServiceItemController::SoftDelete(std::string_view id) {
  // The mark is written over the one read here, held: an item another desk deleted meanwhile is told,
  // and one it took out of use already stays as it is.
  const Row shown = gateway_.GetServiceItemById(id);
  if (std::string error = service_.GetLastError(); !error.empty()) return error;
  if (shown.GetID() < 1) return std::string(kRecordDeletedText);
  if (shown.Get("XS") == "真") return {};
  Row hidden;
  hidden.SetID(shown.GetID());
  hidden.Set("XS", "真");
  Row held;
  held.SetID(shown.GetID());
  held.Set("XS", shown.Get("XS"));
  return gateway_.UpdateHeldColumns(GatewayTable::kFwxm, hidden, held, {"XS"});
}

Row StartServiceItem(TableGateway& gateway, std::string_view id) {
  if (IsRecordId(id)) return gateway.GetServiceItemById(id);
  Row record;
  record.Set("BH", ProposeRecordCode(gateway, "fwxm", "FW"));
  return record;
}

std::string SaveServiceItem(TableGateway& gateway, Row& record, Row& shown) {
  if (record.Get("MC").empty()) return std::string(kServiceItemNameRequiredText);
  // The charge and the commission are amounts, commissions are summed from them: each is read as a
  // whole and stored as the value read. What an older version stored and the operator left stays.
  for (const auto& [key, caption] : kServiceItemAmounts) {
    const std::string typed = record.Get(key);
    if (std::string refusal = ChangedAmountRefusal(key, caption, typed, shown, {key}); !refusal.empty())
      return refusal;
    if (typed != shown.Get(key)) record.Set(key, TypedAmountText(typed));
  }
  // The code is compared exactly: two items may not share even an empty code.
  const Row same_code = gateway.FindServiceItem(" where BH='" + EscapeSqlText(record.Get("BH")) +
                                                "' and ID<>'" + std::to_string(record.GetID()) + "'");
  if (const std::string error = gateway.client().GetLastError(); !error.empty()) return error;
  if (same_code.GetID() > 0)
    return std::string(kServiceItemCodeTakenText);
  return record.GetID() <= 0 ? gateway.InsertServiceItem(record)
                             : UpdateStoredRecord(gateway, GatewayTable::kFwxm, record, shown);
}

Row ReadServiceItemForList(DataService& service, long long id) {
  const RowSet rows = service.SelectRows(std::string(kListSelect) + "fwxm.ID ='" + std::to_string(id) + "'");
  return rows.GetCount() == 1 ? rows.GetItem(1) : Row();
}

}  // namespace vz
