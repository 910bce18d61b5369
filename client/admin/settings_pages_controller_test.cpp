// The statements and rules of the status and document-kind pages, without a database: what each save
// statement holds, which statuses may move, which states a settlement can set, which kinds are written.
#include "client/admin/settings_pages_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(SettingsPagesControllerTest, StatusStatementsStoreTheRowPositionAndNoColourAsZero) {
  OrderStatusLine plain{"3", "待件", 0, "等配件", "5", "完工日期", false, false};
  OrderStatusLine coloured{"7", "O'B&C", 255, "", "", "", true, false};
  const std::vector<std::string> statements = SettingsPagesController::StatusStatements({coloured, plain});
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0],
            "update ztk set MC='O\\'B＆C',YS='255',BJSJ='',ZHSJ='',APP='√',BZ='',I1='1' where ID='7'");
  EXPECT_EQ(
      statements[1],
      "update ztk set MC='待件',YS='0',BJSJ='5',ZHSJ='完工日期',APP='',BZ='等配件',I1='2' where ID='3'");
}

TEST(SettingsPagesControllerTest, TheFirstTwoStatusesStayAndNothingMovesAboveThem) {
  const struct {
    int row;
    bool up;
    std::string_view refusal;
  } cases[] = {
      {1, true, kStatusAboveFixedText}, {3, true, kStatusAboveFixedText}, {4, true, ""},
      {1, false, kFixedStatusText},     {2, false, kFixedStatusText},     {3, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsPagesController::StatusMoveRefusal(c.row, c.up), c.refusal)
        << c.row << (c.up ? " up" : " down");
  }
}

TEST(SettingsPagesControllerTest, SettlementStatesLeaveOutIdNineAndNamelessStatuses) {
  std::vector<OrderStatusLine> lines(4);
  lines[0].id = "1", lines[0].name = "待修";
  lines[1].id = "9", lines[1].name = "取消";
  lines[2].id = "4", lines[2].name = "";
  lines[3].id = "5", lines[3].name = "已完工";
  const auto states = SettingsPagesController::SettlementStates(lines);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0], std::make_pair(std::string("待修"), std::string("1")));
  EXPECT_EQ(states[1], std::make_pair(std::string("已完工"), std::string("5")));
}

TEST(SettingsPagesControllerTest, KindStatementsKeepTheGridOrderAndNeverWriteKindEight) {
  std::vector<DocumentKindLine> lines(3);
  lines[0].id = "2", lines[0].enabled = true;
  lines[1].id = "8", lines[1].enabled = true;
  lines[2].id = "1 or 1=1", lines[2].enabled = false;
  const std::vector<std::string> statements = SettingsPagesController::KindStatements(lines);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0], "update klb set PX ='1',XS = '真' where ID ='2'");
  EXPECT_EQ(statements[1], "update klb set PX ='3',XS = '假' where ID ='1'") << "an ID goes in as its number";
}

}  // namespace
}  // namespace vz
