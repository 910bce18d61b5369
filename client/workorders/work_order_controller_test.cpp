// The editor's rules without a window: the navigation filter, the open requests, the list texts of the
// head record, the date texts and caption, the layouts of the panels and the money totals.
#include "client/workorders/work_order_controller.h"

#include <gtest/gtest.h>

#include "client/documents/layout_defaults.h"
#include "client/documents/layout_text.h"
#include "common/json_object.h"

namespace vz {
namespace {

// The filters are compared as whole strings, so the leading blank and the order KID, MDID, ZH are
// part of the rule. A store ID of "0" adds no store clause even for a store-bound operator.
TEST(WorkOrderRulesTest, NavigationFilterKeepsTheStoreOfAStoreBoundOperatorInBothModes) {
  const struct {
    const char* install;
    bool own_store_only;
    const char* store;
    const char* filter;
  } cases[] = {
      {"0", false, "3", " where KID ='1'"},
      {"0", true, "3", " where KID ='1' and MDID ='3'"},
      {"0", true, "0", " where KID ='1'"},
      {"1", false, "3", " where KID ='1' and ZH ='1'"},
      // Installation mode no longer lets a store-bound operator page through other stores' orders.
      {"1", true, "3", " where KID ='1' and MDID ='3' and ZH ='1'"},
      // A store ID is spliced only as the number it reads as.
      {"0", true, "3' or '1'='1", " where KID ='1' and MDID ='3'"},
  };
  for (const auto& c : cases) {
    // The cases share this one check, so the streamed inputs are what tells a failing case from
    // the others.
    EXPECT_EQ(NavigationFilter("1", c.install, c.own_store_only, c.store), c.filter)
        << c.install << " " << c.own_store_only << " " << c.store;
  }
}

// The leading number counts and whatever follows it is dropped, so "42' or 1=1" reads as 42 and is
// not refused. Zero, negative and unreadable texts come back as 0, which lets callers test for "no
// ID" with a single comparison above 0.
TEST(WorkOrderRulesTest, IdsReadAsPositiveWholeNumbersOnly) {
  EXPECT_EQ(PositiveId("42"), 42);
  EXPECT_EQ(PositiveId("42' or 1=1"), 42);
  EXPECT_EQ(PositiveId("0"), 0);
  EXPECT_EQ(PositiveId("-5"), 0);
  EXPECT_EQ(PositiveId("abc"), 0);
  EXPECT_EQ(PositiveId(""), 0);
}

// The hyphen of a call request stays in the argument: "来电wxsj_-0138000" gives "-0138000", so a
// phone number can still be told from an ID. An empty request is a normal opening and gives kNone.
TEST(WorkOrderRulesTest, OpenRequestsNameTheirKindAndTheTextAfterTheLastUnderscore) {
  EXPECT_EQ(ParseOpenRequest("返修wxsj_17").kind, OpenRequest::kRework);
  EXPECT_EQ(ParseOpenRequest("返修wxsj_17").argument, "17");
  EXPECT_EQ(ParseOpenRequest("来电wxsj_-0138000").kind, OpenRequest::kCall);
  EXPECT_EQ(ParseOpenRequest("来电wxsj_-0138000").argument, "-0138000");
  EXPECT_EQ(ParseOpenRequest("").kind, OpenRequest::kNone);
}

// The keys are searched with a comma on both sides, so a longer key that merely contains the same
// letters cannot satisfy the check. The list must therefore carry commas around these keys, at its
// ends too.
TEST(WorkOrderRulesTest, CopiedKeysAreTheCustomerAndInModeOneTheAppliance) {
  EXPECT_NE(CopiedOrderKeys(0).find(",GDDH,"), std::string::npos);
  EXPECT_EQ(CopiedOrderKeys(0).find(",DQPP,"), std::string::npos);
  EXPECT_NE(CopiedOrderKeys(1).find(",DQPP,"), std::string::npos);
  EXPECT_NE(CopiedOrderKeys(1).find(",JH2,"), std::string::npos);
}

// "电压| 220V |功率" splits into three pieces: the first two make the pair 电压 and 220V, with the
// blanks around the value gone, and 功率 has no partner and is dropped.
TEST(WorkOrderRulesTest, ParameterTextGivesPairsAndDropsAnOddLastPiece) {
  const auto pairs = SplitParameterText("电压| 220V |功率");
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, "电压");
  EXPECT_EQ(pairs[0].second, "220V");
  EXPECT_EQ(SplitParameterText("电压|220V|功率|1500W").size(), 2u);
  EXPECT_EQ(SplitParameterText("电压|220V|功率|1500W")[1].second, "1500W");
  EXPECT_TRUE(SplitParameterText("").empty());
}

// The installation flag replaces the kind's name altogether. Without a maker the whole suffix
// goes, including its two blanks, so no trailing text is left in the caption.
TEST(WorkOrderRulesTest, CaptionNamesInstallationOrdersAndTheMaker) {
  EXPECT_EQ(OrderCaption("1", "维修单", ""), "安装单");
  EXPECT_EQ(OrderCaption("0", "维修单", "张三"), "维修单  制单:张三");
  EXPECT_EQ(OrderCaption("1", "维修单", "张三"), "安装单  制单:张三");
}

// A width of "0" is how a field leaves a panel while its entry stays in the layout. JSDWID and the
// hr entry are checked in both modes because moving the charge fields must not disturb their
// neighbours.
TEST(WorkOrderRulesTest, ChargeFieldsLeaveTheFinanceLayoutWhenTheyAreFeedbackFields) {
  for (bool in_feedback : {false, true}) {
    JsonObject layout;
    ASSERT_TRUE(ParseLayoutText(SettlementLayout(in_feedback), layout));
    EXPECT_EQ(layout.GetValue(LayoutPath({"H", "HJJE", "w"})), in_feedback ? "0" : "150");
    EXPECT_EQ(layout.GetValue(LayoutPath({"H", "JCF", "w"})), in_feedback ? "0" : "150");
    EXPECT_EQ(layout.GetValue(LayoutPath({"H", "JSDWID", "t"})), "5");
    EXPECT_EQ(layout.GetValue(LayoutPath({"H", "hr", "c"})), "-");
  }
  // The section holds HJJE but no JCF. Hiding both must set the one to "0", leave CLJG at 660 and
  // not create an entry for the field that was never there.
  JsonObject hidden;
  ASSERT_TRUE(ParseLayoutText(
      HideLayoutFields("{F:{HJJE:{c:\"收费金额\",w:150},CLJG:{c:\"处理结果\",w:660}}}", "F", {"HJJE", "JCF"}),
      hidden));
  EXPECT_EQ(hidden.GetValue(LayoutPath({"F", "HJJE", "w"})), "0");
  EXPECT_EQ(hidden.GetValue(LayoutPath({"F", "CLJG", "w"})), "660");
  EXPECT_FALSE(hidden.HasMember(LayoutPath({"F", "JCF"})));
}

// The missing blank in "'3'and" is expected, since the comparison covers the exact text. An empty
// ID or "0" drops its piece even with the link on, and "3'--" goes in as 3.
TEST(WorkOrderRulesTest, FeedbackLookupJoinsBrandAndCategoryWithoutABlank) {
  EXPECT_EQ(FeedbackLookupCondition(true, "3", true, "7"), "and PPID='3'and LBID='7'");
  EXPECT_EQ(FeedbackLookupCondition(false, "3", true, "7"), "and LBID='7'");
  EXPECT_EQ(FeedbackLookupCondition(true, "", true, "0"), "");
  EXPECT_EQ(FeedbackLookupCondition(true, "3'--", false, "7"), "and PPID='3'");
}

// ---- totals

// A grid of rows after the title row.
GridTexts Grid(std::vector<std::vector<std::string>> rows, std::size_t columns) {
  // Row 0 is a title row of empty texts, so data rows count from 1. The row numbers expected in
  // part_amounts and not_numbers rely on this.
  GridTexts grid{std::vector<std::string>(columns)};
  for (auto& row : rows) {
    // Short rows are filled with empty texts up to the full width. This matters because the item's
    // ID is read from the last column, and a row without one must show an empty text there.
    row.resize(columns);
    grid.push_back(row);
  }
  return grid;
}

// Parts columns: 1 SL, 2 DJ, 3 JE, 4 ZT, 5 the part ID.
TotalsInput Parts(std::vector<std::vector<std::string>> rows) {
  TotalsInput input;
  input.part_keys = {"SL", "DJ", "JE", "ZT"};
  // Six columns are the unused column 0, the four keyed ones and the part ID. part_keys[0]
  // therefore names column 1; a key added here needs a wider grid and a further cell in the rows.
  input.parts = Grid(std::move(rows), 6);
  return input;
}

// 2 × 12.345 gives 24.69. Rounding the price to cents first would give 24.68 or 24.70, so the
// product is what gets rounded.
TEST(WorkOrderTotalsTest, PartAmountsAreQuantityTimesUnitPriceInCents) {
  TotalsInput input = Parts({{"", "2", "12.345", "", "用户结算", "9"}});
  const auto totals = ComputeWorkOrderTotals(input);
  ASSERT_TRUE(totals);
  ASSERT_EQ(totals->part_amounts.size(), 1u);
  EXPECT_EQ(totals->part_amounts[0], (std::pair<int, std::string>(1, "24.69")));
  EXPECT_EQ(totals->parts_total, "24.69");
}

// Without a DJ column there is nothing to multiply, so no amount is rewritten and JE counts as
// typed: 30.5 + 4 = 34.50. The row of 99 has no part ID and stays out.
TEST(WorkOrderTotalsTest, WithoutUnitPriceTheTypedAmountsAreSummed) {
  TotalsInput input;
  input.part_keys = {"SL", "JE", "ZT"};
  input.parts = Grid({{"", "2", "30.5", "", "9"}, {"", "1", "4", "", "10"}, {"", "1", "99", "", ""}}, 5);
  const auto totals = ComputeWorkOrderTotals(input);
  ASSERT_TRUE(totals);
  EXPECT_TRUE(totals->part_amounts.empty());
  EXPECT_EQ(totals->parts_total, "34.50");
}

TEST(WorkOrderTotalsTest, SettlementDecidesTheShareAndLinesWithoutIdCountNowhere) {
  TotalsInput input;
  // The shares are given only when the panel holds a check fee, so the field is switched on here
  // with "0", which adds nothing to either side.
  input.has_check_fee = true;
  input.check_fee = "0";
  input.services = Grid({{"", "S1", "上门", "用户结算", "40", "", "5"},
                         {"", "S2", "检测", "厂家结算", "60", "", "6"},
                         {"", "S3", "清洗", "用户结算", "500", "", ""}},
                        7);
  const auto totals = ComputeWorkOrderTotals(input);
  ASSERT_TRUE(totals);
  // 40 for the customer and 60 for the manufacturer make 100.00. The 500 of the third row is
  // missing from the total and from both shares because its last column is empty.
  EXPECT_EQ(totals->services_total, "100.00");
  EXPECT_EQ(totals->customer_share, "40.00");
  EXPECT_EQ(totals->manufacturer_share, "60.00");
}

// A fee without a name is stored in the fee summary and in QTF, so it counts as billsave counts it; one
// below nothing counts nothing.
TEST(WorkOrderTotalsTest, SharesCountNamelessFeesAndIgnoreNegativeOnesWhileTheBoxShowsEveryAmount) {
  TotalsInput input;
  input.has_check_fee = true;
  input.check_fee = "0";
  input.fees = Grid({{"", "退款", "-5", "用户结算"}, {"", "", "10", "厂家结算"}}, 5);
  const auto totals = ComputeWorkOrderTotals(input);
  ASSERT_TRUE(totals);
  // The box adds -5 + 10 = 5.00, while the shares skip the -5 and keep 0.00 and 10.00. The charged
  // amount follows the shares, hence 10 and not 5.
  EXPECT_EQ(totals->fees_total, "5.00");
  EXPECT_EQ(totals->customer_share, "0.00");
  EXPECT_EQ(totals->manufacturer_share, "10.00");
  EXPECT_EQ(totals->charged, "10");
}

TEST(WorkOrderTotalsTest, CheckFeeAndChargedAmountModes) {
  // Check-fee mode: JCF 30, services 100, parts 50.5.
  TotalsInput check = Parts({{"", "1", "50.5", "", "", "9"}});
  check.services = Grid({{"", "S1", "上门", "用户结算", "100", "", "5"}}, 7);
  check.has_check_fee = true;
  check.check_fee = "30";
  auto totals = ComputeWorkOrderTotals(check);
  ASSERT_TRUE(totals);
  // 30 + 100 + 50.5 = 180.5. The field to write drops trailing zeros while the shares keep two
  // decimals, and the part line without a payer falls to the customer.
  EXPECT_EQ(totals->charged, "180.5");
  // Only the derived field is given back; the one the user typed is left unset so that it is not
  // overwritten.
  EXPECT_FALSE(totals->check_fee);
  EXPECT_EQ(totals->customer_share, "180.50");

  // Charged-amount mode: 200 − 100 − 50 − 20 leaves a check fee of 30, to the manufacturer when ticked.
  TotalsInput charged = Parts({{"", "1", "50", "", "", "9"}});
  charged.services = Grid({{"", "S1", "上门", "用户结算", "100", "", "5"}}, 7);
  charged.fees = Grid({{"", "运费", "20", ""}}, 5);
  charged.charge_in_feedback = true;
  charged.has_check_fee = true;
  charged.charged = "200";
  charged.manufacturer_pays_check_fee = true;
  totals = ComputeWorkOrderTotals(charged);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->check_fee, "30");
  EXPECT_FALSE(totals->charged);
  // The customer pays 200 - 30 = 170, which is the services, the part and the fee together; the
  // blank settlements count as his.
  EXPECT_EQ(totals->customer_share, "170.00");
  EXPECT_EQ(totals->manufacturer_share, "30.00");
}

