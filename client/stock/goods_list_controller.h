// The goods and parts list without widgets: the selects of its three listings (a category of the tree,
// the quick search, the keyword search with its kind, hidden-part and category filters), the page it
// shows, a part row's grid cells, and the checked category and part commands. Every typed text is
// escaped once where it is spliced, searched for literally; category codes come from numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "client/documents/category_tree_order.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kGoodsListCaption = "货品物料数据";
inline constexpr std::string_view kPartsLayoutKey = "pjsj";
inline constexpr std::string_view kPartsRootCaption = "配件资料中心";
inline constexpr long long kPartsRootValue = -1;
inline constexpr std::string_view kSelectCategoryFirstText = "请先选择类别名称";
inline constexpr std::string_view kCategoryHasPartsText = "此类别下还有配件资料,不能删除!";
inline constexpr std::string_view kDeleteCategoryQuestion = "确定删除选定的类别名称吗？";
inline constexpr std::string_view kDeleteRecordQuestion = "是否确认删除数据？";

// The window parameters the part editor reads: the part's ID (empty for a new part, "-1" for the next
// new part after "保存新增") and the category a new part starts filed under.
inline constexpr std::string_view kPartEditIdParam = "g_partEditIdParam";
inline constexpr std::string_view kNewPartCategoryParam = "g_newPartCategory";

// The stored kind code of a goods kind's name, paired as GetGoodsKindName pairs them (备件 or 配件 1,
// 货品 or 材料 2, 工具 3, 其它 4); "" for any other name.
std::string GoodsKindCode(std::string_view name);

// The select of a tree item: every part in use for the root (a value below 1), else the parts in use
// filed under that category itself.
std::string CategoryListingSql(long long category);
// The typed text in code, name, manufacturer's number, model or size of a part in use,
// whatever the tree shows.
std::string QuickSearchSql(std::string_view typed);

struct GoodsKeywordSearch {
  std::string text;
  bool in_category = false;  // "在当前选中的类别中查询"
  long long category = kPartsRootValue;
  bool include_hidden = false;  // "包含已停用状态"
  std::string kind_name;        // the shown item of "组合框_查询类别"; "" for none
};
// The keyword search: the quick search's columns and the remark, narrowed as the search asks.
std::string KeywordSearchSql(const GoodsKeywordSearch& search);

// One grid row of a part: column 0 the running number (empty for 0), then the value of each column
// descriptor's key (LM; the last descriptor is the hidden ID), the kind's name in place of its code
// when kind_names.
std::vector<std::string> GoodsListCells(const Row& part, const RowSet& columns, int number, bool kind_names);

class GoodsListController {
 public:
  GoodsListController(DataService& data, TableGateway& gateway);

  // A new listing of `page_size` rows a page: its first page.
  Pager List(std::string_view sql, int page_size);
  // Page N of the current listing (0 is page 1); a failed query gives an empty page.
  Pager LoadPage(int page);

  // Gives the category a new caption: "" when done or when the caption is empty (nothing changes),
  // else the error text.
  std::string RenameCategory(long long category, std::string_view caption, std::string_view shown_caption);
  // "" when the category may be deleted, else the refusal or the error text: the root and a category
  // with subcategories or with parts filed under it (hidden ones too) stay.
  std::string CheckCategoryRemovable(long long category, bool has_children);
  // "" when deleted, else the error text.
  std::string DeleteCategory(long long category);
  // "" when the part was deleted, else the error text. The caller has made sure nothing uses it.
  std::string DeletePart(long long id);

 private:
  DataService& data_;
  TableGateway& gateway_;
  PageState page_;
};

}  // namespace vz
