// The clock-in rule without a display: whole minutes, grace, the automatic choice of shift and type,
// and the deduction rules walked by their from-minutes as numbers.
#include "client/staff/clock_in_controller.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

DateTime At(int hour, int minute, int second = 0) {
  return DateTime{2024, 3, 5, hour, minute, second};
}

const ClockShift kDay{"1", "早班", "08:00", "17:00", "5"};

TEST(CountedClockRule, AsksItsSourceWhenFirstReadThenCountsLocallyForTenMinutes) {
  int asked = 0;
  std::chrono::steady_clock::time_point ticks{};
  CountedClock clock(
      [&asked] {
        ++asked;
        return DateTime{2024, 12, 31, 23, 59, 0};
      },
      [&ticks] { return ticks; });
  EXPECT_EQ(clock.Now(), (DateTime{2024, 12, 31, 23, 59, 0}));
  ticks += std::chrono::seconds(61);
  EXPECT_EQ(clock.Now(), (DateTime{2025, 1, 1, 0, 0, 1})) << "counted across the year's end";
  ticks += std::chrono::seconds(538);
  EXPECT_EQ(clock.Now(), (DateTime{2025, 1, 1, 0, 8, 59}));
  EXPECT_EQ(asked, 1);
  ticks += std::chrono::seconds(1);
  EXPECT_EQ(clock.Now(), (DateTime{2024, 12, 31, 23, 59, 0})) << "read again after ten minutes";
  EXPECT_EQ(asked, 2);
}

TEST(ClockInRule, MinutesLateOrEarlyCountWholeMinutesAfterTheGrace) {
  const struct {
    DateTime now;
    std::string_view type;
    long long minutes;
  } cases[] = {
      {At(8, 5, 59), kClockInTypeIn, 0},    // 59 seconds past the grace are no minute
      {At(8, 6, 0), kClockInTypeIn, 1},
      {At(8, 15), kClockInTypeIn, 10},
      {At(7, 50), kClockInTypeIn, -15},
      {At(16, 50), kClockInTypeOut, 5},     // due at 16:55
      {At(16, 54, 30), kClockInTypeOut, 0},  // 30 seconds early cut toward zero
      {At(16, 50), "事假", 5},              // any type but clock-in measures early leave
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MinutesOffShift(kDay, c.type, c.now), c.minutes)
        << c.type << " " << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
  }
  EXPECT_EQ(WholeMinutesBetween(At(8, 0, 0), At(7, 58, 30)), -1);
  EXPECT_EQ(GraceMinutes("abc"), 0);
  EXPECT_EQ(GraceMinutes("5.9"), 5);
}

TEST(ClockInRule, AnOvernightShiftMeasuresLatenessAfterMidnightAndLeavingBeforeIt) {
  const ClockShift night{"3", "夜班", "22:00", "06:00", "5"};
  const struct {
    DateTime now;
    std::string_view type;
    long long minutes;
  } cases[] = {
      {At(22, 10), kClockInTypeIn, 5},       // the evening's start
      {At(21, 50), kClockInTypeIn, -15},     // early for tonight's shift
      {At(0, 35), kClockInTypeIn, 150},      // after midnight: the shift began the day before
      {At(5, 50), kClockInTypeOut, 5},       // due at 05:55
      {At(23, 0), kClockInTypeOut, 415},     // before midnight: the shift ends the next morning
      {At(6, 30), kClockInTypeOut, -35},     // stayed on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MinutesOffShift(night, c.type, c.now), c.minutes)
        << c.type << " " << c.now.hour << ":" << c.now.minute;
  }
  // The automatic choice takes the same shift: its start window in the evening, its end window at dawn.
  EXPECT_EQ(ChooseShiftAutomatically({night}, At(22, 3)).type, 0);
  EXPECT_EQ(ChooseShiftAutomatically({night}, At(5, 57)).type, 1);
}

TEST(ClockInRule, DeductionTakesTheRuleHoldingTheMinutesInNumericOrder) {
  const std::vector<DeductionRule> rules = {{"11", "30", "20"}, {"0", "10", "10"}};
  const std::vector<DeductionRule> wide = {{"100", "200", "50"}, {"10", "20", "15"}, {"5", "9", "5"}};
  const std::vector<DeductionRule> overlapping = {{"10", "30", "30"}, {"5", "30", "8"}};
  const struct {
    const std::vector<DeductionRule>* rules;
    double minutes;
    const char* amount;
  } cases[] = {
      {&rules, 0, ""},      {&rules, 1, "-10"},  {&rules, 10, "-10"},  {&rules, 11, "-20"},
      {&rules, 45, "-20"},  {&rules, -3, ""},
      // Text order would put "100" before "5" and give 50 minutes the 5-9 amount.
      {&wide, 50, "-15"},   {&wide, 7, "-5"},    {&wide, 150, "-50"},  {&wide, 3, ""},
      // Where two ranges hold the minutes, the smaller from-minutes wins.
      {&overlapping, 12, "-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeductionFor(c.minutes, *c.rules), c.amount) << c.minutes << " minutes";
  }
  EXPECT_EQ(DeductionFor(5, {}), "");
}

// Settings stored before their window read figures strictly may hold full-width digits: they read as
// their numbers, so a late clock-in still takes its fine.
TEST(ClockInRule, SettingsStoredInFullWidthDigitsReadAsTheirNumbers) {
  EXPECT_EQ(GraceMinutes("１０"), 10);
  const std::vector<DeductionRule> stored = {{"１１", "３０", "２０"}, {"０", "１０", "１０"}};
  EXPECT_EQ(DeductionFor(5, stored), "-10");
  EXPECT_EQ(DeductionFor(20, stored), "-20");
  EXPECT_EQ(DeductionFor(45, stored), "-20");
}

TEST(ClockInRule, AutomaticChoiceFollowsTheStartAndEndWindows) {
  const ClockShift late{"2", "晚班", "16:00", "23:00", "0"};
  const std::vector<ClockShift> shifts = {kDay, late};
  const struct {
    DateTime now;
    int shift;
    int type;
  } cases[] = {
      {At(7, 50), -1, -1}, {At(8, 0), 0, 0},    {At(8, 5), 0, 0},    {At(8, 6), -1, -1},
      {At(16, 55), 0, 1},  {At(17, 0), 0, 1},   {At(16, 0), 1, 0},   {At(23, 0), 1, 1},
  };
  for (const auto& c : cases) {
    const ClockChoice choice = ChooseShiftAutomatically(shifts, c.now);
    EXPECT_EQ(choice.shift, c.shift) << c.now.hour << ":" << c.now.minute;
    EXPECT_EQ(choice.type, c.type) << c.now.hour << ":" << c.now.minute;
  }
}

TEST(ClockInRule, WeekdayLabelWritesSundayAsSeven) {
  EXPECT_EQ(WeekdayLabel(DateTime{2024, 3, 10, 9, 0, 0}), "2024-03-10    星期七");
  EXPECT_EQ(WeekdayLabel(DateTime{2024, 3, 11, 9, 0, 0}), "2024-03-11    星期一");
  EXPECT_EQ(WeekdayLabel(DateTime{2024, 3, 16, 9, 0, 0}), "2024-03-16    星期六");
}

}  // namespace
}  // namespace vz