// Typed cells and fields are read as their save reads them: full-width digits and blanks as the number
// they are; a text that is no number counts nothing, gives its line no amount and is named for the mark.
TEST(WorkOrderTotalsTest, TypedTextsAreReadAsTheSaveReadsThemAndOnesThatAreNoNumberCountNothing) {
  TotalsInput input = Parts({{"", "３", "２０", "", "", "9"}, {"", "3", "1,000.50", "", "", "10"}});
  input.services = Grid(
      {{"", "S1", "上门", "用户结算", "　40", "", "5"}, {"", "S2", "清洗", "用户结算", "12x", "", "6"}}, 7);
  input.fees = Grid({{"", "运费", "１０", ""}, {"", "杂费", "abc", ""}}, 5);
  input.has_check_fee = true;
  input.check_fee = "８０";
  auto totals = ComputeWorkOrderTotals(input);
  ASSERT_TRUE(totals);
  // Full-width 3 × 20 gives 60.00. The second line's price has a thousands comma, which is no
  // number here, so its amount becomes an empty text instead of keeping an old figure.
  EXPECT_EQ(totals->part_amounts, (std::vector<std::pair<int, std::string>>{{1, "60.00"}, {2, ""}}));
  EXPECT_EQ(totals->parts_total, "60.00");
  EXPECT_EQ(totals->services_total, "40.00");
  EXPECT_EQ(totals->fees_total, "10.00");
  // 80 check fee + 40 services + 60 parts + 10 fees = 190; the unreadable cells take no part in
  // it.
  EXPECT_EQ(totals->charged, "190");
  EXPECT_EQ(totals->customer_share, "190.00");
  // The cells are expected in the order services, parts, fees, each with its row and column;
  // {kParts, 2, 2} is the DJ cell of the second part line.
  EXPECT_EQ(totals->not_numbers,
            (std::vector<UnreadCell>{
                {UnreadCell::kServices, 2, 4}, {UnreadCell::kParts, 2, 2}, {UnreadCell::kFees, 2, 2}}));

  // The field the other is worked out from that is no number gives no figure to show.
  for (const bool charge_in_feedback : {false, true}) {
    // Both modes run through the same checks, so the trace names the mode in which one failed.
    SCOPED_TRACE(charge_in_feedback);
    TotalsInput field = Parts({{"", "1", "５０", "", "", "9"}});
    field.has_check_fee = true;
    field.charge_in_feedback = charge_in_feedback;
    (charge_in_feedback ? field.charged : field.check_fee) = "1,000";
    totals = ComputeWorkOrderTotals(field);
    ASSERT_TRUE(totals);
    // An unreadable field holds back only the figures derived from it; the grid totals are still
    // given.
    EXPECT_EQ(totals->parts_total, "50.00");
    EXPECT_FALSE(totals->charged);
    EXPECT_FALSE(totals->check_fee);
    EXPECT_FALSE(totals->customer_share);
    EXPECT_FALSE(totals->manufacturer_share);
  }
}

// Without a check fee field the optional figures stay unset, which tells the window to leave those
// fields alone, while the grid total 2 × 5 = 10.00 is still worked out.
TEST(WorkOrderTotalsTest, WithoutCheckFeeFieldTheSharesStayAndAnAuditedOrderKeepsEverything) {
  TotalsInput input = Parts({{"", "2", "5", "", "", "9"}});
  auto totals = ComputeWorkOrderTotals(input);
  ASSERT_TRUE(totals);
  EXPECT_EQ(totals->parts_total, "10.00");
  EXPECT_FALSE(totals->customer_share);
  EXPECT_FALSE(totals->manufacturer_share);
  EXPECT_FALSE(totals->charged);
  // The input is otherwise unchanged, so the missing result comes from the audit state alone.
  input.audit_state = "3";
  EXPECT_FALSE(ComputeWorkOrderTotals(input));
}

}  // namespace
}  // namespace vz
