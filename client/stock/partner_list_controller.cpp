/*
 * Builds the SQL that lists and searches partners in the table khsj, and runs the paging and
 * deletion behind the list. The free functions only turn a filter into select text; SetQuery puts
 * such a text into the page state, and LoadPage then reads it one page at a time. Deletion takes
 * two steps that share the checked partner and its mark: DeleteRefusal records what it found, and
 * Delete uses that record once.
 */
#include "client/stock/partner_list_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/record_guard.h"
#include "client/documents/table_gateway.h"
#include "client/shell/move_to_dialog_controller.h"
#include "client/stock/partner_category_tree.h"
#include "common/text.h"

namespace vz {

namespace {

// A partner marked so is the system's own and is never deleted.
constexpr std::string_view kProtectedMark = "真";
constexpr int kMinimumSplitter = 150;

// The code of the repair-made partners' category.
std::string RepairCode() {
  return CategoryCodeText(kRepairCategoriesValue);
}

// Matches the code anywhere within LBBM, not just when the whole value equals it.
std::string FiledUnder(std::string_view code) {
  return "LBBM like '%" + EscapeSqlLike(code) + "%'";
}

// The keyword in any of the partner's searched columns, matched literally.
std::string KeywordCondition(std::string_view keyword) {
  // Escaped once for all columns, so a typed % or _ is searched as that character rather than as a
  // wildcard.
  const std::string t = EscapeSqlLike(keyword);
  std::string condition;
  for (const char* column : {"BH", "MC", "LXR", "GDDH", "YDDH", "LXDZ", "YZBM", "BZ"}) {
    // The first column opens the bracket and the later ones add "or". The brackets keep the
    // alternatives together; without them an "and" appended by a caller would bind to the last
    // column only.
    condition += (condition.empty() ? "(" : " or ") + std::string(column) + " like '%" + t + "%'";
  }
  return condition + ")";
}

// Gives empty text, hence no restriction, when the store is not a positive number or the operator
// sees all stores. Callers append the result directly, so it has to bring its own leading "and".
std::string StoreCondition(const PartnerListFilter& filter) {
  const long long store = LeadingInteger(filter.store_id);
  if (store <= 0 || filter.all_stores) return {};
  return StoreOrSharedCondition("MDID", store);
}

}  // namespace

std::string PartnerCategorySelect(const PartnerListFilter& filter) {
  std::string condition = "KFBZ = '真'";
  if (!filter.include_repair_category) condition += " and LBBM not like '%" + RepairCode() + "%'";
  condition += StoreCondition(filter);
  // Null needs its own test because a comparison with null is never true in SQL.
  if (!filter.include_sub_cards) condition += " and (ZMP is null or ZMP='')";
  // Category 0 adds no condition and so lists every category. The repair value is compared by
  // itself, so it is accepted whatever its sign.
  if (filter.category > 0 || filter.category == kRepairCategoriesValue)
    condition += " and " + FiledUnder(CategoryCodeText(filter.category));
  if (!filter.include_out_of_use) condition += " and XS <> '真'";
  return " select * from khsj  where " + condition + " order by ID";
}

std::string PartnerKeywordSelect(const PartnerListFilter& filter) {
  std::string condition = KeywordCondition(filter.keyword) + " and KFBZ = '真'";
  const std::string code = CategoryCodeText(filter.category);
  // A search within the category still finds the repair partners when they are included, hence the
  // bracketed "or" of both codes.
  if (filter.within_category && filter.include_repair_category) {
    condition += " and (" + FiledUnder(code) + " or " + FiledUnder(RepairCode()) + ")";
  } else if (filter.within_category) {
    condition += " and " + FiledUnder(code);
  } else if (!filter.include_repair_category) {
    condition += " and LBBM not like '%" + RepairCode() + "%'";
  }
  if (!filter.include_out_of_use) condition += " and XS <> '真'";
  if (!filter.include_sub_cards) condition += " and (ZMP is null or ZMP='')";
  // The search keeps the store restriction of the category listing.
  condition += StoreCondition(filter);
  return "select * from khsj where " + condition + " order by ID";
}

std::string ManufacturerKeywordSelect(std::string_view keyword, bool include_out_of_use) {
  std::string sql = "select * from khsj  where CJBZ = '真'";
  if (!include_out_of_use) sql += " and XS <> '真'";
  return sql + " and " + KeywordCondition(keyword) + " order by ID";
}

// Keeps the position within 150 to 4000: "150" gives 150, "151" gives 151 and "9000" gives 4000.
// The limit is applied before the cast, so a huge stored number cannot overflow the int.
int OpeningSplitterPosition(std::string_view stored) {
  const long long position = LeadingInteger(stored);
  return position > kMinimumSplitter ? int(std::min<long long>(position, 4000)) : kMinimumSplitter;
}

int DraggedSplitterPosition(int x) {
  return x <= 32 ? 33 : x;
}

// The ID must stay last, since the grid reads a row's partner back from its last column.
std::vector<std::string> PartnerRowCells(const RowSet& columns, const Row& partner) {
  std::vector<std::string> cells;
  for (int i = 1; i <= columns.GetCount(); ++i) cells.push_back(partner.Get(columns.GetItem(i).Get("LM")));
  cells.push_back(partner.Get("ID"));
  return cells;
}

void PartnerListController::SetQuery(std::string sql, int page_size) {
  // A page size of zero or less becomes one row.
  state_.SetPageSize(std::max(1, page_size));
  state_.SetSql(std::move(sql));
}

Pager PartnerListController::LoadPage(int page) {
  state_.SetPage(page);
  return data_.QueryPage(state_);
}

// Asks once for the whole page instead of once per partner. IDs 7, 0 and 9 give the list '7','9',
// and grouping returns each parent once.
std::set<long long> PartnerListController::PartnersWithSubCards(const RowSet& partners) {
  std::string ids;
  for (int i = 1; i <= partners.GetCount(); ++i) {
    const long long id = partners.GetItem(i).GetID();
    if (id > 0) ids += (ids.empty() ? "" : ",") + ("'" + std::to_string(id) + "'");
  }
  std::set<long long> parents;
  // Without this return, a page with no usable ID would send "in ()", which is not valid in common
  // SQL dialects.
  if (ids.empty()) return parents;
  const RowSet found = data_.SelectRows("select ZMP from khsj where ZMP in (" + ids + ") group by ZMP");
  for (int i = 1; i <= found.GetCount(); ++i) parents.insert(LeadingInteger(found.GetItem(i).Get("ZMP")));
  return parents;
}

RowSet PartnerListController::SubCards(long long partner_id, std::string& error) {
  const RowSet cards =
      data_.SelectRows("select * from khsj where  ZMP ='" + std::to_string(partner_id) + "'");
  error = data_.GetLastError();
  return cards;
}

std::string PartnerListController::DeleteRefusal(long long partner_id) {
  // Forgets the earlier clearance first, so each refusal below leaves no partner cleared.
  checked_partner_ = 0;
  const std::string id = std::to_string(partner_id);
  if (!EnsureRecordUnused(gateway_, "DWID", id)) return std::string(kRecordInUseText);
  std::string condition = "ID='" + id + "'";
  const std::string mark = data_.LookupValue("khsj", "XT", condition);
  if (!data_.GetLastError().empty()) return data_.GetLastError();
  if (mark == kProtectedMark) return std::string(kPartnerProtectedText);
  // Reached only after both checks have passed; the mark is kept so that Delete can hand it on as
  // the expected value.
  checked_partner_ = partner_id;
  checked_mark_ = mark;
  return {};
}

std::string PartnerListController::Delete(long long partner_id) {
  // Repeats the checks unless the last clearance was for this same partner.
  if (checked_partner_ != partner_id) {
    if (std::string refusal = DeleteRefusal(partner_id); !refusal.empty()) return refusal;
  }
  // A clearance serves one attempt, so a retry after a failure checks the partner afresh.
  checked_partner_ = 0;
  return DeleteUnusedRecord(gateway_, GatewayTable::kKhsj, "DWID", partner_id, {{"XT", checked_mark_}},
                            kPartnerProtectedText);
}

}  // namespace vz
