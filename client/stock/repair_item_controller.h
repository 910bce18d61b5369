// The installation and repair phrases (wxxm) behind "安装维修项目": six groups of ready-made texts for
// work-order fields, each item optionally tied to a brand and a category. The list searches one group
// by name, category and brand, page by page, in the order a title click remembered for the group;
// the editor loads and saves one item of the group it was opened for.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "client/stock/catalog_pattern.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

struct RepairItemGroup {
  std::string_view caption;  // as the roll-up shows it, two blanks first
  std::string_view code;     // the items' LBBM
};
std::span<const RepairItemGroup> RepairItemGroups();
CatalogColumnSet RepairItemColumns();
std::span<const SortableTitle> RepairItemSortTitles();

// The filters of a search: the typed name, and the chosen category's and brand's values (0 or less:
// any).
struct RepairItemFilter {
  std::string name;
  long long category_id = 0;
  long long brand_id = 0;
};

class RepairItemController {
 public:
  RepairItemController(DataService& service, TableGateway& gateway, std::string sys_ini_path, int page_size);

  // The statement for the group and filters in the group's remembered order; reads the category names
  // again. Answers the title marker of that order ("" for none).
  std::string Search(std::string_view group_code, const RepairItemFilter& filter);
  // One page, each row given its category's name under "lbmc".
  Pager LoadPage(int page);
  const PageState& page_state() const { return pages_.state(); }
  // Stores the order a title click chose for the group; toggles this list's direction flag.
  std::string RememberTitleClick(std::string_view group_code, std::string_view clicked_title);
  static int& SortDirection();
  // The data service's error text, "" when deleted.
  std::string Delete(std::string_view id);

 private:
  DataService& service_;
  TableGateway& gateway_;
  std::string sys_ini_path_;
  CatalogPages pages_;
  RowSet categories_;
};

Row StartRepairItem(TableGateway& gateway, std::string_view id);
// Inserts (ID not above 0) or writes what differs from `shown` and re-reads the stored item into both;
// "" on success, else the message.
std::string SaveRepairItem(TableGateway& gateway, Row& record, Row& shown);

}  // namespace vz
