/*
 * Composes SQL text, row cells and footer markup from plain values, without touching a widget or a
 * database. A search becomes two statements that differ only in how pjsj.XS is compared, one for
 * the parts in use and one for those out of use. The rows they return go through StockListCells,
 * which builds the cells and adds to running totals in the same step, and StockFooterHtml then
 * prints both sets of totals. Titles, widths, numeric columns and cells are parallel lists for
 * each mode, so a change to one must be carried through the others.
 */
#include "client/stock/stock_list_query.h"

#include <cctype>
#include <cmath>
#include <set>

#include "client/shell/lookup_lists.h"
#include "client/shell/move_to_dialog_controller.h"
#include "common/text.h"

namespace vz {
namespace {

// Exactly "1" means staff stock; any other text is treated as book stock.
bool IsStaff(std::string_view mode) {
  return mode == kStaffStockMode;
}

// Reduces the mode to "0" or "1" before it is placed in a statement, so no other text can get
// there through it.
std::string ModeText(std::string_view mode) {
  return std::string(IsStaff(mode) ? kStaffStockMode : kBookStockMode);
}

// Keys come from a stored layout: only plain identifiers become column names.
bool IsPlainKey(std::string_view key) {
  // A leading digit is refused as well as an empty key. The cast matters because the character
  // functions are undefined for negative char values, which the bytes of Chinese text can be.
  if (key.empty() || std::isdigit(static_cast<unsigned char>(key.front()))) return false;
  for (const char c : key) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Judges only the number the text starts with: "12' or '1'='1" counts as 12, while "" and "0" do
// not pass.
bool Positive(std::string_view text) {
  return LeadingNumber(text) > kNumberTolerance;
}

// Returns a piece starting with " and ", ready to follow the where clause, or "" when the field
// sets no limit. Picked records are matched by the hidden data, free text by the shown value.
std::string FieldCondition(const StockSearchField& field) {
  const std::string& key = field.key;
  if (key == "KFID") {
    if (!Positive(field.data)) return {};
    return " and pjkc.kfid='" + std::to_string(LeadingInteger(field.data)) + "'";
  }
  if (key == "LBBM") {
    // The root "配件资料中心" (-1) stands for every category.
    if (field.data.empty() || field.data == "-1") return {};
    // The padded code keeps numbers apart: 5 becomes 00000005, which is not found in 00000015. The
    // match may lie anywhere in LBBM.
    return " and pjsj.LBBM like '%" + CategoryCodeText(LeadingInteger(field.data)) + "%'";
  }
  if (key == "PJFL") {
    if (!Positive(field.data)) return {};
    return " and pjsj.PJFL = '" + std::to_string(LeadingInteger(field.data)) + "'";
  }
  if (key == "DQPP") {
    // The brand the field holds (the view settles a typed name to its brand before searching); a field
    // that shows a name but holds none finds the parts without a brand.
    if (field.value.empty()) return {};
    // The shown text decides whether the condition applies, but the hidden data is what gets
    // compared. Data "" gives PPID=''.
    return " and pjsj.PPID='" + EscapeSqlText(field.data) + "'";
  }
  // The key is placed in the statement as it stands, so it must pass the identifier test; a key
  // such as "BH) or (1" adds no condition.
  if (field.value.empty() || !IsPlainKey(key)) return {};
  return " and pjsj." + key + " like '%" + EscapeSqlLike(Trim(field.value)) + "%'";
}

std::string Fixed2(double value) {
  return FormatFixed(value, 2);
}

// in_use is the operator set between pjsj.XS and '真': "<>" for the list, "=" for the parts out of
// use. The field conditions must come before the grouping, and the display choice after it.
std::string StockQuery(std::string_view mode, const std::vector<StockSearchField>& fields,
                       StockDisplay display, std::string_view in_use) {
  std::string condition =
      " where pjsj.XS " + std::string(in_use) + " '真' and kfsj.SX1 ='" + ModeText(mode) + "'";
  for (const StockSearchField& field : fields) condition += FieldCondition(field);
  condition += " group by pjkc.pjid";
  // The test is on the sum over the warehouses, so a part with 3 in one and -3 in another counts
  // as zero.
  if (display == StockDisplay::kZero) condition += " having sum(pjkc.qty)  = 0";
  if (display == StockDisplay::kNonZero) condition += " having sum(pjkc.qty) <> 0";
  // StockValue: each warehouse's pieces at that warehouse's cost, so an empty warehouse's cost moves
  // no value (the shown Price stays the plain average of the warehouses' costs).
  return " select pjsj.*,sum(pjkc.Qty) as Qty,sum(pjkc.JJSL) as JJSL,avg(Price) as Price,"
         "sum(pjkc.Qty*pjkc.Price) as StockValue from ((pjkc join pjsj on pjkc.PJID=pjsj.ID) join kfsj on "
         "pjkc.KFID=kfsj.ID) " +
         condition;
}

}  // namespace

std::string BuildStockListQuery(std::string_view mode, const std::vector<StockSearchField>& fields,
                                StockDisplay display) {
  return StockQuery(mode, fields, display, "<>");
}

std::string BuildOutOfUseStockQuery(std::string_view mode, const std::vector<StockSearchField>& fields,
                                    StockDisplay display) {
  return StockQuery(mode, fields, display, "=");
}

// One title for each cell of StockListCells, in the same order: 15 for book stock, 10 for staff
// stock.
const std::vector<std::string>& StockListTitles(std::string_view mode) {
  static const std::vector<std::string> book = {"厂家", "类别", "配件编号", "厂家编号", "配件名称",
                                                "型号", "规格", "单位",     "新件数量", "旧件数量",
                                                "",     "",     "单价",     "货位",     ""};
  static const std::vector<std::string> staff = {"厂家", "类别", "配件编号", "专用号",   "配件名称",
                                                 "型号", "规格", "单位",     "未还数量", ""};
  return IsStaff(mode) ? staff : book;
}

// Runs parallel to the titles. A width of 0 keeps a column out of sight while its text can still
// be read, as is done for the part's ID in the last column.
const std::vector<int>& StockListWidths(std::string_view mode) {
  static const std::vector<int> book = {40, 40, 140, 90, 160, 160, 80, 40, 70, 70, 0, 0, 70, 70, 0};
  static const std::vector<int> staff = {40, 40, 120, 100, 180, 90, 80, 40, 70, 0};
  return IsStaff(mode) ? staff : book;
}

// Indexes count from 0 and must stay below the number of titles, because the list view uses them
// unchecked to index a vector of that size.
const std::vector<int>& StockListNumericColumns(std::string_view mode) {
  static const std::vector<int> book = {8, 9, 11};
  static const std::vector<int> staff = {8, 9};
  return IsStaff(mode) ? staff : book;
}

std::vector<std::string> StockListCells(std::string_view mode, const Row& row, std::string_view price_mode,
                                        std::string_view brand, StockPageTotals& totals) {
  // New parts are counted in both modes; old parts and the amount stay untouched for staff rows,
  // which return before them.
  totals.new_parts += LeadingNumber(row.Get("Qty"));
  std::vector<std::string> cells = {std::string(brand), GetGoodsKindName(row.Get("PJFL")),
                                    row.Get("BH"),      row.Get("PJCB"),
                                    row.Get("MC"),      row.Get("XH"),
                                    row.Get("GG"),      row.Get("JLDW"),
                                    row.Get("Qty")};
  if (IsStaff(mode)) {
    cells.push_back(row.Get("ID"));
    return cells;
  }
  totals.old_parts += LeadingNumber(row.Get("JJSL"));
  // Without a chosen mode there is no price column: the price reads 0.
  const double price = price_mode.empty() ? 0 : LeadingNumber(row.Get(std::string(price_mode)));
  // The cost mode takes the value summed per warehouse. With 10 pieces at 2 in one warehouse and
  // none at 8 in another that is 20, whereas quantity times the average price of 5 would give 50.
  totals.amount += price_mode == kStockCostMode ? LeadingNumber(row.Get("StockValue"))
                                                : LeadingNumber(row.Get("Qty")) * price;
  // Six more cells after the nine shared ones make the 15 book columns, with the ID last.
  cells.insert(cells.end(), {row.Get("JJSL"), "", "", Fixed2(price), row.Get("HW"), row.Get("ID")});
  return cells;
}

std::string StockFooterHtml(std::string_view pager_html, std::string_view mode, const StockPageTotals& totals,
                            const StockPageTotals& out_of_use) {
  std::string cells = "<td>   </td><td>新件合计：" + Fixed2(totals.new_parts) + "</td>";
  if (!IsStaff(mode)) {
    cells +=
        "<td>旧件合计：" + Fixed2(totals.old_parts) + "</td><td>金额合计：" + Fixed2(totals.amount) + "</td>";
  }
  // What the list leaves out is said beside its totals, so that the two add up to the stock held.
  const bool held = std::fabs(out_of_use.new_parts) > kNumberTolerance ||
                    std::fabs(out_of_use.old_parts) > kNumberTolerance ||
                    std::fabs(out_of_use.amount) > kNumberTolerance;
  // Absolute values are compared one figure at a time, so negative stock is reported too and one
  // figure cannot cancel another.
  if (held) {
    cells += "<td>   </td><td>" + std::string(kOutOfUseStockText) + "新件" + Fixed2(out_of_use.new_parts);
    if (!IsStaff(mode)) cells += " 旧件" + Fixed2(out_of_use.old_parts) + " 金额" + Fixed2(out_of_use.amount);
    cells += "</td>";
  }
  return WithCellsEndingRows(pager_html, cells);
}

// The cells go into each row of the markup; a footer without "</tr>" comes back unchanged.
std::string WithCellsEndingRows(std::string_view footer_html, std::string_view cells) {
  constexpr std::string_view row_end = "</tr>";
  std::string html(footer_html);
  for (std::size_t at = html.find(row_end); at != std::string::npos; at = html.find(row_end, at)) {
    html.insert(at, cells);
    // Steps over the inserted cells and the row end behind them. Without this the search would
    // find the same "</tr>" again and never finish.
    at += cells.size() + row_end.size();
  }
  return html;
}

std::string StockPriceMenuHtml(std::string_view current) {
  struct Entry {
    const char* link;
    const char* value;
    const char* caption;
  };
  // Link and value must agree with PriceModeOfLink, which turns the clicked link back into the
  // stored mode.
  static const Entry entries[] = {{"jgfs_cb", "Price", "库存成本价"},
                                  {"jgfs_xsj", "XSJ", "预售销售价"},
                                  {"jgfs_wxj", "WXJ", "预售维修价"},
                                  {"jgfs_jhj", "JHJ", "预售进货价"}};
  std::string html = "请选择价格方式：<br><br><hr color=red><br>";
  for (const Entry& entry : entries) {
    // An empty current mode equals no entry's value, so no arrow is shown before the first choice.
    html += std::string("<a event=") + entry.link + ">" + (current == entry.value ? "→" : "  ") + "  " +
            entry.caption + "</a><br><br>";
  }
  return html;
}

// Any link with the prefix but no known ending yields "Price"; that covers "jgfs_cb" as well as a
// bare "jgfs_".
std::optional<std::string> PriceModeOfLink(std::string_view link) {
  constexpr std::string_view prefix = "jgfs_";
  if (link.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view rest = link.substr(prefix.size());
  if (rest == "xsj") return "XSJ";
  if (rest == "wxj") return "WXJ";
  if (rest == "jhj") return "JHJ";
  return "Price";
}

// Only warehouses with SX2 '0' are listed, one row for each.
std::string StockDistributionQuery(long long part_id, std::string_view mode) {
  return " select kfsj.MC,sum(pjkc.Qty) as Qty from pjkc join kfsj on pjkc.KFID=kfsj.ID WHERE pjkc.PJID ='" +
         std::to_string(part_id) + "' and kfsj.SX1 ='" + ModeText(mode) +
         "' and kfsj.SX2 ='0' group by pjkc.KFID";
}

std::string BrandNamesQuery(const std::vector<std::string>& brand_ids) {
  // The set drops repeated IDs and sorts them as numbers: "3", "", "3", "x'", "12" gives '3','12'.
  std::set<long long> ids;
  for (const std::string& id : brand_ids) {
    if (Positive(id)) ids.insert(LeadingInteger(id));
  }
  // An empty "in ()" is not valid SQL, so the caller gets "" and must skip the query.
  if (ids.empty()) return {};
  std::string list;
  for (const long long id : ids)
    list += (list.empty() ? "" : ",") + std::string("'") + std::to_string(id) + "'";
  return "select ID, MC from dqpp where ID in (" + list + ")";
}

}  // namespace vz
