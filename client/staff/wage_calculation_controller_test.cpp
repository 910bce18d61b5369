// The wage run's rules without a display: the period the settlement day and reference setting give,
// the row totals with attendance deductions counted once, the save checks and the sheet head.
#include "client/staff/wage_calculation_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// The cases cover the step from January back into December, the limit between 27 and 28, both
// lengths of February, a 30-day month and an empty setting, which acts like 0.
TEST(WagePeriodRule, SettlementDayMovesTheBoundsElseTheCalendarMonth) {
  const struct {
    const char* day;
    const char* year;
    const char* month;
    const char* start;
    const char* end;
  } cases[] = {
      {"25", "2024", "03", "2024-02-26", "2024-03-25"}, {"25", "2024", "01", "2023-12-26", "2024-01-25"},
      {"5", "2024", "1", "2023-12-06", "2024-01-05"},   {"27", "2024", "03", "2024-02-28", "2024-03-27"},
      {"28", "2024", "03", "2024-03-01", "2024-03-31"}, {"0", "2024", "02", "2024-02-01", "2024-02-29"},
      {"", "2023", "02", "2023-02-01", "2023-02-28"},   {"31", "2024", "04", "2024-04-01", "2024-04-30"},
  };
  for (const auto& c : cases) {
    const WagePeriod period = ComputeWagePeriod(c.day, c.year, c.month, "");
    EXPECT_EQ(period.start, c.start) << c.day << " " << c.year << "-" << c.month;
    EXPECT_EQ(period.end, c.end) << c.day << " " << c.year << "-" << c.month;
    // Every case holds real dates, including the month typed as "1" without its zero.
    EXPECT_TRUE(period.valid);
  }
}

// "4" stands for a setting outside the table and has to end up like the empty one, with the
// completion date.
TEST(WagePeriodRule, ReferenceSettingChoosesDateFieldAndCaption) {
  const struct {
    const char* reference;
    const char* field;
    const char* caption;
  } cases[] = {
      {"1", "RQ", "接机日期段： 2024-02-26 至 2024-03-25"},
      {"2", "FJRQ", "发件日期段： 2024-02-26 至 2024-03-25"},
      {"3", "SHRQ", "审核日期段： 2024-02-26 至 2024-03-25"},
      {"", "WGRQ", "完工日期段： 2024-02-26 至 2024-03-25"},
      {"4", "WGRQ", "完工日期段： 2024-02-26 至 2024-03-25"},
  };
  for (const auto& c : cases) {
    const WagePeriod period = ComputeWagePeriod("25", "2024", "03", c.reference);
    EXPECT_EQ(period.date_field, c.field) << c.reference;
    EXPECT_EQ(period.caption, c.caption) << c.reference;
  }
}

// Each pair has one good half and one bad half, so neither check can hide behind the other. The
// texts with quotes show that typed SQL never yields a valid period.
TEST(WagePeriodRule, OnlyNumbersMakeAValidPeriod) {
  // One day for each branch: "25" moves the bounds, "" takes the calendar month.
  for (const char* day : {"25", ""}) {
    for (const auto& [year, month] : std::vector<std::pair<const char*, const char*>>{{"2024", "13"},
                                                                                      {"2024", "0"},
                                                                                      {"", "03"},
                                                                                      {"2024' or '1", "03"},
                                                                                      {"2024", "3'"},
                                                                                      {"2024", "-1"}}) {
      EXPECT_FALSE(ComputeWagePeriod(day, year, month, "").valid) << day << " " << year << "-" << month;
    }
  }
}

// The month of now itself is not future, since both sides then carry the same day. January 2025
// checks that the year weighs more than the month.
TEST(WagePeriodRule, FutureMonthComparesTodaysDayInThatMonth) {
  const DateTime now{2024, 3, 20, 10, 0, 0};
  EXPECT_FALSE(IsFutureWageMonth("2024", "03", now));
  EXPECT_FALSE(IsFutureWageMonth("2024", "02", now));
  EXPECT_TRUE(IsFutureWageMonth("2024", "04", now));
  EXPECT_TRUE(IsFutureWageMonth("2025", "01", now));
  EXPECT_FALSE(IsFutureWageMonth("2024", "13", now)) << "no date at all is no future one";
}

// Builds a data row with the subsidy, remark, staff ID and both totals left blank; a blank amount
// counts as 0.
std::vector<std::string> Line(const char* base, const char* commission, const char* other,
                              const char* attendance, const char* reward, const char* deduction) {
  std::vector<std::string> row(kWageColumnCount);
  row[kWageBase] = base;
  row[kWageCommission] = commission;
  row[kWageOtherCommission] = other;
  row[kWageAttendance] = attendance;
  row[kWageReward] = reward;
  row[kWageDeduction] = deduction;
  return row;
}

