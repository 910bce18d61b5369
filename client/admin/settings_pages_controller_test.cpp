// The statements and rules of the status and document-kind pages, without a database: what each save
// statement holds (only what changed against the rows as shown), which statuses may move, which states a
// settlement can set, which kinds are written.
#include "client/admin/settings_pages_controller.h"

#include <gtest/gtest.h>

#include "client/documents/save_batch.h"

namespace vz {
namespace {

// The hold of a row's changed columns at their stored values, then its update.
std::vector<std::string> Held(const char* table, long long id, std::vector<ShownValue> stored,
                              const std::string& update) {
  // Built with the same HoldStatement as the code under test, so these tests check which columns
  // and values are held, not how the hold is worded in SQL. The update is compared as literal
  // text.
  return {HoldStatement({.table = table,
                         .id = id,
                         .shown = std::move(stored),
                         .moved_message = std::string(kSettingsMovedText),
                         .gone_message = std::string(kSettingsMovedText)}),
          update};
}
// The order matters: the tests compare whole vectors, so they also check that statements follow
// the grid from top to bottom.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Covers edits without a move: one text column on status 3, and two columns on status 7 that must
// share a single update. Status 1 is untouched and must add nothing.
TEST(SettingsPagesControllerTest, StatusStatementsWriteOnlyTheColumnsTheOperatorChanged) {
  const std::vector<OrderStatusLine> shown = {
      {"1", "待修", 0, "", "", "", false, true, "1"},
      {"3", "待件", 0, "等配件", "5", "完工日期", false, false, "2"},
      {"7", "返修", 255, "", "", "", true, false, "7"},
  };
  EXPECT_TRUE(SettingsPagesController::StatusStatements(shown, shown).empty())
      << "nothing changed, nothing sent";
  std::vector<OrderStatusLine> edited = shown;
  // The quote must come out escaped and the & as its full-width form, which shows that edited text
  // passes through the value builder.
  edited[1].description = "O'B&C";
  edited[2].colour = 0;
  edited[2].app = false;
  // Each changed column is held at the value read (which the line shows parsed).
  edited[1].stored.Set("BZ", "等配件");
  edited[2].stored.Set("YS", "255");
  edited[2].stored.Set("APP", "√");
  // The held values come from the second argument, so the raw rows have to be set on `read`. Those
  // on `edited` are not used by StatusStatements.
  std::vector<OrderStatusLine> read = shown;
  read[1].stored = edited[1].stored;
  read[2].stored = edited[2].stored;
  EXPECT_EQ(
      SettingsPagesController::StatusStatements(edited, read),
      Joined(Held("ztk", 3, {{"BZ", "等配件"}}, "update ztk set BZ = 'O\\'B＆C' where ID='3'"),
             Held("ztk", 7, {{"YS", "255"}, {"APP", "√"}}, "update ztk set YS = '0',APP = '' where ID='7'")))
      << "no colour is stored as 0";
}

// Swaps the last two statuses, whose stored orders 900 and 901 are far from their row numbers.
TEST(SettingsPagesControllerTest, MovedStatusesStoreTheRowPositionWhereTheStoredOrderDiffers) {
  const std::vector<OrderStatusLine> shown = {
      {"1", "待修", 0, "", "", "", false, true, "1"},
      {"2", "在修", 0, "", "", "", false, true, "2"},
      {"5", "甲", 0, "", "", "", false, false, "900"},
      {"6", "乙", 0, "", "", "", false, false, "901"},
  };
  const std::vector<OrderStatusLine> moved = {shown[0], shown[1], shown[3], shown[2]};
  // ID 6 now stands in row 3 and ID 5 in row 4, so 901 becomes 3 and 900 becomes 4. IDs 1 and 2
  // already store their positions and get no statement. The hold shows '' because these lines
  // carry no raw row; the comparison itself uses `order`.
  EXPECT_EQ(SettingsPagesController::StatusStatements(moved, shown),
            Joined(Held("ztk", 6, {{"I1", ""}}, "update ztk set I1 = '3' where ID='6'"),
                   Held("ztk", 5, {{"I1", ""}}, "update ztk set I1 = '4' where ID='5'")));
  EXPECT_TRUE(SettingsPagesController::StatusStatements(shown, shown).empty())
      << "an unmoved grid leaves the stored order alone, however it is numbered";
}

TEST(SettingsPagesControllerTest, TheFirstTwoStatusesStayAndNothingMovesAboveThem) {
  // Takes the rows on both sides of each limit: 3 and 4 for moving up, 2 and 3 for moving down.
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

// One line for each reason to be left out, ID 9 and an empty name, between two that stay. The
// pairs come back as name first, then ID, in line order.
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

TEST(SettingsPagesControllerTest, KindStatementsWriteWhatChangedInGridOrderAndNeverKindEight) {
  std::vector<DocumentKindLine> shown(3);
  shown[0].id = "2", shown[0].enabled = true, shown[0].order = "1";
  shown[1].id = "8", shown[1].enabled = true, shown[1].order = "99";
  // An ID with text behind the number: only the leading 1 may reach the statement.
  shown[2].id = "1 or 1=1", shown[2].enabled = true, shown[2].order = "3";
  EXPECT_TRUE(SettingsPagesController::KindStatements(shown, shown).empty());
  std::vector<DocumentKindLine> edited = shown;
  // Kind 8 is changed as well, so that its missing update proves the skip and not just a lack of
  // changes.
  edited[1].enabled = false;
  edited[2].enabled = false;
  // The rows were not moved, so PX stays out of the update and the hold, although the stored 99 of
  // kind 8 is not its row number.
  EXPECT_EQ(SettingsPagesController::KindStatements(edited, shown),
            Held("klb", 1, {{"XS", ""}}, "update klb set XS = '假' where ID='1'"))
      << "kind 8 is never written; an ID goes in as its number";
  // Reversed, the kind with ID 1 goes from order 3 to row 1 and kind 2 from order 1 to row 3. Kind
  // 8 keeps row 2 without being written, so no other kind is given position 2.
  const std::vector<DocumentKindLine> moved = {shown[2], shown[1], shown[0]};
  EXPECT_EQ(SettingsPagesController::KindStatements(moved, shown),
            Joined(Held("klb", 1, {{"PX", ""}}, "update klb set PX = '1' where ID='1'"),
                   Held("klb", 2, {{"PX", ""}}, "update klb set PX = '3' where ID='2'")));
}

}  // namespace
}  // namespace vz
