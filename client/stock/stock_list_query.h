// What the two stock lists compose without widgets: the stock query from the search panel's fields
// and the display choice, the cells of a list row for the price mode, the footer with the page
// totals, the price menu and its links, the spread of one part over the warehouses and the brand
// names of a page's parts. Every typed value is escaped once where it is placed, IDs go in as
// numbers, and field keys become column names only when they are plain identifiers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

// Mode "0": the company's book stock; "1": what staff hold in their own warehouses.
inline constexpr std::string_view kBookStockMode = "0";
inline constexpr std::string_view kStaffStockMode = "1";

// sys.ini [库存显示] 价格: the column that fills "单价"; empty until the operator chooses one.
inline constexpr std::string_view kStockDisplaySection = "库存显示";
inline constexpr std::string_view kStockPriceKey = "价格";
// The price mode 库存成本价: the stored costs of the warehouses.
inline constexpr std::string_view kStockCostMode = "Price";
inline constexpr std::string_view kSelectPartHint = "请选择配件信息！";

// One field of the search panel: its key, its shown text and its hidden value.
struct StockSearchField {
  std::string key;
  std::string value;
  std::string data;
};

// The display choice: every part, only a summed new-part quantity of 0, or anything else.
enum class StockDisplay { kAll = 0, kZero = 1, kNonZero = 2 };

// The stock query: one row per part, quantities summed over the warehouses of the mode's kind.
std::string BuildStockListQuery(std::string_view mode, const std::vector<StockSearchField>& fields,
                                StockDisplay display);

// The same search over the parts out of use (pjsj.XS '真'), which the list leaves out: the stock they
// still hold, one row per part.
std::string BuildOutOfUseStockQuery(std::string_view mode, const std::vector<StockSearchField>& fields,
                                    StockDisplay display);

// The grid's column titles and widths of the mode (the last column holds the part's ID).
const std::vector<std::string>& StockListTitles(std::string_view mode);
const std::vector<int>& StockListWidths(std::string_view mode);
// The numeric columns of the mode.
const std::vector<int>& StockListNumericColumns(std::string_view mode);

// The page's running totals.
struct StockPageTotals {
  double new_parts = 0;
  double old_parts = 0;
  double amount = 0;
};

// The cells of one part's row; adds the row to the totals. `brand` is the part's brand name.
std::vector<std::string> StockListCells(std::string_view mode, const Row& row, std::string_view price_mode,
                                        std::string_view brand, StockPageTotals& totals);

// The footer's hypertext with the cells put before every row end "</tr>": totals end the footer's row.
std::string WithCellsEndingRows(std::string_view footer_html, std::string_view cells);

// Leads the footer's figures of the stock held by parts out of use.
inline constexpr std::string_view kOutOfUseStockText = "另停用配件库存：";
// The paging footer with the totals ending its row: new parts, and in book stock old parts and the
// amount, each with two decimals; then, when parts out of use hold stock, their totals over the whole
// search (the same figures) after kOutOfUseStockText.
std::string StockFooterHtml(std::string_view pager_html, std::string_view mode, const StockPageTotals& totals,
                            const StockPageTotals& out_of_use = {});

// The price menu of the balloon, "→" before the current mode.
std::string StockPriceMenuHtml(std::string_view current);
// The price mode a "jgfs_" link stores; nothing for any other link.
std::optional<std::string> PriceModeOfLink(std::string_view link);

// The new-part quantity of one part per warehouse of the mode's kind.
std::string StockDistributionQuery(long long part_id, std::string_view mode);

// The brand names of the given brand IDs (those above 0): "select ID, MC from dqpp where ID in (...)";
// "" when there is none.
std::string BrandNamesQuery(const std::vector<std::string>& brand_ids);

}  // namespace vz