TEST(WageTotalsRule, AttendanceDeductionLowersTheWageOnceAndCentsStay) {
  TextGrid grid(1, std::vector<std::string>(kWageColumnCount));
  // 扣除 90 holds the 50 of attendance: 合计 3000 + 220 − 30 + 100 − 90.
  grid.push_back(Line("3000.00", "220.00", "-30.00", "50.00", "100.00", "90.00"));
  // The same wage without attendance: the deduction falls from 90 to 40, so the total rises by
  // exactly 50.
  grid.push_back(Line("3000.00", "220.00", "-30.00", "0.00", "100.00", "40.00"));
  // A six-figure wage with cents, which would show any loss of digits in reading or writing the
  // texts.
  grid.push_back(Line("123456.78", "0.00", "0.00", "0.00", "", ""));
  // An entirely blank row still gets totals of "0.00".
  grid.push_back(Line("", "", "", "", "", ""));
  const WageTotals totals = ComputeWageTotals(grid);
  EXPECT_EQ(grid[1][kWageTotal], "3200.00");
  EXPECT_EQ(grid[1][kWageTotalWithout], "3010.00");
  EXPECT_EQ(grid[2][kWageTotal], "3250.00") << "the 50 of attendance makes the only difference";
  EXPECT_EQ(grid[3][kWageTotal], "123456.78");
  EXPECT_EQ(grid[3][kWageTotalWithout], "123456.78");
  EXPECT_EQ(grid[4][kWageTotal], "0.00");
  // 3200.00 + 3250.00 + 123456.78 + 0.00; the sum without commissions is 3010.00 + 3060.00 +
  // 123456.78 + 0.00.
  EXPECT_EQ(totals.total, "129906.78");
  EXPECT_EQ(totals.total_without, "129526.78");

  // With only the title row there is nothing to total, and the text stays empty instead of "0.00".
  TextGrid titles_only(1, std::vector<std::string>(kWageColumnCount));
  EXPECT_EQ(ComputeWageTotals(titles_only).total, "");
}

// Each failing case breaks one rule and meets the others, so the message can come from that rule
// alone. 1998 lies just below the first accepted year, and a lone blank counts as no account.
TEST(WageSaveRule, ChecksInOrder) {
  const struct {
    const char* account;
    const char* year;
    const char* month;
    int rows;
    const char* message;
    WageCheckTarget target;
  } cases[] = {
      {" ", "2024", "03", 2, "请选择帐户！", WageCheckTarget::kAccount},
      {"维修现金", "1998", "03", 2, "年份错误！", WageCheckTarget::kYear},
      {"维修现金", "abcd", "03", 2, "年份错误！", WageCheckTarget::kYear},
      {"维修现金", "2024", "13", 2, "月份错误！", WageCheckTarget::kMonth},
      {"维修现金", "2024", "0", 2, "月份错误！", WageCheckTarget::kMonth},
      {"维修现金", "2024", "03", 0, "无保存工资信息！", WageCheckTarget::kMessageBox},
      {"维修现金", "2024", "03", 1, "", WageCheckTarget::kNone},
  };
  for (const auto& c : cases) {
    const WageCheck check = CheckWageSave(c.account, c.year, c.month, c.rows);
    EXPECT_EQ(check.message, c.message) << c.account << c.year << c.month;
    EXPECT_EQ(check.target, c.target) << c.account << c.year << c.month;
  }
  // The question quotes only the first four characters of the caption; the colon and the dates are
  // cut off.
  EXPECT_EQ(WageSaveQuestion("接机日期段： 2024-02-26 至 2024-03-25"),
            "工资保存后相关维修工单将不能再修改[接机日期],是否继续保存？");
}

TEST(WageSheetHead, NumberDatesAndPeriod) {
  WageSheetInput input;
  input.year = "2024";
  // A month typed with one digit still has to give a two-digit month in the number and the date.
  input.month = "2";
  input.total = "3200.00";
  input.total_without = "3010.00";
  input.remark = "二月";
  input.account_id = "284";
  // Settlement day 25 makes the February wage run from January 26 to February 25, and setting "1"
  // makes RQ its date column.
  input.period = ComputeWagePeriod("25", "2024", "02", "1");
  // March 31 is a day February lacks, so the sheet date has to be cut while the stamps keep the
  // real day.
  input.now = DateTime{2024, 3, 31, 9, 5, 0};
  input.operator_id = "1";
  input.operator_name = "管理员";
  input.store_id = "2";
  const Row head = BuildWageSheetHead(input);
  EXPECT_EQ(head.Get("BH"), "202402");
  EXPECT_EQ(head.Get("KID"), "39");
  EXPECT_EQ(head.Get("RQ"), "2024-02-29") << "today's 31st cut to February's last day";
  EXPECT_EQ(head.Get("HJJE"), "3200.00");
  EXPECT_EQ(head.Get("BCJS"), "3200.00");
  EXPECT_EQ(head.Get("WXF"), "3010.00");
  EXPECT_EQ(head.Get("ZHID"), "284");
  EXPECT_EQ(head.Get("SH"), "3");
  // The stamp goes down to the minute and leaves out the seconds.
  EXPECT_EQ(head.Get("ZDRQ"), "2024-03-31 09:05");
  EXPECT_EQ(head.Get("JSFS"), "RQ");
  EXPECT_EQ(head.Get("ZDY1"), "2024-01-26 00:00");
  // The last minute of the end day, so orders of that whole day belong to the period.
  EXPECT_EQ(head.Get("ZDY2"), "2024-02-25 23:59");
  EXPECT_EQ(head.Get("BY1"), "F");
  EXPECT_EQ(head.Get("MDID"), "2");
}

}  // namespace
}  // namespace vz
