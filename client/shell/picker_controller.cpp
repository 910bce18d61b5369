/*
 * Turns a picker tag into a mode, a grid layout, a query and finished rows of cells.
 * SetUpPickerLayout fixes the mode, and the later steps switch on it: PickerListSql writes the
 * SQL, Search runs it through DataService for paged modes or TableGateway for unpaged ones, and
 * NewRecord and SavedRecord serve adding a record. The cells Search builds must agree with the
 * layout's widths and captions in number and order, so a column is changed in both. Request,
 * answer and page state sit together in PickerValues, which Search and TickPickerRow change
 * through a reference.
 */
#include "client/shell/picker_controller.h"

#include <algorithm>
#include <cctype>

#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/table_gateway.h"
#include "client/shell/grid_utilities.h"
#include "common/text.h"

namespace vz {

namespace {

template <class... Tags>
bool IsOneOf(std::string_view tag, Tags... tags) {
  return ((tag == tags) || ...);
}

// The eight-character category code inside LBBM: the value padded with zeros on the left (-6 gives
// 000000-6).
std::string CategoryCode(long long value) {
  // Ten zeros in front keep the text longer than eight characters, so the substr below cannot
  // start before its beginning; 12 becomes 00000012.
  const std::string padded = "0000000000" + std::to_string(value);
  return padded.substr(padded.size() - 8);
}

std::string Number(long long value) {
  return std::to_string(value);
}

// A condition text that already begins with "and" is not given a second one.
bool BeginsWithAnd(std::string_view condition) {
  const std::size_t start = condition.find_first_not_of(" \t\r\n");
  // Four characters are needed, the word and the one after it, which also keeps the index start +
  // 3 below inside the text.
  if (start == std::string_view::npos || condition.size() < start + 4) return false;
  std::string word(condition.substr(start, 3));
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  // The blank after the word is required so that a column name such as "android" does not pass for
  // it. The cast matters because isspace is undefined for negative char values, which UTF-8 bytes
  // can give.
  return word == "and" && std::isspace(static_cast<unsigned char>(condition[start + 3]));
}

bool IsTickMode(const PickerLayout& layout) {
  return layout.tick_column;
}

// Column 0 of an unpaged row: its position, or nothing under a tick box.
std::string RowNumberCell(const PickerLayout& layout, int position) {
  return IsTickMode(layout) ? std::string() : Number(position);
}

// PartsSql switches to the stock query on these exact captions, so rewording one changes the query
// and not just the heading.
bool StockCaption(std::string_view caption) {
  return caption == "库存数量" || caption == "旧件库存";
}

// Builds the complete select of the parts list. The caller's extra_condition is spliced in
// unchanged and therefore has to bring its own leading " and ". Category, class and brand filter
// only above 0, so the tree's root value -1 lists parts of every category.
std::string PartsSql(const PickerFilters& filters, const PickerValues& values) {
  std::string condition = " where pjsj.XS <> '真'";
  if (filters.category > 0) condition += " and LBBM like '%" + CategoryCode(filters.category) + "%'";
  condition += values.extra_condition;
  if (!filters.text.empty()) {
    const std::string t = EscapeSqlLike(filters.text);
    condition += " and (pjsj.BH like '%" + t + "%' or pjsj.PJCB like '%" + t + "%' or pjsj.MC like '%" + t +
                 "%' or pjsj.XH like'%" + t + "%')";
  }
  if (filters.goods_class > 0) condition += " and pjsj.PJFL ='" + Number(filters.goods_class) + "'";
  if (filters.brand > 0) condition += " and pjsj.PPID ='" + Number(filters.brand) + "'";
  if (StockCaption(values.price_caption)) {
    // Stock is summed over the pjkc rows of a part, giving one row per part. The having clause
    // tests the sum that the caption names, so a part with +2 in one warehouse and -2 in another
    // drops out, while a negative total stays.
    return "select   pjsj.BH as BH ,pjsj.PJCB,pjsj.MC as MC ,pjsj.XH as XH ,sum(pjkc.Qty) as qty , "
           "sum(pjkc.JJSL) as jjsl ,  pjsj.ID as ID from ((pjkc INNER JOIN pjsj on pjkc.pjid =pjsj.id )  "
           "left join kfsj on kfsj.id =pjkc.kfid)" +
           condition + " group by pjsj.id" +
           (values.price_caption == "旧件库存" ? " having sum(pjkc.JJSL) <> 0"
                                               : " having sum(pjkc.qty) <> 0");
  }
  // The sales price takes the alias qty, the name the stock query gives its quantity, so Search
  // reads column 5 the same way for both.
  return "select  pjsj.BH as BH,pjsj.PJCB ,pjsj.MC as MC ,pjsj.XH as XH ,XSJ as  qty , pjsj.ID as ID  from "
         "pjsj" +
         condition + " order by ID";
}

// Both extra_condition and role_filter go in as they are and need their own " and ". The store
// condition is added only for a store number above 0 and an operator not allowed all stores.
std::string PartnersSql(const PickerFilters& filters, const PickerValues& values) {
  std::string condition = " where XS <>'真'" + values.extra_condition + values.role_filter;
  const long long store = LeadingInteger(filters.store_id);
  if (store > 0 && !filters.all_stores) condition += StoreOrSharedCondition("MDID", store);
  // Category has four cases: above 0 keeps that category, -6 keeps the branch coded 000000-6, -1
  // keeps everything outside that branch, and 0 adds no condition.
  if (filters.category > 0 || filters.category == -6) {
    condition += " and LBBM like '%" + CategoryCode(filters.category) + "%'";
  } else if (filters.category == -1) {
    condition += " and LBBM not like '%" + CategoryCode(-6) + "%'";
  }
  const std::string t = EscapeSqlLike(filters.text);
  // The parentheses hold the or-chain together; without them the conditions on XS, role and store
  // would bind to the first comparison alone. An empty text leaves the pattern %%, which matches
  // any value but NULL.
  condition += " and (khsj.BH like '%" + t + "%' or khsj.MC like '%" + t + "%' or khsj.GDDH like'%" + t +
               "%' or khsj.YDDH like'%" + t + "%' or khsj.LXDZ like'%" + t + "%' or khsj.LXR like'%" + t +
               "%')";
  return "select * from khsj " + condition + " order by ID";
}

// Warehouses and staff: code from the start, name anywhere, the caller's condition joined by "and".
std::string CodeOrNameCondition(const PickerFilters& filters, const PickerValues& values) {
  const std::string t = EscapeSqlLike(filters.text);
  std::string condition = " where (BH like '" + t + "%' or MC like '%" + t + "%') and XS <> '真'";
  // Callers may write the condition with or without its "and": "MDID=3" gets one put in front, "
  // and MDID=3" is taken unchanged.
  if (!values.extra_condition.empty()) {
    condition +=
        BeginsWithAnd(values.extra_condition) ? values.extra_condition : " and " + values.extra_condition;
  }
  return condition + " order by ID";
}

}  // namespace

// The object is created on the first call and lives until the program ends; callers get a
// reference and write into it directly.
PickerValues& Picker() {
  static PickerValues values;
  return values;
}

// Leaves mode_tag, result, sort_flag and list_page as they are. The filters have to go because a
// leftover extra_condition or role_filter would narrow the next caller's list.
void ClearPickerRequest() {
  PickerValues& values = Picker();
  values.price_caption.clear();
  values.extra_condition.clear();
  values.role_filter.clear();
  values.parts_multi_select.clear();
  values.ticked_list.clear();
  values.search_text.clear();
  values.multi_select = 0;
}

// Tags are compared whole and case-sensitively. Several callers' tags lead to one mode, and an
// unknown tag gives kNone, for which Search returns an empty listing.
PickerMode PickerModeOf(std::string_view tag) {
  if (IsOneOf(tag, "pjsj", "PJID")) return PickerMode::kParts;
  if (IsOneOf(tag, "khsj", "DWID", "KHXM", "JSDWID")) return PickerMode::kPartners;
  if (tag == "fwxm") return PickerMode::kServiceItems;
  if (IsOneOf(tag, "6051", "6402")) return PickerMode::kSubAccounts;
  if (tag == "kjkm") return PickerMode::kMoneyAccounts;
  if (IsOneOf(tag, "kfsj", "KFID")) return PickerMode::kWarehouses;
  if (IsOneOf(tag, "ygsj", "YGID")) return PickerMode::kStaff;
  return PickerMode::kNone;
}

// In every mode the last column has width 0 and carries the record's ID, hidden from the user but
// present in the row. Fields a case doesn't set keep the defaults of PickerLayout, and the general
// caption is set first so that a case may replace it.
PickerLayout SetUpPickerLayout(std::string_view tag, const PickerValues& values) {
  PickerLayout layout;
  layout.mode = PickerModeOf(tag);
  layout.tag = tag;
  layout.caption = kPickerCaption;
  switch (layout.mode) {
    case PickerMode::kNone:
      break;
    case PickerMode::kParts:
      layout.panel_height = 56;
      layout.category = true;
      layout.class_and_brand = true;
      layout.paged = true;
      layout.widths = {40, 110, 80, 160, 80, 60, 0};
      layout.captions = {"",         "编号", "专用号",
                         "配件名称", "型号", values.price_caption.empty() ? "销售价" : values.price_caption,
                         ""};
      // Parts take their tick boxes from a non-empty text, whereas partners and staff take them
      // from multi_select being exactly 1.
      layout.tick_column = !values.parts_multi_select.empty();
      layout.caption = "请选择－可以按编号，专用号，名称，型号模糊查找";
      layout.tree_table = "pjlbsj";
      layout.tree_root_captions = {"配件资料中心"};
      layout.tree_root_ids = {-1};
      break;
    case PickerMode::kPartners:
      // This tests the caller's tag and not layout.tag, which becomes "khsj" for every partner tag
      // below. JSDWID thus gets the partner grid without a category tree.
      if (tag != "JSDWID") {
        layout.category = true;
        layout.tree_table = "khlbsj";
        layout.tree_root_captions = {"所有分类", "维修自分类"};
        // These values come back as filters.category, where PartnersSql gives -1 and -6 a meaning
        // of their own; they have to be changed together.
        layout.tree_root_ids = {-1, -6};
      }
      layout.tag = "khsj";
      layout.panel_height = 56;
      layout.paged = true;
      layout.tick_column = values.multi_select == 1;
      layout.widths = {40, 90, 110, 70, 70, 110, 140, 0};
      layout.captions = {"", "编号", "单位名称", "应收金额", "应付金额", "电话", "地址", "ID"};
      layout.scroll_bar = true;
      layout.striped = false;
      layout.caption = "请选择－可以按编号，名称，电话，地址模糊查找";
      break;
    case PickerMode::kServiceItems:
      layout.widths = {40, 100, 150, 70, 150, 0};
      layout.captions = {"", "编号", "项目名称", "服务费", "备注", ""};
      break;
    case PickerMode::kSubAccounts:
      layout.widths = {40, 100, 200, 0};
      layout.captions = {"", "编号", "名称", ""};
      break;
    case PickerMode::kMoneyAccounts:
      layout.widths = {40, 70, 210, 0};
      layout.captions = {"", "编号", "帐户名", ""};
      break;
    case PickerMode::kWarehouses:
      layout.widths = {40, 70, 180, 80, 80, 0};
      layout.captions = {"", "编号", "名称", "属性1", "属性2", ""};
      break;
    case PickerMode::kStaff:
      layout.widths = {40, 70, 120, 110, 110, 0};
      layout.captions = {"", "编号", "名称", "手机", "电话", ""};
      layout.tick_column = values.multi_select == 1;
      break;
  }
  return layout;
}

// Paged modes get a full select, unpaged ones a text starting at " where" for the gateway's list
// call. kNone gives an empty text.
std::string PickerListSql(const PickerLayout& layout, const PickerFilters& filters,
                          const PickerValues& values) {
  const std::string t = EscapeSqlLike(filters.text);
  switch (layout.mode) {
    case PickerMode::kParts:
      return PartsSql(filters, values);
    case PickerMode::kPartners:
      return PartnersSql(filters, values);
    case PickerMode::kServiceItems:
      return " where XS <> '真' and (BH like '%" + t + "%' or MC like '%" + t + "%')" +
             values.extra_condition + "order by ID";
    case PickerMode::kSubAccounts:
      // The tag is the parent's code, so 6051 lists the accounts whose codes start with 6051, less
      // the parent itself. The typed text is compared with the name alone, which is why
      // SavedRecord hands back a name in this mode.
      return " where BH like '" + EscapeSqlLike(layout.tag) + "%' and MC like '%" + t +
             "%' and XS <> '真' and ID <> '231' and BH <>'6051' and BH <>'6402' order by ID";
    case PickerMode::kMoneyAccounts:
      // The typed text may be the start of a code or a part of the name, and the last parentheses
      // keep the result to accounts under 1001 and 1002 without those two themselves.
      return " where (BH like '" + t + "%' or MC like '%" + t +
             "%') and XS <> '真' and ID <> '231' and BH <>'1001' and BH <>'1002'and (BH like '1002%' or BH "
             "like '1001%') order by ID";
    case PickerMode::kWarehouses:
    case PickerMode::kStaff:
      return CodeOrNameCondition(filters, values);
    case PickerMode::kNone:
      break;
  }
  return "";
}

PickerListing PickerController::Search(const PickerLayout& layout, const PickerFilters& filters, int page,
                                       int page_size, PickerValues& values) {
  PickerListing listing;
  const std::string sql = PickerListSql(layout, filters, values);
  if (layout.paged) {
    // Page, size and SQL are stored in the caller's values and stay there after the search. A page
    // size of 0 or less is raised to 1.
    values.list_page.SetPage(page);
    values.list_page.SetPageSize(std::max(page_size, 1));
    values.list_page.SetSql(sql);
    listing.pager = data_.QueryPage(values.list_page);
    const RowSet rows = listing.pager.GetRows();
    if (layout.mode == PickerMode::kParts) {
      // The error is read right after the query, before another call on the data service could
      // replace it; with an error set, the listing goes back without rows.
      listing.error = data_.GetLastError();
      if (!listing.error.empty()) return listing;
      // Must follow the same caption as the having clause in PartsSql, so that the quantity shown
      // is the one the rows were chosen by.
      const char* quantity = values.price_caption == "旧件库存" ? "jjsl" : "qty";
      for (int i = 1; i <= rows.GetCount(); ++i) {
        const Row row = rows.GetItem(i);
        listing.rows.push_back({"", row.Get("BH"), row.Get("PJCB"), row.Get("MC"), row.Get("XH"),
                                row.Get(quantity), row.Get("ID")});
      }
    } else {
      for (int i = 1; i <= rows.GetCount(); ++i) {
        const Row row = rows.GetItem(i);
        const std::string balance = row.Get("YE");
        // One balance fills one of two columns: 35 goes under 应收金额, -20 goes under 应付金额 with its
        // sign, and a zero balance also lands in the second column.
        const bool receivable = LeadingNumber(balance) > kNumberTolerance;
        listing.rows.push_back({"", row.Get("BH"), row.Get("MC"), receivable ? balance : "",
                                receivable ? "" : balance, row.Get("GDDH"), row.Get("LXDZ"), row.Get("ID")});
      }
    }
    return listing;
  }

  RowSet rows;
  switch (layout.mode) {
    case PickerMode::kServiceItems:
      rows = gateway_.ListServiceItems(sql);
      break;
    case PickerMode::kSubAccounts:
    case PickerMode::kMoneyAccounts:
      rows = gateway_.ListAccounts(sql);
      break;
    case PickerMode::kWarehouses:
      rows = gateway_.ListWarehouses(sql);
      break;
    case PickerMode::kStaff:
      rows = gateway_.ListEmployees(sql);
      break;
    // Paged modes have returned above, so kNone is what arrives here, and it gets no rows.
    default:
      return listing;
  }
  // Looked up by position from 1: SX1 of 1 asks for item 2 and shows 员工库, SX2 of 0 asks for item 1
  // and shows 新件库.
  static const std::vector<std::string> kOwners = {"公司库", "员工库"};
  static const std::vector<std::string> kConditions = {"新件库", "旧件库"};
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // Number, code and name are common to the unpaged modes; the switch adds the mode's own cells,
    // and the ID comes last to fall into the hidden column. The account modes add nothing in
    // between.
    std::vector<std::string> cells = {RowNumberCell(layout, i), row.Get("BH"), row.Get("MC")};
    switch (layout.mode) {
      case PickerMode::kServiceItems:
        cells.push_back(row.Get("JE"));
        cells.push_back(row.Get("BZ"));
        break;
      case PickerMode::kWarehouses:
        // Item SX + 1 of the names: 0 and 1 have one, any other value shows an empty cell.
        cells.push_back(GetArrayTextItem(static_cast<int>(LeadingInteger(row.Get("SX1"))) + 1, kOwners));
        cells.push_back(GetArrayTextItem(static_cast<int>(LeadingInteger(row.Get("SX2"))) + 1, kConditions));
        break;
      case PickerMode::kStaff:
        cells.push_back(row.Get("SJ"));
        cells.push_back(row.Get("DH"));
        break;
      default:
        break;
    }
    cells.push_back(row.Get("ID"));
    listing.rows.push_back(std::move(cells));
  }
  return listing;
}

