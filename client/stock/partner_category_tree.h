// The partner category tree (khlbsj) without widgets: which items of the tree's menu "类别" an item
// offers, renaming, and deleting a category only when it has no subcategory and no partner filed
// under it. Adding and ordering go through the data service's AddCategoryNode and MoveTreeItemOrder.
#pragma once

#include <string>
#include <string_view>

#include "client/documents/category_tree_order.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kPartnerCategoryTable = "khlbsj";
inline constexpr std::string_view kAllCategoriesCaption = "所有分类";
inline constexpr std::string_view kRepairCategoriesCaption = "维修自分类";
inline constexpr long long kAllCategoriesValue = -1;
inline constexpr long long kRepairCategoriesValue = -6;

inline constexpr std::string_view kChooseCategoryFirstText = "请先选择类别名称";
inline constexpr std::string_view kCategoryHasPartnersText = "此类别下还有客户资料,不能删除!";
inline constexpr std::string_view kDeleteCategoryQuestionText = "确定删除选定的类别名称吗？";

// The enabled items of the menu "类别".
struct CategoryMenuState {
  bool add_sibling = false;
  bool add_child = false;
  bool rename = false;
  bool remove = false;
  bool move_to = false;
  bool move_up = false;
  bool move_down = false;
};

class PartnerCategoryController {
 public:
  PartnerCategoryController(DataService& data, TableGateway& gateway) : data_(data), gateway_(gateway) {}

  // The menu for the item of the value under the parent of parent_value. A failed look-up of the
  // siblings' order leaves both move items off and puts its error into `error`.
  CategoryMenuState MenuState(long long value, long long parent_value, bool has_children, std::string& error);
  // The caption of the category becomes the text; an empty text writes nothing. "" or the error.
  std::string Rename(long long value, std::string_view caption, std::string_view shown_caption);
  // Why the category cannot be deleted ("" when it can): no item, subcategories, filed partners (out
  // of use ones and sub-cards too), or the error of the look-up.
  std::string DeleteRefusal(long long value, bool has_children);
  // "" or the error.
  std::string Delete(long long value);

 private:
  DataService& data_;
  TableGateway& gateway_;
};

}  // namespace vz
