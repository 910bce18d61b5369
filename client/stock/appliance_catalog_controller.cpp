/*
 * Turns a catalog mode into SQL and record operations, driven by one constant table. A search
 * joins the mode's select, the escaped name and an order into the page state; pages are then
 * loaded from that state, so a search has to come first. A title click changes only the stored
 * order, which the next search reads back. The free functions at the end serve the editors and
 * keep no state of their own.
 */
#include "client/stock/appliance_catalog_controller.h"

#include "client/data/data_service.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "common/pinyin_initials.h"
#include "common/text.h"

namespace vz {

namespace {

// The third value names the row field a column shows. SH also carries "1", the value that appears
// as a tick. The last column has width 0 and keeps the ID in the grid without showing it.
constexpr CatalogColumn kBrandColumns[] = {
    {"No", 25, ""},      {"编号", 100, "BH"},     {"名称", 200, "MC"}, {"首拼代码", 60, "SPYM"},
    {"备注", 200, "BZ"}, {"售后", 60, "SH", "1"}, {"", 0, "ID"},
};
constexpr CatalogColumn kCategoryColumns[] = {
    {"No", 25, ""},           {"编号", 100, "BH"}, {"名称", 200, "MC"},
    {"首拼代码", 60, "SPYM"}, {"备注", 200, "BZ"}, {"", 0, "ID"},
};
// The empty column at index 3 keeps 备注 at index 4, as in the other two modes. ppmc and lbmc are
// aliases from the joined select, not columns of dqxh.
constexpr CatalogColumn kModelColumns[] = {
    {"No", 25, ""},      {"编号", 100, "BH"},  {"名称", 200, "MC"},  {"", 0, ""},
    {"备注", 180, "BZ"}, {"厂家", 80, "ppmc"}, {"类别", 80, "lbmc"}, {"", 0, "ID"},
};

// Each select ends inside an open quote after '%, which Search has to close. The LEFT JOINs keep
// models whose brand or category ID matches no record, such as the -1 stored for an empty choice.
const ApplianceMode kModes[] = {
    {ApplianceKind::kBrand, "品牌", "品牌名称：", "dqpp", "P", "品牌编辑", kBrandColumns,
     "select * from dqpp  where MC like '%", " order by SH DESC,ID", Action::kEditBrands},
    {ApplianceKind::kCategory, "类别", "类别名称：", "dqlb", "L", "类别编辑", kCategoryColumns,
     "select * from dqlb  where MC like '%", " order by ID", Action::kEditApplianceKinds},
    {ApplianceKind::kModel, "型号", "型号名称：", "dqxh", "X", "型号编辑", kModelColumns,
     "SELECT dqxh.*,dqpp.mc AS ppmc,dqlb.mc AS lbmc FROM ((dqxh LEFT JOIN dqpp ON dqxh.ppid = dqpp.id) LEFT "
     "JOIN dqlb ON dqxh.lbid = dqlb.id) where dqxh.MC like '%",
     " order by ID", Action::kEditApplianceModels},
};

constexpr SortableTitle kSortTitles[] = {
    {"编号", "BH"}, {"名称", "MC"}, {"首拼代码", "SPYM"}, {"售后", "SH"}};

std::string ModeKey(const ApplianceMode& mode) {
  return std::to_string(static_cast<int>(mode.kind));
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and callers never free it. The
// value 0, which the window gives when no mode is chosen, finds nothing.
const ApplianceMode* FindApplianceMode(int value) {
  for (const ApplianceMode& mode : kModes) {
    if (static_cast<int>(mode.kind) == value) return &mode;
  }
  return nullptr;
}

std::span<const SortableTitle> ApplianceSortTitles() {
  return kSortTitles;
}

ApplianceCatalogController::ApplianceCatalogController(DataService& service, TableGateway& gateway,
                                                       std::string sys_ini_path, int page_size)
    : service_(service),
      gateway_(gateway),
      sys_ini_path_(std::move(sys_ini_path)),
      pages_(service, page_size) {}

std::string ApplianceCatalogController::Search(const ApplianceMode& mode, std::string_view typed_name) {
  // For brands, "abc" with no stored order gives "... where MC like '%abc%' order by SH DESC,ID".
  // With "order by BH desc" stored, the statement ends in "%'order by BH desc,ID" instead. A
  // stored text that is not a known order reads as empty and falls back on the default.
  const std::string order = ReadSortOrder(sys_ini_path_, ModeKey(mode), kSortTitles);
  // The typed name is matched literally; the order is one a title click wrote, spliced as stored.
  pages_.SetSql(std::string(mode.select_prefix) + EscapeSqlLike(typed_name) + "%'" +
                (order.empty() ? std::string(mode.default_order) : StatementOrder(order)));
  return SortMarker(order, kSortTitles);
}

Pager ApplianceCatalogController::LoadPage(int page) {
  return pages_.Load(page);
}

int& ApplianceCatalogController::SortDirection() {
  static int direction = 0;
  return direction;
}

std::string ApplianceCatalogController::RememberTitleClick(const ApplianceMode& mode,
                                                           std::string_view clicked_title) {
  // The flag is flipped before the order is built, so OrderForTitleClick gets the opposite of the
  // direction the page was just sorted in. The first click sorts descending with 0, flips the flag
  // to 1 and stores "order by BH desc"; passing the old value would store the wrong direction.
  int& direction = SortDirection();
  direction = direction == 0 ? 1 : 0;
  const std::string order = OrderForTitleClick(clicked_title, direction, kSortTitles);
  WriteSortOrder(sys_ini_path_, ModeKey(mode), order);
  return order;
}

// The field name is the one other tables use to point at the record. Models are checked too: a
// repair order that names one through XHID keeps it.
bool ApplianceCatalogController::MayDelete(const ApplianceMode& mode, std::string_view id) {
  switch (mode.kind) {
    case ApplianceKind::kBrand:
      return EnsureRecordUnused(gateway_, "PPID", id);
    case ApplianceKind::kCategory:
      return EnsureRecordUnused(gateway_, "LBID", id);
    case ApplianceKind::kModel:
      return EnsureRecordUnused(gateway_, "XHID", id);
  }
  return true;
}

std::string ApplianceCatalogController::Delete(const ApplianceMode& mode, std::string_view id) {
  switch (mode.kind) {
    // A brand, category or model is asked about its use again inside the delete's batch: a model, a part
    // or an order may have named it while the question was up.
    case ApplianceKind::kBrand:
      return DeleteUnusedRecord(gateway_, GatewayTable::kDqpp, "PPID", LeadingInteger(id));
    case ApplianceKind::kCategory:
      return DeleteUnusedRecord(gateway_, GatewayTable::kDqlb, "LBID", LeadingInteger(id));
    case ApplianceKind::kModel:
      return DeleteUnusedRecord(gateway_, GatewayTable::kDqxh, "XHID", LeadingInteger(id));
  }
  return service_.GetLastError();
}

Row StartApplianceRecord(TableGateway& gateway, const ApplianceMode& mode, std::string_view id) {
  if (IsRecordId(id)) {
    switch (mode.kind) {
      case ApplianceKind::kBrand:
        return gateway.GetBrandById(id);
      case ApplianceKind::kCategory:
        return gateway.GetApplianceCategoryById(id);
      case ApplianceKind::kModel:
        return gateway.GetApplianceModelById(id);
    }
  }
  // The new row gets no ID, which is how SaveApplianceRecord later knows to insert it. With brands
  // P001 to P003 stored, the proposed code is P004.
  Row record;
  record.Set("BH", ProposeRecordCode(gateway, mode.table, mode.code_prefix));
  return record;
}

std::string CodeOrInitials(std::string_view typed_code, std::string_view name) {
  // Spaces count only for the blank test. "  " with the name 西门子 gives "xmz", while " K 9" is
  // returned with its spaces.
  return WithoutSpaces(typed_code).empty() ? GetPinyinInitials(name) : std::string(typed_code);
}

std::string SaveApplianceRecord(TableGateway& gateway, const ApplianceMode& mode, Row& record, Row& shown) {
  // The ID alone decides between insert and update. `shown` is used only by an update, which needs
  // it to find the changed fields; an insert leaves it untouched here.
  const bool is_new = record.GetID() <= 0;
  switch (mode.kind) {
    case ApplianceKind::kBrand:
      return is_new ? gateway.InsertBrand(record)
                    : UpdateStoredRecord(gateway, GatewayTable::kDqpp, record, shown);
    case ApplianceKind::kCategory:
      return is_new ? gateway.InsertApplianceCategory(record)
                    : UpdateStoredRecord(gateway, GatewayTable::kDqlb, record, shown);
    case ApplianceKind::kModel:
      return is_new ? gateway.InsertApplianceModel(record)
                    : UpdateStoredRecord(gateway, GatewayTable::kDqxh, record, shown);
  }
  return {};
}

}  // namespace vz