// Only describes what to do; setting the parameters, checking the right and opening the window are
// left to the caller. An empty ID parameter asks the editor for a new record. Money accounts and
// warehouses return an empty description, so nothing opens and no message shows.
PickerNewRecord PickerController::NewRecord(const PickerLayout& layout, const PickerValues& values) {
  PickerNewRecord action;
  switch (layout.mode) {
    case PickerMode::kParts:
      action.params = {{"g_partEditIdParam", ""}};
      action.action = Action::kEditParts;
      action.window = "配件信息编辑";
      break;
    case PickerMode::kPartners: {
      // One test decides both the editor's flag and the right asked for, so the window opened for
      // a manufacturer is guarded by kEditManufacturers and not by the partner right.
      const bool manufacturer = values.extra_condition.find("CJBZ") != std::string::npos;
      action.params = {{"g_partnerEditManufacturerFlag", manufacturer ? "1" : "0"},
                       {"g_partnerEditIdParam", ""}};
      action.action = manufacturer ? Action::kEditManufacturers : Action::kEditPartners;
      action.window = "单位信息编辑";
      break;
    }
    case PickerMode::kServiceItems:
      action.params = {{"g_serviceItemEditIdParam", ""}};
      action.action = Action::kEditServiceItems;
      action.window = "服务项目编辑";
      break;
    case PickerMode::kSubAccounts: {
      const Row parent = gateway_.FindAccount(" where BH ='" + EscapeSqlText(layout.tag) + "'");
      // The parent travels as a negated ID, so a parent with ID 40 is passed as -40. The saved
      // flag is emptied here because a "1" left from an earlier edit would look like a fresh save.
      action.params = {{std::string(kAccountEditIdParam), ""},
                       {std::string(kAccountEditParentParam), Number(-parent.GetID())},
                       {std::string(kAccountEditSavedParam), ""}};
      // No right of its own: the router asks the account editor's, the chart's or the right of the
      // window that keeps the parent's branch (收支类别 for 6051 and 6402).
      action.window = "科目编辑";
      break;
    }
    case PickerMode::kMoneyAccounts:
    case PickerMode::kWarehouses:
      break;
    case PickerMode::kStaff:
      action.params = {{"g_staffEditIdParam", ""}};
      action.action = Action::kEditStaff;
      action.window = "员工编辑";
      action.window_tag = "新增";
      break;
    case PickerMode::kNone:
      action.message = kPickerNoEditWindowText;
      break;
  }
  return action;
}

