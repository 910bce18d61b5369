// The appliance catalogs (brands dqpp, categories dqlb, models dqxh) behind the window "电器分类" and
// its three editors: each mode's columns, search statement and default order, the remembered title
// order, deleting a row, and loading and saving one record with its proposed code and the pinyin
// fallback for an empty code.
#pragma once

#include <string>
#include <string_view>

#include "client/shell/permission.h"
#include "client/shell/picker_controller.h"
#include "client/stock/catalog_pattern.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

// The window parameter the module table sets: 1 brands, 2 categories, 3 models.
inline constexpr std::string_view kApplianceCatalogModeParam = "g_applianceCatalogMode";
// The account editor that "科目设置" opens for a brand, and what it is handed (the parameters named
// beside the picker's): no record ID, the parent -219 and the link text "<" + brand ID + ">" that the
// new account keeps.
inline constexpr std::string_view kAccountEditWindow = "科目编辑";
inline constexpr std::string_view kBrandAccountParent = "-219";

enum class ApplianceKind { kBrand = 1, kCategory = 2, kModel = 3 };

// What one mode of the catalog is made of.
struct ApplianceMode {
  ApplianceKind kind;
  std::string_view item;          // the roll-up item
  std::string_view search_label;  // "品牌名称："
  std::string_view table;
  std::string_view code_prefix;
  std::string_view editor_caption;
  CatalogColumnSet columns;
  std::string_view select_prefix;  // the select up to the typed name
  std::string_view default_order;
  Action action;  // the right its records are saved and deleted with
};

// The mode of a roll-up value 1..3; nullptr for any other.
const ApplianceMode* FindApplianceMode(int value);
// The titles whose click is remembered (the same for every mode).
std::span<const SortableTitle> ApplianceSortTitles();

class ApplianceCatalogController {
 public:
  ApplianceCatalogController(DataService& service, TableGateway& gateway, std::string sys_ini_path,
                             int page_size);

  // The list's statement for the typed name, with the remembered order of the mode (or its default);
  // sets the page state and answers the title marker of the remembered order ("" for none).
  std::string Search(const ApplianceMode& mode, std::string_view typed_name);
  // One page of the last search (0 reads as 1).
  Pager LoadPage(int page);
  const PageState& page_state() const { return pages_.state(); }

  // After a title click: the order stored for the mode. Toggles the direction flag the window keeps
  // for the program's life; the sort on screen is the window's.
  std::string RememberTitleClick(const ApplianceMode& mode, std::string_view clicked_title);
  // The direction the next title click sorts in: 1 ascending, 0 descending.
  static int& SortDirection();

  // False, after the in-use message, while models, repair items or service items name the brand or
  // category; a model may always go.
  bool MayDelete(const ApplianceMode& mode, std::string_view id);
  // Deletes the record of the mode; the data service's error text, "" when it went.
  std::string Delete(const ApplianceMode& mode, std::string_view id);

 private:
  DataService& service_;
  TableGateway& gateway_;
  std::string sys_ini_path_;
  CatalogPages pages_;
};

// One appliance record for its editor: the stored one for an ID above 0, else a new Row with its
// proposed code.
Row StartApplianceRecord(TableGateway& gateway, const ApplianceMode& mode, std::string_view id);
// The code a save stores: the typed code, or the name's pinyin initials when it is blank.
std::string CodeOrInitials(std::string_view typed_code, std::string_view name);
// Inserts (ID not above 0) or writes what differs from `shown` and re-reads the stored record into both;
// "" on success, else the message to show.
std::string SaveApplianceRecord(TableGateway& gateway, const ApplianceMode& mode, Row& record, Row& shown);

}  // namespace vz
