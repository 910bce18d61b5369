/*
 * Builds the SQL that lists one group of wxxm items, pages through the result, and loads, saves
 * and deletes single items. Search sets the statement and reads the category names that LoadPage
 * then uses, so Search has to come first. The sort order is kept per group under the ini path:
 * RememberTitleClick writes it and the next Search reads it back.
 */
#include "client/stock/repair_item_controller.h"

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/lookup_lists.h"
#include "common/text.h"

namespace vz {

namespace {

constexpr RepairItemGroup kGroups[] = {
    {"  报修故障", "1010"}, {"  处理结果", "1030"}, {"  故障原因", "1015"},
    {"  维修措施", "1020"}, {"  故障部位", "1025"}, {"  超期原因", "1035"},
};

// LoadPage fills in "lbmc" from the category names; the other fields come with the wxxm row.
constexpr CatalogColumn kColumns[] = {
    {"代码", 80, "BH"},  {"项目名称", 280, "MC"},  {"类别", 100, "lbmc"},
    {"备注", 150, "BZ"}, {"APP", 40, "APP", "真"}, {"", 0, "ID"},
};

// The category title sorts by LBID, not by the name shown, so items of one category stand together
// but the names need not be alphabetical.
constexpr SortableTitle kSortTitles[] = {{"代码", "BH"}, {"项目名称", "MC"}, {"类别", "LBID"}};

}  // namespace

std::span<const RepairItemGroup> RepairItemGroups() {
  return kGroups;
}

CatalogColumnSet RepairItemColumns() {
  return kColumns;
}

std::span<const SortableTitle> RepairItemSortTitles() {
  return kSortTitles;
}

RepairItemController::RepairItemController(DataService& service, TableGateway& gateway,
                                           std::string sys_ini_path, int page_size)
    : service_(service),
      gateway_(gateway),
      sys_ini_path_(std::move(sys_ini_path)),
      pages_(service, page_size) {}

std::string RepairItemController::Search(std::string_view group_code, const RepairItemFilter& filter) {
  const std::string order = ReadSortOrder(sys_ini_path_, group_code, kSortTitles);
  // For group 1010, name "abc", category 7, brand 0 and no stored order, the conditions are
  // LBBM='1010' and MC like '%abc%' and LBID = '7', ordered by ID.
  std::string condition = "MC like '%" + EscapeSqlLike(filter.name) + "%'";
  if (filter.category_id > 0) condition += " and LBID = '" + std::to_string(filter.category_id) + "'";
  if (filter.brand_id > 0) condition += " and PPID = '" + std::to_string(filter.brand_id) + "'";
  categories_ = service_.SelectRows("select * from dqlb ");
  pages_.SetSql("select * from wxxm  where LBBM='" + EscapeSqlText(group_code) + "' and " + condition +
                (order.empty() ? std::string(" order by ID") : StatementOrder(order)));
  return SortMarker(order, kSortTitles);
}

Pager RepairItemController::LoadPage(int page) {
  Pager pager = pages_.Load(page);
  RowSet named;
  const RowSet rows = pager.GetRows();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    Row row = rows.GetItem(i);
    row.Set("lbmc", LookupNameById(categories_, row.Get("LBID")));
    named.Append(row);
  }
  pager.SetRows(named);
  return pager;
}

// One flag shared by all groups and controllers. It starts at 0, so the first click orders with 1
// and the second with 0.
int& RepairItemController::SortDirection() {
  static int direction = 0;
  return direction;
}

std::string RepairItemController::RememberTitleClick(std::string_view group_code,
                                                     std::string_view clicked_title) {
  int& direction = SortDirection();
  direction = direction == 0 ? 1 : 0;
  const std::string order = OrderForTitleClick(clicked_title, direction, kSortTitles);
  WriteSortOrder(sys_ini_path_, group_code, order);
  return order;
}

std::string RepairItemController::Delete(std::string_view id) {
  static_cast<void>(gateway_.DeleteRepairItemById(id));
  return service_.GetLastError();
}

// Without a usable id the new record holds only a proposed code in BH.
Row StartRepairItem(TableGateway& gateway, std::string_view id) {
  if (IsRecordId(id)) return gateway.GetRepairItemById(id);
  Row record;
  record.Set("BH", ProposeRecordCode(gateway, "wxxm", "XM"));
  return record;
}

// An insert leaves `shown` as it was; the editor closes or loads a fresh record afterwards.
std::string SaveRepairItem(TableGateway& gateway, Row& record, Row& shown) {
  return record.GetID() <= 0 ? gateway.InsertRepairItem(record)
                             : UpdateStoredRecord(gateway, GatewayTable::kWxxm, record, shown);
}

}  // namespace vz