// Reads back the one column that the mode's own search compares with the typed text, so that
// searching for the answer brings up the new record. Modes in which NewRecord opens no editor
// return an empty text without a query.
PickerSavedRecord PickerController::SavedRecord(const PickerLayout& layout, long long id) {
  // The account list finds by name only; every other mode finds by code.
  const char* table = nullptr;
  const char* found_by = "BH";
  switch (layout.mode) {
    case PickerMode::kParts:
      table = "pjsj";
      break;
    case PickerMode::kPartners:
      table = "khsj";
      break;
    case PickerMode::kServiceItems:
      table = "fwxm";
      break;
    case PickerMode::kSubAccounts:
      table = "kjkm";
      found_by = "MC";
      break;
    case PickerMode::kStaff:
      table = "ygsj";
      break;
    default:
      return {};
  }
  // Table and column come from the fixed names above and the ID is a number, so nothing in this
  // statement needs escaping.
  const Row row = data_.SelectRow("select " + std::string(found_by) + " from " + table + " where ID = '" +
                                  std::to_string(id) + "'");
  return {row.Get(found_by)};
}

void TickPickerRow(PickerValues& values, bool ticked, std::string_view id, std::string_view code,
                   std::string_view third) {
  // Bars on both sides make a piece match whole IDs only: unticking 7 removes |7| and leaves |17|
  // alone. Ticking 3 and then 12 gives |3||12|.
  const std::string id_piece = "|" + std::string(id) + "|";
  const std::string list_piece = "|" + std::string(code) + "_" + std::string(third) + "|";
  if (ticked) {
    values.result += id_piece;
    values.ticked_list += list_piece;
    return;
  }
  auto remove_all = [](std::string& text, const std::string& piece) {
    // After an erase the rest of the text moves up to the same position, so the search goes on
    // from there and not behind it.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
      text.erase(at, piece.size());
  };
  remove_all(values.result, id_piece);
  remove_all(values.ticked_list, list_piece);
}

// Splits the list at its bars and makes one table row per item. |A1_x||B2_y| yields empty pieces
// at both ends and between the items; these are skipped, leaving two rows.
std::string TickedListHtml(std::string_view ticked_list) {
  std::string rows;
  std::size_t start = 0;
  // A start equal to the size is still valid for substr and gives an empty item; it occurs after a
  // closing bar, and the missing next bar then ends the loop.
  while (start <= ticked_list.size()) {
    const std::size_t bar = ticked_list.find('|', start);
    const std::string_view item =
        ticked_list.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (!item.empty()) rows += "<tr><td>" + std::string(item) + "</td></tr>";
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return rows.empty() ? std::string() : "<table>" + rows + "</table>";
}

}  // namespace vz
