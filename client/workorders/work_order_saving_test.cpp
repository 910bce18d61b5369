// The saving side's rules without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "client/workorders/work_order_saving.h"
#include "client/workorders/work_order_status.h"
#include "common/json_object.h"

namespace vz {
namespace {

// Keys match whole and case-sensitively: "RQ" is the tail of five known keys and "pgrq" differs
// only in case, yet both give an empty name.
TEST(WorkOrderStatusRulesTest, DatesMapToTheirTriggerNames) {
  EXPECT_EQ(StatusTriggerName("PGRQ"), "派工日期");
  EXPECT_EQ(StatusTriggerName("WGRQ"), "完工日期");
  EXPECT_EQ(StatusTriggerName("FJRQ"), "发件日期");
  EXPECT_EQ(StatusTriggerName("YYRQ"), "预约日期");
  EXPECT_EQ(StatusTriggerName("SHRQ"), "审核日期");
  EXPECT_EQ(StatusTriggerName("RQ"), "");
  EXPECT_EQ(StatusTriggerName("pgrq"), "");
}

// A text has to parse and also be a non-empty date. The refused list therefore mixes blanks and
// zero dates with an impossible day (30 February), hour 25, a plain word and a year as early as
// 100.
TEST(WorkOrderStatusRulesTest, OnlyRealDatesCount) {
  EXPECT_TRUE(IsRealDateText("2024-03-01"));
  EXPECT_TRUE(IsRealDateText("2024-03-01 10:00"));
  EXPECT_TRUE(IsRealDateText("2024-03-01 10:00:59"));
  for (const char* text :
       {"", "0000-00-00", "0000-00-00 00:00", "0100-01-01", "2024-02-30", "2024-03-01 25:00", "gestern"}) {
    EXPECT_FALSE(IsRealDateText(text)) << text;
  }
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(WorkOrderSaveRulesTest, ChangeEntriesNameTheCaptionOldAndNewText) {
  EXPECT_EQ(FormatFieldChange("备注", "旧", "新"), "备注:{旧>>新}");
  // A field filled for the first time is still logged, with nothing between the brace and the
  // arrows.
  EXPECT_EQ(FormatFieldChange("客户", "", "701"), "客户:{>>701}");
  EXPECT_EQ(FormatFieldChange("金额", "50", "50"), "");
  // The comparison is on the texts, not on the numbers they read as.
  EXPECT_EQ(FormatFieldChange("金额", "50", "50.00"), "金额:{50>>50.00}");
}

// The head is filled step by step and the order of the checks matters: before DJLX is set, rule 1
// gives nothing while rule 0 already works, since it reads only JH1 and CPBH.
TEST(WorkOrderSaveRulesTest, DuplicateConditionNeedsAllItsFieldsAndEscapesThem) {
  Row head;
  // The quote here and the backslash in CPBH are there to prove the escaping: each must come out
  // with a backslash before it, or the value would end or alter the SQL text.
  head.Set("JH1", "SN'1");
  head.Set("XXLY", "电话");
  head.Set("CPBH", "P\\9");
  EXPECT_EQ(DuplicateOrderCondition(1, head), "");  // rule 1 without DJLX checks nothing
  EXPECT_EQ(DuplicateOrderCondition(0, head), " where JH1 = 'SN\\'1' AND CPBH = 'P\\\\9'");
  head.Set("DJLX", "保内");
  // The two blanks before "AND DJLX" belong to the expected text, which is compared character by
  // character.
  EXPECT_EQ(DuplicateOrderCondition(1, head), " where JH1 = 'SN\\'1' AND XXLY = '电话'  AND DJLX = '保内'");
  // A field that is set but empty counts as not filled, so the condition disappears instead of
  // matching orders with an empty CPBH.
  head.Set("CPBH", "");
  EXPECT_EQ(DuplicateOrderCondition(2, head), "");
}

// The test is stock + stored - quantity < 0. With 2 in stock and none stored, taking 2 leaves 0
// and passes, while 2.5 leaves -0.5 and is refused.
TEST(WorkOrderSaveRulesTest, StockIsShortOnlyBeyondWhatTheOrderHeldAlready) {
  EXPECT_EQ(StockShortText(3, 2, 0, 2), "");
  EXPECT_EQ(StockShortText(3, 2, 0, 2.5), "第 3 行，库存不足！");
  // Stock went to 0 after the order took 2: saving the same 2 again passes, 3 does not.
  EXPECT_EQ(StockShortText(1, 0, 2, 2), "");
  // 0 + 2 - 3 = -1, so only the one piece beyond the earlier 2 is what makes the stock short.
  EXPECT_EQ(StockShortText(1, 0, 2, 3), "第 1 行，库存不足！");
}

// The zero fee and the row with an empty amount drop out of both results; the total is 20 + (-5.5)
// = 14.50. In the text the double hyphen is the separator followed by the minus sign, and each fee
// ends with a blank, the last one too.
TEST(WorkOrderSaveRulesTest, FeesCountEveryNonZeroAmountIncludingNegativeOnes) {
  const GridTexts fees = {{"No", "费用名称", "金额", "结算方式", "ID"},
                          {"1", "运 费", "20", "厂家结算", ""},
                          {"2", "杂费", "0", "用户结算", ""},
                          {"3", "优惠", "-5.5", "用户 结算", ""},
                          {"4", "", "", "", ""}};
  const FeeSummary summary = SummariseFees(fees);
  EXPECT_EQ(summary.text, "运费-20-厂家结算 优惠--5.5-用户结算 ");
  EXPECT_EQ(summary.total, "14.50");
  // A grid with its title row alone still yields a formatted zero, not an empty total.
  EXPECT_EQ(SummariseFees({{"No"}}).total, "0.00");
}

// A parameter without a value keeps its separator, hence the bar at the end; otherwise names and
// values would no longer alternate.
TEST(WorkOrderSaveRulesTest, ParametersJoinAsNameValuePairs) {
  EXPECT_EQ(ParameterText({{"参数项目", "参数内容"}, {"电压", "220V"}, {"功率", ""}}), "电压|220V|功率|");
  EXPECT_EQ(ParameterText({{"参数项目", "参数内容"}}), "");
}

// Both conditions must hold: the last case has a technician new to the order, but its status alone
// keeps him from being told.
TEST(WorkOrderSaveRulesTest, OnlyTechniciansNewOnAnOrderInRepairAreNotified) {
  EXPECT_TRUE(IsNewTechnicianToNotify("", "901", "在修"));
  EXPECT_TRUE(IsNewTechnicianToNotify("9011 ", "901", "在修"));  // a whole ID, not a part of one
  EXPECT_FALSE(IsNewTechnicianToNotify("905 901 ", "901", "在修"));
  EXPECT_FALSE(IsNewTechnicianToNotify("", "901", "待修"));
}

TEST(WorkOrderSaveRulesTest, TheNoticeCarriesNamesWithAmpersandsAndEqualSignsWhole) {
  const std::string fields = NoticeFields(",901,902", "55", "A&B=\"C\"", "北京路'1号");
  const std::string prefix = "dep=,901,902&type=app&content=";
  // This check has to stop the test, because the content below is cut off at the prefix's length
  // and a shorter string would make substr throw.
  ASSERT_EQ(fields.substr(0, prefix.size()), prefix);
  const std::string content = fields.substr(prefix.size());
  EXPECT_EQ(content.find('&'), std::string::npos);
  EXPECT_EQ(content.find('='), std::string::npos);
  // Parsing the content back shows that the customer's double quotes were escaped for JSON and the
  // apostrophe survived, while & and = stay in their full-width forms.
  JsonObject parsed;
  ASSERT_TRUE(parsed.Parse(content)) << content;
  EXPECT_EQ(parsed.GetValue("DJID"), "55");
  EXPECT_EQ(parsed.GetValue("NR"), "【A＆B＝\"C\"】北京路'1号");
}

// The refreshers outlive a single call, so the test runs through one shared state: no list open,
// repair only, both, then none. Orders 5, 6 and 9 find no open list of their kind and leave no
// entry.
TEST(WorkOrderSaveRulesTest, OnlyTheOpenListOfTheOrdersKindIsRefreshed) {
  std::vector<std::string> refreshed;
  RefreshOrderListRow(true, "5");  // no list open: nothing happens
  SetOrderListRefresher(false,
                        [&](std::string_view id) { refreshed.push_back("repair " + std::string(id)); });
  RefreshOrderListRow(true, "6");
  RefreshOrderListRow(false, "7");
  SetOrderListRefresher(true,
                        [&](std::string_view id) { refreshed.push_back("install " + std::string(id)); });
  RefreshOrderListRow(true, "8");
  // Both must be cleared before the test ends: the lambdas hold a reference to the local vector,
  // and a later refresh would write to it after its destruction.
  SetOrderListRefresher(false, {});
  SetOrderListRefresher(true, {});
  RefreshOrderListRow(false, "9");
  EXPECT_EQ(refreshed, (std::vector<std::string>{"repair 7", "install 8"}));
}

// Each case changes a fresh copy of one order that passes as it stands, so a refusal comes from
// the fields the case sets. Tab -1 means the message brings no feedback tab forward.
TEST(WorkOrderAuditRulesTest, ChecksRunInOrderWithTheirTabs) {
  AuditValues ready;
  ready.completion_date = "2024-03-01 10:00";
  const struct {
    const char* what;
    std::function<void(AuditValues&)> change;
    std::string message;
    int tab;
  } cases[] = {
      {"nothing to settle", [](AuditValues&) {}, "", -1},
      {"payment without account",
       [](AuditValues& v) {
         // Partner and total are in order here, which leaves the empty account as the reason for
         // the refusal.
         v.customer = "7";
         v.customer_total = "10";
         v.customer_pays = "10";
       },
       "请选择帐户", -1},
      {"customer total without partner", [](AuditValues& v) { v.customer_total = "10"; },
       "客户名称没有选择进往来单位，所以不能用户结算！", -1},
      {"manufacturer total without unit", [](AuditValues& v) { v.manufacturer_total = "5"; },
       "厂结算单位没有选择，所以不能厂家结算！\r\n\r\n  你可以取消厂家结算类型和厂家的本次结算。", -1},
      {"exact payment",
       [](AuditValues& v) {
         v.account = "1";
         v.customer = "7";
         v.customer_total = "10";
         v.customer_pays = "10";
       },
       "", -1},
      {"one cent over",
       [](AuditValues& v) {
         v.account = "1";
         v.customer = "7";
         v.customer_total = "10";
         v.customer_pays = "10.01";
       },
       "本次结算金额不能 大于 合计费用，审核检测未通过！", -1},
      {"manufacturer over",
       [](AuditValues& v) {
         v.account = "1";
         v.settling_unit = "8";
         v.manufacturer_total = "5";
         v.manufacturer_pays = "5.01";
       },
       "本次结算金额不能 大于 合计费用，审核检测未通过！", -1},
      {"payment and discount exactly the total",
       [](AuditValues& v) {
         v.account = "1";
         v.customer = "7";
         v.customer_total = "100";
         v.customer_pays = "80";
         v.customer_discount = "20";
       },
       "", -1},
      {"payment within the total, its discount beyond it",
       [](AuditValues& v) {
         v.account = "1";
         v.customer = "7";
         v.customer_total = "100";
         v.customer_pays = "80";
         // The payment of 80 alone is within 100, so the plain limit does not apply; 80 + 20.01 =
         // 100.01 exceeds it and gives the message about the sum.
         v.customer_discount = "20.01";
       },
       "用户结算费用中 [结算金额+优惠金额] 不能大于 [合计金额]！", -1},
      {"unreadable completion date", [](AuditValues& v) { v.completion_date = "2024/03/01"; },
       "完工日期输入有误！", 0},
      {"send date not needed", [](AuditValues& v) { v.send_date = "0000-00-00 00:00"; }, "", -1},
      {"send date needed",
       [](AuditValues& v) {
         // The same zero date passes in the case before, where the setting is off.
         v.send_date_needed = true;
         v.send_date = "0000-00-00 00:00";
       },
       "发件日期输入有误！", 5},
  };
  for (const auto& c : cases) {
    AuditValues values = ready;
    c.change(values);
    const AuditRefusal refusal = CheckAuditValues(values);
    EXPECT_EQ(refusal.message, c.message) << c.what;
    EXPECT_EQ(refusal.tab, c.tab) << c.what;
  }
}

TEST(WorkOrderLockRulesTest, AuditStateCompletionAndRightsDecideTheLock) {
  // Builds a rights check from a list of codes. The codes are copied into the closure because the
  // initializer list's array is gone once the call's statement ends.
  const auto with = [](std::initializer_list<std::string_view> codes) {
    std::vector<std::string> list(codes.begin(), codes.end());
    return [list](std::string_view code) { return std::find(list.begin(), list.end(), code) != list.end(); };
  };
  const auto all_but_flags = with({"913104", "2109", "21010", "21021", "21023"});

  LockPlan open = PlanRightsAndLock({all_but_flags, "1", "2024-03-01 10:00"});
  EXPECT_FALSE(open.locked);
  EXPECT_FALSE(open.audited);
  EXPECT_TRUE(open.audit_allowed);
  EXPECT_FALSE(open.head_read_only);
  EXPECT_TRUE(open.technicians_enabled);
  EXPECT_TRUE(open.auto_commission_enabled);
  EXPECT_FALSE(open.completion_date_read_only);
  EXPECT_FALSE(open.commission_columns_hidden);

  // The rights are those of the open order, and the completion date is empty: the audit state is
  // enough to lock.
  LockPlan audited = PlanRightsAndLock({all_but_flags, "3", ""});
  EXPECT_TRUE(audited.audited && audited.locked && audited.head_read_only);
  EXPECT_FALSE(audited.audit_allowed || audited.technicians_enabled || audited.auto_commission_enabled);

  // 21017 locks a completed order like an audited one, but it is not audited.
  const auto with_first_check = with({"913104", "2109", "21010", "21021", "21023", "21017"});
  LockPlan completed = PlanRightsAndLock({with_first_check, "1", "2024-03-01 10:00"});
  EXPECT_TRUE(completed.locked && completed.head_read_only);
  EXPECT_FALSE(completed.audited);
  EXPECT_TRUE(completed.technicians_enabled && completed.audit_allowed);
  // A zero date does not count as completion, so the same right leaves this order unlocked.
  EXPECT_FALSE(PlanRightsAndLock({with_first_check, "1", "0000-00-00 00:00"}).locked);

  // The head can be read-only without the order being locked, so neither flag may be derived from
  // the other.
  LockPlan bare = PlanRightsAndLock({with({"21024"}), "1", ""});
  EXPECT_TRUE(bare.head_read_only && bare.completion_date_read_only && bare.commission_columns_hidden);
  EXPECT_FALSE(bare.audit_allowed || bare.technicians_enabled || bare.auto_commission_enabled || bare.locked);
}

// The array index is the tab number; tabs 4 and 7 need no right.
TEST(WorkOrderLockRulesTest, TabsAndSideButtonsByRight) {
  const char* const rights[] = {"21011", "21025", "21012", "21013", "", "21014", "21019", ""};
  for (int tab = 0; tab < 8; ++tab) EXPECT_EQ(FeedbackTabRight(tab), rights[tab]) << tab;
  for (const char* key : {"djrz", "fsdx", "wxzl"}) EXPECT_TRUE(IsSideButtonKeptOnAuditedOrder(key)) << key;
  for (const char* key : {"sh", "dy", "save"}) EXPECT_FALSE(IsSideButtonKeptOnAuditedOrder(key)) << key;
}

}  // namespace
}  // namespace vz
