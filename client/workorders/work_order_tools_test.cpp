// The editor's toolbar and typing rules without a window: the neighbour conditions, the history
// condition, the missing-part texts, the partner write-back and the typed column count.
#include "client/workorders/work_order_tools.h"

#include <gtest/gtest.h>

#include "client/shell/date_texts.h"

namespace vz {
namespace {

TEST(WorkOrderToolsTest, NeighbourConditionsWalkByIdAndANewOrderGoesBackToTheNewest) {
  const std::string filter = " where KID ='1'";
  // Walking back sorts descending below the current ID, so limit 0,1 yields the nearest smaller
  // order; walking forward mirrors this with an ascending sort.
  EXPECT_EQ(NeighbourOrderCondition(filter, "57", -1),
            filter + " and wxsj.ID<'57' ORDER BY wxsj.ID desc limit 0,1");
  EXPECT_EQ(NeighbourOrderCondition(filter, "57", 1),
            filter + " and wxsj.ID>'57' ORDER BY wxsj.ID limit 0,1");
  // No bound at all: an order numbered above 10000000 is still reached.
  for (const char* unsaved : {"", "0", "-3"}) {
    EXPECT_EQ(NeighbourOrderCondition(filter, unsaved, -1), filter + " ORDER BY wxsj.ID desc limit 0,1")
        << unsaved;
  }
  // Forward from an unsaved order keeps a bound of '0', so the walk starts at the lowest positive
  // ID.
  EXPECT_EQ(NeighbourOrderCondition(filter, "", 1), filter + " and wxsj.ID>'0' ORDER BY wxsj.ID limit 0,1");
  // The id is cut to its leading integer: 5 goes into the condition and the rest of the text is
  // dropped.
  EXPECT_EQ(NeighbourOrderCondition(filter, "5' or '1'='1", 1),
            filter + " and wxsj.ID>'5' ORDER BY wxsj.ID limit 0,1");
}

TEST(WorkOrderToolsTest, HistoryConditionsByKeyMatchTheTypedTextLiterally) {
  // Fixed so the date bound can be checked: 30 days back from 2024-03-10 crosses the leap day and
  // gives 2024-02-09.
  DateTime today;
  today.year = 2024;
  today.month = 3;
  today.day = 10;
  const struct {
    const char* key;
    const char* typed;
    int days;
    const char* condition;
  } cases[] = {
      {"GDDH", "1380", 30, "GDDH like '%1380%' or YDDH like '%1380%'"},
      {"YDDH", "1380", 0, "GDDH like '%1380%' or YDDH like '%1380%'"},
      {"JH1", "SN1", 30, "RQ>= '2024-02-09' and JH1 like '%SN1%'"},
      {"JH1", "SN1", 0, "JH1 like '%SN1%'"},
      {"JH1", "SN1", -5, "JH1 like '%SN1%'"},
      {"GDDH", "5%_'", 0, "GDDH like '%5\\\\%\\\\_\\'%' or YDDH like '%5\\\\%\\\\_\\'%'"},
      {"KHXM", "1380", 0, ""},
      {"GDDH", "", 0, ""},
  };
  // Either phone key searches both phone columns and ignores the day count. JH1 gets the RQ bound
  // when the days are positive, so 0 and -5 leave it out. A wildcard ends up behind two
  // backslashes: the SQL string literal turns them into one, which LIKE then reads as an escape.
  // An unknown key or empty text gives no condition.
  for (const auto& c : cases) {
    EXPECT_EQ(OrderHistoryCondition(c.key, c.typed, c.days, today), c.condition) << c.key << " " << c.typed;
  }
  // ASSERT rather than EXPECT, because the next lines index entries 9 and 11 and must not run on a
  // shorter list.
  ASSERT_EQ(HistoryColumns().size(), 12u);
  EXPECT_EQ(HistoryColumns()[9].field, std::string("WXYXM"));
  EXPECT_EQ(HistoryColumns()[11].width, 0);
}

TEST(WorkOrderToolsTest, AMissingPartIsReceivedOnlyWhenTheQuantitiesMatchWhateverTheirSigns) {
  const struct {
    const char* requested;
    const char* received;
    const char* state;
    const char* text;
  } cases[] = {
      {"3", "3", "已入库", "申请：压缩机(P01)【数量：3】"},
      {"-3", "3", "已入库", "申请：压缩机(P01)【数量：3】"},
      {"3", "1", "待件", "申请：压缩机(P01)【数量：3】"},
      {"2.5", "", "待件", "申请：压缩机(P01)【数量：2.5】"},
  };
  // State compares magnitudes: -3 against 3 is complete, while 1 of 3 or an empty received
  // quantity stays 待件. The text shows the requested quantity without its sign.
  for (const auto& c : cases) {
    Row line;
    line.Set("ID", "41");
    line.Set("MC", "压缩机");
    line.Set("BH", "P01");
    line.Set("XSL", c.requested);
    line.Set("TYSL", c.received);
    line.Set("SM", "加急");
    const MissingPartItem item = DescribeMissingPart(line);
    EXPECT_EQ(item.state, c.state) << c.requested << "/" << c.received;
    EXPECT_EQ(item.text, c.text);
    EXPECT_EQ(item.remark, "加急");
    EXPECT_EQ(item.id, "41");
  }
}

TEST(WorkOrderToolsTest, RepairItemListsFollowTheLinkedBrandAndCategory) {
  const struct {
    bool brand_linked;
    const char* brand;
    bool category_linked;
    const char* category;
    const char* condition;
  } cases[] = {
      {true, "7", false, "9", " and (PPID='7' or PPID<='0')"},
      {true, "", true, "", ""},
      {false, "7", true, "9", " and (LBID='9' or LBID<='0')"},
      {true, "7", true, "9", " and (PPID='7' or PPID<='0') and (LBID='9' or LBID<='0')"},
      {true, "7' or '1'='1", false, "", " and (PPID='7' or PPID<='0')"},
  };
  // A clause needs both its link flag and a usable id: brand 7 unlinked or an empty linked brand
  // adds nothing. Rows with an id of zero or below pass beside the chosen one.
  for (const auto& c : cases) {
    EXPECT_EQ(RepairItemCondition(c.brand_linked, c.brand, c.category_linked, c.category), c.condition)
        << c.brand << " " << c.category;
  }
}

TEST(WorkOrderToolsTest, ThePartnerWriteBackPutsTheContactPersonIntoItsHeadColumn) {
  Row partner;
  partner.Set("MC", "O'Brien");
  partner.Set("GDDH", "138");
  partner.Set("YDDH", "");
  partner.Set("LXDZ", "路\\1");
  partner.Set("LXR", "张三");
  // LXR lands in YZBM, and the quote and backslash come through unescaped.
  const Row fields = PartnerHeadFields(partner);
  EXPECT_EQ(fields.Get("KHXM"), "O'Brien");
  EXPECT_EQ(fields.Get("GDDH"), "138");
  EXPECT_EQ(fields.Get("YDDH"), "");
  EXPECT_EQ(fields.Get("LXDZ"), "路\\1");
  EXPECT_EQ(fields.Get("YZBM"), "张三");
}

TEST(WorkOrderToolsTest, TheTypedColumnCountCountsTextAsZeroAndRefusesNegatives) {
  EXPECT_EQ(HeadColumnsFromText("3"), 3);
  EXPECT_EQ(HeadColumnsFromText("0"), 0);
  EXPECT_EQ(HeadColumnsFromText("abc"), 0);
  EXPECT_EQ(HeadColumnsFromText("３"), 3);
  // A negative count gives nullopt, which callers must keep apart from the valid count 0 that
  // plain text yields.
  EXPECT_EQ(HeadColumnsFromText("-1"), std::nullopt);
  EXPECT_EQ(PrintKey("1", "1"), "11");
  EXPECT_EQ(PrintKey("0", "1"), "01");
}

}  // namespace
}  // namespace vz
