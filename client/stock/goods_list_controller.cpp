/*
 * Builds the SQL text for the parts listings, keeps the state of the listing on show, and passes
 * category and part changes to the gateway helpers. A caller makes a select with one of the Sql
 * functions and hands it to List, which stores it in page_; LoadPage then reruns that stored
 * select for other pages, so List has to come first. Rows from the resulting pager become grid
 * text through GoodsListCells. The commands report through a string that is empty on success.
 */
#include "client/stock/goods_list_controller.h"

#include "client/data/data_service.h"
#include "client/documents/category_tree_order.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/lookup_lists.h"
#include "client/shell/move_to_dialog_controller.h"
#include "common/text.h"

namespace vz {

namespace {

// Starts with " and ", so it can only follow a condition that is already there.
constexpr std::string_view kInUse = " and XS <> '真'";

// "(BH like '%t%' or ... )" over the columns, the text matched literally.
std::string AnyColumnContains(std::string_view typed, std::initializer_list<std::string_view> columns) {
  const std::string pattern = EscapeSqlLike(typed);
  std::string condition = "(";
  for (std::string_view column : columns) {
    // A size above 1 means a column already follows the opening bracket, so the first column gets
    // no " or ".
    if (condition.size() > 1) condition += " or ";
    condition += std::string(column) + " like '%" + pattern + "%'";
  }
  return condition + ")";
}

std::string InCategory(long long category) {
  return "LBBM like '%" + CategoryCodeText(category) + "%'";
}

}  // namespace

std::string GoodsKindCode(std::string_view name) {
  if (name.empty()) return {};
  // The codes 1..4 and the names they show, old names read as the ones they stand for.
  for (int code = 1; code <= 4; ++code) {
    const std::string kind = GetGoodsKindName(std::to_string(code));
    // The second test catches a name that GetGoodsKindName turns into the same shown name: 货品 and
    // 材料 both give "2".
    if (name == kind || GetGoodsKindName(name) == kind) return std::to_string(code);
  }
  return {};
}

std::string CategoryListingSql(long long category) {
  std::string condition = " where XS <> '真'";
  if (category >= 1) condition += " and " + InCategory(category);
  return "select * from pjsj " + condition + " order by ID";
}

std::string QuickSearchSql(std::string_view typed) {
  // The brackets around the or-list make the in-use filter apply to every column; without them
  // "and" would bind to the last one alone.
  return "select * from pjsj where " + AnyColumnContains(typed, {"BH", "MC", "PJCB", "XH", "GG"}) +
         std::string(kInUse) + " order by ID";
}

std::string KeywordSearchSql(const GoodsKeywordSearch& search) {
  std::string condition = AnyColumnContains(search.text, {"BH", "MC", "PJCB", "XH", "GG", "BZ"});
  if (search.in_category) condition = InCategory(search.category) + " and " + condition;
  if (!search.include_hidden) condition += kInUse;
  if (!search.kind_name.empty()) {
    // The stored kind is its code; a kind name without one is compared as it stands.
    const std::string code = GoodsKindCode(search.kind_name);
    // A code is a bare digit from 1 to 4, so only the fallback name needs escaping.
    condition += " and PJFL = '" + (code.empty() ? EscapeSqlText(search.kind_name) : code) + "'";
  }
  return "select * from pjsj where " + condition + " order by ID";
}

std::vector<std::string> GoodsListCells(const Row& part, const RowSet& columns, int number, bool kind_names) {
  std::vector<std::string> cells;
  cells.push_back(number > 0 ? std::to_string(number) : std::string());
  // Descriptors count from 1 and cell 0 holds the number, so descriptor j fills cell j.
  for (int j = 1; j <= columns.GetCount(); ++j) {
    const std::string key = columns.GetItem(j).Get("LM");
    cells.push_back(kind_names && key == "PJFL" ? GetGoodsKindName(part.Get(key)) : part.Get(key));
  }
  return cells;
}

GoodsListController::GoodsListController(DataService& data, TableGateway& gateway)
    : data_(data), gateway_(gateway) {}

Pager GoodsListController::List(std::string_view sql, int page_size) {
  page_.SetPageSize(page_size);
  page_.SetSql(sql);
  return LoadPage(1);
}

Pager GoodsListController::LoadPage(int page) {
  page_.SetPage(page);
  Pager pager = data_.QueryPage(page_);
  pager.ComputePageCount();
  return pager;
}

std::string GoodsListController::RenameCategory(long long category, std::string_view caption,
                                                std::string_view shown_caption) {
  if (caption.empty()) return {};
  return RenameTreeCategory(gateway_, "pjlbsj", category, caption, shown_caption);
}

std::string GoodsListController::CheckCategoryRemovable(long long category, bool has_children) {
  if (category < 1) return std::string(kSelectCategoryFirstText);
  if (has_children) return std::string(kCategoryHasChildrenText);
  const Row part = data_.SelectRow("select * from pjsj where " + InCategory(category), 0);
  // Checked before the ID, since a failed query could otherwise pass for a category without parts.
  if (const std::string error = data_.GetLastError(); !error.empty()) return error;
  if (part.GetID() > 0) return std::string(kCategoryHasPartsText);
  return {};
}

std::string GoodsListController::DeleteCategory(long long category) {
  // Hands over its own parts query, with no XS filter, so hidden parts count here as they do in
  // CheckCategoryRemovable.
  return DeleteTreeCategory(gateway_, "pjlbsj", category, "select 1 from pjsj where " + InCategory(category),
                            kCategoryHasPartsText);
}

std::string GoodsListController::DeletePart(long long id) {
  return DeleteUnusedRecord(gateway_, GatewayTable::kPjsj, "PJID", id);
}

}  // namespace vz
