// The partner list "企业往来对象" and the manufacturer list "厂家商家" without widgets: the selects of
// the category listing and the keyword searches (typed text matched literally, an operator tied to a
// store without the right 5225 sees that store's partners only), the page loading, the delete checks,
// the sub-cards of a partner and the splitter setting.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/page_state.h"
#include "common/pager.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kPartnerListCaption = "企业往来对象";
inline constexpr std::string_view kManufacturerListCaption = "厂家商家";
inline constexpr std::string_view kPartnerLayoutKey = "khsj";
inline constexpr std::string_view kPartnerIniSection = "khsj";
inline constexpr std::string_view kSubCardsIniKey = "选择子名片";
inline constexpr std::string_view kRepairCategoryIniKey = "含维修自分类";
inline constexpr std::string_view kSplitterIniKey = "fgt1";
// Operators of a store who hold it see the partners of every store.
inline constexpr std::string_view kPartnerAllStoresRight = "5225";

inline constexpr std::string_view kPartnerProtectedText = "删除失败，此记录设置为不可删除！";
inline constexpr std::string_view kDeletePartnerQuestionText = "是否确认删除数据？";

// What the search frame and the tree ask for.
struct PartnerListFilter {
  bool include_repair_category = false;  // "包含维修自分类"
  bool include_sub_cards = false;        // "包含子名片_浏览有效"
  bool within_category = false;          // "在当前选中的类别中查询"
  bool include_out_of_use = false;       // "包含已停用状态"
  long long category = 0;                // the selected tree item's value
  std::string store_id;                  // the operator's store
  bool all_stores = false;               // the operator holds the right 5225
  std::string keyword;                   // as typed
};

// The customers of the selected category.
std::string PartnerCategorySelect(const PartnerListFilter& filter);
// The customers whose code, name, contact, phones, address, postcode or memo hold the keyword.
std::string PartnerKeywordSelect(const PartnerListFilter& filter);
// The manufacturers holding the keyword.
std::string ManufacturerKeywordSelect(std::string_view keyword, bool include_out_of_use);

// The splitter's left position at opening from the stored text (150 when not above 150), and where
// a drag to x leaves it (33 for 32 or less).
int OpeningSplitterPosition(std::string_view stored);
int DraggedSplitterPosition(int x);

// The grid cells of a partner after column 0: one per column descriptor (its LM), then the ID.
std::vector<std::string> PartnerRowCells(const RowSet& columns, const Row& partner);

class PartnerListController {
 public:
  PartnerListController(DataService& data, TableGateway& gateway) : data_(data), gateway_(gateway) {}

  // A new list: its select and page size; LoadPage(0) then loads its first page.
  void SetQuery(std::string sql, int page_size);
  const PageState& state() const { return state_; }
  // The page (0 counts as 1); a failed query gives a pager without rows.
  Pager LoadPage(int page);
  // Which of the partners have sub-cards.
  std::set<long long> PartnersWithSubCards(const RowSet& partners);
  // The sub-cards of the partner, "" or the error in `error`.
  RowSet SubCards(long long partner_id, std::string& error);

  // Why the partner must stay: kRecordInUseText when the in-use guard refused it (the guard has told
  // the operator already), kPartnerProtectedText, or the error of the look-up; "" when it may go.
  std::string DeleteRefusal(long long partner_id);
  // Deletes the partner as DeleteRefusal found it: its batch holds the partner's existence and its
  // protection mark as found, so a partner another desk deleted or protected since is refused with
  // kRecordDeletedText or kPartnerProtectedText and stays. "" or the error.
  std::string Delete(long long partner_id);

 private:
  DataService& data_;
  TableGateway& gateway_;
  PageState state_;
  // The partner DeleteRefusal let go and its protection mark (XT) as it found it.
  long long checked_partner_ = 0;
  std::string checked_mark_;
};

}  // namespace vz
