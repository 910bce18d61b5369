// The stock lists' and the ledger's statements, cells and footers without a display or a database:
// the statement for each display choice and each kind of panel field, what typed values can and cannot
// do to it, the price modes and their menu, and the ledger's range, kinds and document links.
#include "client/stock/stock_list_query.h"

#include <gtest/gtest.h>

#include "client/stock/stock_ledger_controller.h"

namespace vz {
namespace {

// The statements are compared as whole strings, so any change to the select list or the joins,
// even in spacing, has to be repeated here.
constexpr const char* kSelect =
    " select pjsj.*,sum(pjkc.Qty) as Qty,sum(pjkc.JJSL) as JJSL,avg(Price) as Price,sum(pjkc.Qty*pjkc.Price) "
    "as "
    "StockValue from ((pjkc join pjsj on pjkc.PJID=pjsj.ID) join kfsj on pjkc.KFID=kfsj.ID) ";

// The display choice only adds a having clause after the grouping, and the mode only changes the
// SX1 value.
TEST(StockListQuery, AnEmptyPanelGivesTheStatementOfEachDisplayChoice) {
  const std::string base =
      std::string(kSelect) + " where pjsj.XS <> '真' and kfsj.SX1 ='0' group by pjkc.pjid";
  EXPECT_EQ(BuildStockListQuery("0", {}, StockDisplay::kAll), base);
  EXPECT_EQ(BuildStockListQuery("0", {}, StockDisplay::kZero), base + " having sum(pjkc.qty)  = 0");
  EXPECT_EQ(BuildStockListQuery("0", {}, StockDisplay::kNonZero), base + " having sum(pjkc.qty) <> 0");
  EXPECT_EQ(BuildStockListQuery("1", {}, StockDisplay::kAll),
            std::string(kSelect) + " where pjsj.XS <> '真' and kfsj.SX1 ='1' group by pjkc.pjid");
}

// Each case puts one field in the panel and expects exactly its condition between the fixed where
// clause and the grouping. The second KFID case shows that only the leading 12 of the typed data
// survives.
TEST(StockListQuery, EachFieldAddsItsConditionAndTypedTextStaysText) {
  const struct {
    StockSearchField field;
    const char* condition;  // "" : no condition
  } cases[] = {
      {{"KFID", "城西总仓", "12"}, " and pjkc.kfid='12'"},
      {{"KFID", "城西总仓", "12' or '1'='1"}, " and pjkc.kfid='12'"},
      {{"KFID", "", ""}, ""},
      {{"LBBM", "压缩机", "5"}, " and pjsj.LBBM like '%00000005%'"},
      // The root picked: every category. An emptied text keeps the picked category.
      {{"LBBM", "配件资料中心", "-1"}, ""},
      {{"LBBM", "", "5"}, " and pjsj.LBBM like '%00000005%'"},
      {{"PJFL", "配件", "1"}, " and pjsj.PJFL = '1'"},
      {{"PJFL", "", "0"}, ""},
      {{"DQPP", "格力", "31"}, " and pjsj.PPID='31'"},
      // Typed without a pick: the field's data as it stands, none matching parts without a brand.
      {{"DQPP", "美的", ""}, " and pjsj.PPID=''"},
      {{"DQPP", "", "31"}, ""},
      {{"MC", "  压缩机 ", ""}, " and pjsj.MC like '%压缩机%'"},
      // The typed % and _ match themselves: escaped for LIKE, then for the text.
      {{"XH", "50%_a'b", ""}, " and pjsj.XH like '%50\\\\%\\\\_a\\'b%'"},
      {{"BH) or (1", "x", ""}, ""},
  };
  const std::string head = std::string(kSelect) + " where pjsj.XS <> '真' and kfsj.SX1 ='0'";
  // An empty condition has to leave the bare statement, which proves that the field was dropped
  // whole and left no stray "and".
  for (const auto& c : cases) {
    EXPECT_EQ(BuildStockListQuery("0", {c.field}, StockDisplay::kAll),
              head + c.condition + " group by pjkc.pjid")
        << c.field.key << " / " << c.field.value << " / " << c.field.data;
  }
}

// Two rows of the same page, one with a negative quantity, show that cells and totals follow the
// price mode and that a return lowers the amount.
TEST(StockListQuery, BookRowsShowThePriceOfTheModeAndSumThePage) {
  Row first;
  first.Set("ID", "7");
  first.Set("PJFL", "1");
  first.Set("BH", "P-1");
  first.Set("Qty", "5");
  first.Set("JJSL", "1");
  first.Set("Price", "12.345");
  first.Set("XSJ", "20");
  first.Set("HW", "A-01");
  // Starts as a copy, so only the ID, both quantities and the sales price differ from the first
  // row.
  Row second = first;
  second.Set("ID", "8");
  second.Set("Qty", "-2");
  second.Set("JJSL", "3");
  second.Set("XSJ", "7.5");

  // Totals are added to and never reset by StockListCells, so each price mode tried here gets its
  // own object.
  StockPageTotals none;
  const std::vector<std::string> cells = StockListCells("0", first, "", "格力", none);
  // Guards the match between cells and titles: a cell added on one side only would shift every
  // column after it.
  ASSERT_EQ(cells.size(), StockListTitles("0").size());
  EXPECT_EQ(cells[0], "格力");
  EXPECT_EQ(cells[1], "配件");
  EXPECT_EQ(cells[8], "5");
  EXPECT_EQ(cells[9], "1");
  EXPECT_EQ(cells[12], "0.00");  // no mode chosen yet
  EXPECT_EQ(cells[13], "A-01");
  EXPECT_EQ(cells[14], "7");
  EXPECT_EQ(none.amount, 0);

  StockPageTotals totals;
  // 12.345 is shown with two decimals as 12.35. The row carries no StockValue, so only the price
  // cell is checked in this mode.
  EXPECT_EQ(StockListCells("0", first, "Price", "", totals)[12], "12.35");
  StockPageTotals sales;
  (void)StockListCells("0", first, "XSJ", "", sales);
  (void)StockListCells("0", second, "XSJ", "", sales);
  // New parts are 5 - 2 = 3 and old parts 1 + 3 = 4.
  EXPECT_DOUBLE_EQ(sales.new_parts, 3);
  EXPECT_DOUBLE_EQ(sales.old_parts, 4);
  // 100 for the first row less 15 for the second gives the 85.00 in the footer below.
  EXPECT_DOUBLE_EQ(sales.amount, 5 * 20 - 2 * 7.5);
  // The out-of-use totals are left at their default of zero, so the footer has no part for them.
  const std::string footer = StockFooterHtml("<table><tr><td>共2条</td></tr></table>", "0", sales);
  EXPECT_EQ(footer,
            "<table><tr><td>共2条</td><td>   </td><td>新件合计：3.00</td><td>旧件合计：4.00</td>"
            "<td>金额合计：85.00</td></tr></table>");
}

// Old parts and a sales price are present in the row, yet neither may reach the cells or the
// footer of staff stock.
TEST(StockListQuery, StaffRowsHaveNoPriceAndTheFooterOnlyNewParts) {
  Row row;
  row.Set("ID", "9");
  row.Set("Qty", "4");
  row.Set("JJSL", "6");
  row.Set("XSJ", "10");
  StockPageTotals totals;
  const std::vector<std::string> cells = StockListCells("1", row, "XSJ", "", totals);
  // Nine shared cells and the ID; the book columns in between are missing altogether, not left
  // blank.
  ASSERT_EQ(cells.size(), 10u);
  EXPECT_EQ(StockListTitles("1")[8], "未还数量");
  EXPECT_EQ(cells[8], "4");
  EXPECT_EQ(cells[9], "9");
  EXPECT_EQ(StockFooterHtml("<tr></tr>", "1", totals), "<tr><td>   </td><td>新件合计：4.00</td></tr>");
  // A staff member's pieces of parts out of use follow, without prices.
  EXPECT_EQ(StockFooterHtml("<tr></tr>", "1", totals, {.new_parts = 2, .old_parts = 1, .amount = 9}),
            "<tr><td>   </td><td>新件合计：4.00</td><td>   </td><td>另停用配件库存：新件2.00</td></tr>");
}

// Ties the menu to its links: each entry's link must lead back to the mode that marks it.
TEST(StockListQuery, ThePriceMenuMarksTheStoredModeAndLinksStoreTheirs) {
  EXPECT_EQ(StockPriceMenuHtml("").find("→"), std::string::npos);
  const std::string menu = StockPriceMenuHtml("WXJ");
  EXPECT_NE(menu.find("<a event=jgfs_wxj>→  预售维修价</a>"), std::string::npos) << menu;
  // An entry that is not current has two blanks where the arrow would be, followed by the two that
  // stand in every entry.
  EXPECT_NE(menu.find("<a event=jgfs_cb>    库存成本价</a>"), std::string::npos) << menu;
  const struct {
    const char* link;
    std::optional<std::string> mode;
  } cases[] = {{"jgfs_cb", "Price"}, {"jgfs_xsj", "XSJ"}, {"jgfs_wxj", "WXJ"},
               {"jgfs_jhj", "JHJ"},  {"jgfs_", "Price"},  {"page:2", std::nullopt}};
  // The bare prefix falls back to "Price", while a paging link gives no mode and so cannot
  // overwrite the stored one.
  for (const auto& c : cases) EXPECT_EQ(PriceModeOfLink(c.link), c.mode) << c.link;
}

// The repeated 3 appears once, and "" and "x'" are dropped because they start with no number above
// 0. With no ID left the statement is "".
TEST(StockListQuery, TheSpreadAndTheBrandNamesTakeNumbersOnly) {
  EXPECT_EQ(
      StockDistributionQuery(15, "1"),
      " select kfsj.MC,sum(pjkc.Qty) as Qty from pjkc join kfsj on pjkc.KFID=kfsj.ID WHERE pjkc.PJID ='15' "
      "and kfsj.SX1 ='1' and kfsj.SX2 ='0' group by pjkc.KFID");
  EXPECT_EQ(BrandNamesQuery({"3", "", "3", "x'", "12"}), "select ID, MC from dqpp where ID in ('3','12')");
  EXPECT_EQ(BrandNamesQuery({"", "0"}), "");
}

TEST(StockLedgerQuery, TheRangeTheWarehouseAndTheKindNarrowTheLines) {
  StockLedgerInputs inputs;
  inputs.part_id = "42";
  inputs.start = "2024-01-01";
  inputs.end = "2024-12-31 23:59";
  // The quantity comes from KCSL where it is set and from SL otherwise, and lines where that is 0
  // are excluded.
  const std::string head =
      "select wxmx.KID as KID,kfsj.MC as kfsjmc,ifnull(wxmx.KCSL, wxmx.SL) as SL,wxmx.rq as RQ ,wxmx.ID AS "
      "ID,wxmx.DJID as djid,"
      "wxmx.DWID AS DWID,wxmx.TYGID AS TYGID ,wxmx.SM,klb.MC as kmc,khsj.MC as khmc from (((wxmx join kfsj "
      "on "
      "wxmx.KFID = kfsj.ID) join klb on wxmx.KID=klb.ID) left join khsj on wxmx.DWID=khsj.ID) where wxmx.RQ "
      ">= "
      "'2024-01-01' and wxmx.RQ <= '2024-12-31 23:59' and PJID= '42' and ifnull(wxmx.KCSL, wxmx.SL) <> 0";
  // Dates ascend, but within one date the highest ID comes first.
  const std::string order = " order by wxmx.RQ,wxmx.ID desc";
  const struct {
    const char* warehouse;
    int kind;
    const char* extra;
  } cases[] = {
      {"", kLedgerCompanyNewParts, " and kfsj.SX1 = '0' and kfsj.SX2 = '0'"},
      {"0", kLedgerStaffNewParts, " and kfsj.SX1 = '1' and kfsj.SX2 = '0'"},
      {"", kLedgerOldParts, " and kfsj.SX2 ='1'"},
      // A handed warehouse keeps the kind's condition too.
      {"7", kLedgerCompanyNewParts, " and KFID= '7' and kfsj.SX1 = '0' and kfsj.SX2 = '0'"},
      {"7' or 1=1 -- ", kLedgerCompanyNewParts, " and KFID= '7' and kfsj.SX1 = '0' and kfsj.SX2 = '0'"},
  };
  // The warehouse "0" sets no limit, just as "" does. The last case keeps only the leading 7 of
  // its text.
  for (const auto& c : cases) {
    inputs.warehouse_id = c.warehouse;
    inputs.stock_kind = c.kind;
    EXPECT_EQ(BuildStockLedgerQuery(inputs), head + c.extra + order) << c.warehouse << " " << c.kind;
  }
  // The part goes in as a number, so " or 1" disappears. The start date goes in as text, so its
  // quotes stay but are escaped.
  inputs.part_id = "42 or 1";
  inputs.start = "2024-01-01' or '1";
  inputs.warehouse_id = "";
  const std::string sql = BuildStockLedgerQuery(inputs);
  EXPECT_NE(sql.find("RQ >= '2024-01-01\\' or \\'1'"), std::string::npos) << sql;
  EXPECT_NE(sql.find("PJID= '42' "), std::string::npos) << sql;
}

// The cell reads document, bar, kind, and the returned pair has the kind first: "7371|2" gives 2
// and 7371. Two empty parts still make a link; one part or three do not.
TEST(StockLedgerQuery, ARowLinksToItsDocumentOnlyWithTwoParts) {
  using Link = std::optional<std::pair<std::string, std::string>>;
  const struct {
    const char* cell;
    Link link;
  } cases[] = {{"7371|2", Link({"2", "7371"})},
               {"|", Link({"", ""})},
               {"", std::nullopt},
               {"7371", std::nullopt},
               {"1|2|3", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(LedgerDocumentLink(c.cell), c.link) << c.cell;
}

}  // namespace
}  // namespace vz
