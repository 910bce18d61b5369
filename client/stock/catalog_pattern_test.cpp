// The catalog lists' rules without a window: which remembered orders reach a statement, the arrow an
// order marks, what a title click stores, a category's parameter names and a new record's code.
#include "client/stock/catalog_pattern.h"

#include <gtest/gtest.h>

#include "client/stock/appliance_catalog_controller.h"
#include "client/stock/repair_item_controller.h"

namespace vz {
namespace {

TEST(CatalogSortOrder, OnlyTheOrdersATitleClickWritesAreAccepted) {
  const struct {
    const char* stored;
    const char* accepted;
  } cases[] = {
      {"order by BH desc ", "order by BH desc "},
      {"order by BH desc", "order by BH desc "},  // as sys.ini reads it back
      {"order by MC", "order by MC"},
      {"order by SPYM desc ", "order by SPYM desc "},
      {"order by SH", "order by SH"},
      {"", ""},
      {"order by ID", ""},
      {"order by BH; delete from dqpp", ""},
      {"order by LBID", ""},
      {"ORDER BY BH", ""},
      {"order by BH desc , ID", ""},
      {"order by  BH", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AcceptedSortOrder(c.stored, ApplianceSortTitles()), c.accepted) << c.stored;
  }
  // The repair phrases sort by category ID, and know no short code or after-sales column.
  EXPECT_EQ(AcceptedSortOrder("order by LBID desc ", RepairItemSortTitles()), "order by LBID desc ");
  EXPECT_EQ(AcceptedSortOrder("order by SH", RepairItemSortTitles()), "");
}

TEST(CatalogSortOrder, TheMarkerAndTheStoredOrderFollowTheTitleAndTheFlag) {
  EXPECT_EQ(SortMarker("order by BH desc ", ApplianceSortTitles()), "编号▽");
  EXPECT_EQ(SortMarker("order by SPYM", ApplianceSortTitles()), "首拼代码△");
  EXPECT_EQ(SortMarker("order by LBID", RepairItemSortTitles()), "类别△");
  EXPECT_EQ(SortMarker("", ApplianceSortTitles()), "");
  // The flag after the click's toggle: 1 descending, 0 ascending; the arrow does not matter.
  EXPECT_EQ(OrderForTitleClick("编号▽", 1, ApplianceSortTitles()), "order by BH desc ");
  EXPECT_EQ(OrderForTitleClick("售后△", 0, ApplianceSortTitles()), "order by SH");
  EXPECT_EQ(OrderForTitleClick("名称", 0, ApplianceSortTitles()), "order by MC");
  EXPECT_EQ(OrderForTitleClick("厂家▽", 1, ApplianceSortTitles()), "");
  EXPECT_EQ(OrderForTitleClick("No△", 1, ApplianceSortTitles()), "");
  EXPECT_EQ(OrderForTitleClick("类别▽", 1, RepairItemSortTitles()), "order by LBID desc ");
  EXPECT_EQ(OrderForTitleClick("备注▽", 1, RepairItemSortTitles()), "");
}

TEST(CatalogParameters, BlankCellsAreDroppedAndTheOthersKeepTheirOrderAndText) {
  EXPECT_EQ(JoinParameterNames({"", "匹数", "  ", " 能效", "", "电压 "}), "匹数| 能效|电压 ");
  EXPECT_EQ(JoinParameterNames({" ", ""}), "");
  EXPECT_EQ(SplitParameterNames("匹数| 能效|电压 "), (std::vector<std::string>{"匹数", " 能效", "电压 "}));
  EXPECT_TRUE(SplitParameterNames("").empty());
}

TEST(CatalogCodes, ABlankCodeTakesTheNamesInitialsAndATypedOneStaysAsTyped) {
  EXPECT_EQ(CodeOrInitials("", "海尔冰箱"), "hebx");
  EXPECT_EQ(CodeOrInitials("   ", "TCL电视"), "TCLds");
  EXPECT_EQ(CodeOrInitials(" P 01", "海尔"), " P 01");
}

}  // namespace
}  // namespace vz
