/*
 * Works out which menu items a tree item allows and carries out renames and deletes in khlbsj.
 * Look-ups go through the data service, writes through the table gateway. Within this class only
 * DeleteRefusal looks at children and at a missing selection, so it belongs before Delete; the
 * condition on filed partners is in both.
 */
#include "client/stock/partner_category_tree.h"

#include "client/data/data_service.h"
#include "client/documents/category_tree_order.h"
#include "client/documents/table_gateway.h"
#include "client/shell/move_to_dialog_controller.h"
#include "common/text.h"

namespace vz {

namespace {

// PX values are compared as doubles, so a difference must exceed this to count as another
// position.
constexpr double kTolerance = 1e-7;

}  // namespace

CategoryMenuState PartnerCategoryController::MenuState(long long value, long long parent_value,
                                                       bool has_children, std::string& error) {
  CategoryMenuState menu;
  if (value > 0) {
    menu.add_sibling = menu.add_child = menu.rename = menu.remove = menu.move_to = true;
  } else if (value == kAllCategoriesValue) {
    menu.add_child = true;
  }
  // Stands after the block above because it takes back the remove granted there.
  if (has_children) menu.remove = false;
  if (value <= 0) return menu;

  std::string condition = "XMBH='" + std::to_string(value) + "'";
  const double order = LeadingNumber(data_.LookupValue(kPartnerCategoryTable, "PX", condition));
  const Row range =
      data_.SelectRow("select max(PX) as max , min(PX)as min ,PX as px from khlbsj where FXMBH='" +
                      std::to_string(parent_value) + "' group by FXMBH");
  error = data_.GetLastError();
  if (!error.empty() || range.Get("max").empty()) return menu;
  // With siblings at PX 1 to 3, the one at 1 may move down (3 - 1), while 1 - 1 stays within the
  // tolerance and bars moving up.
  menu.move_down = LeadingNumber(range.Get("max")) - order > kTolerance;
  menu.move_up = order - LeadingNumber(range.Get("min")) > kTolerance;
  return menu;
}

std::string PartnerCategoryController::Rename(long long value, std::string_view caption,
                                              std::string_view shown_caption) {
  if (caption.empty()) return {};
  return RenameTreeCategory(gateway_, "khlbsj", value, caption, shown_caption);
}

std::string PartnerCategoryController::DeleteRefusal(long long value, bool has_children) {
  if (value <= 0) return std::string(kChooseCategoryFirstText);
  if (has_children) return std::string(kCategoryHasChildrenText);
  // Codes are padded to eight characters, so 12 searches LBBM for 00000012 and does not hit
  // 00000112.
  const Row partner = data_.SelectRow("select ID from khsj where LBBM like '%" +
                                      EscapeSqlLike(CategoryCodeText(value)) + "%' limit 0,1");
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  return partner.GetID() > 0 ? std::string(kCategoryHasPartnersText) : std::string();
}

std::string PartnerCategoryController::Delete(long long value) {
  return DeleteTreeCategory(
      gateway_, "khlbsj", value,
      "select 1 from khsj where LBBM like '%" + EscapeSqlLike(CategoryCodeText(value)) + "%'",
      kCategoryHasPartnersText);
}

}  // namespace vz
