// Reminder rules with a fixed clock: the texts the contact card's settings make, the normalised time of
// day, refusals, and the next time of weekly, monthly and yearly rules around the rule's minute.
#include "client/service/reminder_rule.h"

#include <gtest/gtest.h>

#include "client/shell/date_texts.h"

namespace vz {
namespace {

// 2026-12-14 is a Monday, 2026-12-13 a Sunday.
constexpr DateTime At(int year, int month, int day, int hour, int minute) {
  // Seconds stay at zero, so a case is decided by its minute alone, as with 08:29 against 08:30.
  return DateTime{year, month, day, hour, minute, 0};
}

// A row leaves out time_of_day and count: the time of day already shows inside the rule, and the
// later tests compare those two fields.
struct BuildCase {
  const char* name;
  ReminderSettings settings;
  DateTime now;
  const char* rule;
  const char* kind_word;
  const char* next_time;
};

// With several ticked days the last one comes first in the rule: 星期一 and 星期五 give 按周{星期五}按周{星期一}.
// For a weekly rule its own minute already counts as past, so at 08:29 on Sunday the next time is
// the same day and at 08:30 it is seven days later. A one-time rule keeps its date as the next
// time even when that lies years before the clock.
TEST(ReminderRuleTest, SettingsBecomeTheRuleItsKindAndTheFirstNextTime) {
  const BuildCase cases[] = {
      {"one time, one-digit hour and minute",
       {0, {}, "2020-05-19", "8:5", ""},
       At(2026, 12, 14, 10, 0),
       "指定{2020-05-19}时间{08:05}",
       "指定",
       "2020-05-19 08:05"},
      {"weekly, last box first",
       {1, {"星期一", "星期五"}, "", "08:30", ""},
       At(2026, 12, 14, 10, 0),
       "按周{星期五}按周{星期一}时间{08:30}",
       "按周",
       "2026-12-18 08:30"},
      {"Sunday only, saved on a Sunday before the time",
       {1, {"星期七"}, "", "08:30", ""},
       At(2026, 12, 13, 8, 29),
       "按周{星期七}时间{08:30}",
       "按周",
       "2026-12-13 08:30"},
      {"Sunday only, saved in the rule's minute",
       {1, {"星期七"}, "", "08:30", ""},
       At(2026, 12, 13, 8, 30),
       "按周{星期七}时间{08:30}",
       "按周",
       "2026-12-20 08:30"},
      {"weekly without a day has no next time",
       {1, {}, "", "08:30", ""},
       At(2026, 12, 14, 10, 0),
       "时间{08:30}",
       "按周",
       "0000-00-00 00:00"},
      {"monthly, the clock's minutes never leak",
       {2, {"1", "15"}, "", "08:30", ""},
       At(2026, 12, 14, 10, 47),
       "按月{15}按月{1}时间{08:30}",
       "按月",
       "2026-12-15 08:30"},
      {"day 31 on the 30th of a 31-day month after the time",
       {2, {"31"}, "", "08:30", ""},
       At(2026, 12, 30, 9, 0),
       "按月{31}时间{08:30}",
       "按月",
       "2026-12-31 08:30"},
      {"day 31 in a 30-day month searches on",
       {2, {"31"}, "", "08:30", ""},
       At(2026, 11, 2, 9, 0),
       "按月{31}时间{08:30}",
       "按月",
       "2026-12-31 08:30"},
      {"day 30 in February goes to March",
       {2, {"30"}, "", "08:30", ""},
       At(2026, 2, 10, 9, 0),
       "按月{30}时间{08:30}",
       "按月",
       "2026-03-30 08:30"},
      {"yearly before the time gives today",
       {3, {}, "", "08:30", "3"},
       At(2026, 12, 14, 7, 0),
       "按年{2028-12-14 08:30}按年{2027-12-14 08:30}按年{2026-12-14 08:30}时间{08:30}次数{3}",
       "按年",
       "2026-12-14 08:30"},
      {"yearly after the time gives next year",
       {3, {}, "", "08:30", "3"},
       At(2026, 12, 14, 10, 0),
       "按年{2028-12-14 08:30}按年{2027-12-14 08:30}按年{2026-12-14 08:30}时间{08:30}次数{3}",
       "按年",
       "2027-12-14 08:30"},
      {"yearly without a count counts one",
       {3, {}, "", "8:30", ""},
       At(2026, 12, 14, 7, 0),
       "按年{2026-12-14 08:30}时间{08:30}次数{1}",
       "按年",
       "2026-12-14 08:30"},
      {"yearly from 29 February",
       {3, {}, "", "08:30", "2"},
       At(2028, 2, 29, 10, 0),
       "按年{2029-02-28 08:30}按年{2028-02-29 08:30}时间{08:30}次数{2}",
       "按年",
       "2029-02-28 08:30"},
      {"no kind chosen", {-1, {}, "", "08:30", ""}, At(2026, 12, 14, 10, 0), "", "", ""},
  };
  // The rows share the same checks, so each check carries the row's name. EXPECT instead of ASSERT
  // lets the later rows run after a failure.
  for (const BuildCase& c : cases) {
    const BuiltReminderRule built = BuildReminderRule(c.settings, c.now);
    // The row without a kind expects this too: no kind gives empty texts, not a refusal.
    EXPECT_EQ(built.refusal, "") << c.name;
    EXPECT_EQ(built.rule, c.rule) << c.name;
    EXPECT_EQ(built.kind_word, c.kind_word) << c.name;
    EXPECT_EQ(built.next_time, c.next_time) << c.name;
  }
}

// Each text breaks the format in its own way: letters, nothing at all, hour 24, minute 60, no
// minute, four parts, a letter after a digit, and a three-digit hour. The rule must stay empty
// with the refusal, so nothing half built can be stored.
TEST(ReminderRuleTest, ATimeThatIsNoTimeOfDayIsRefusedWithTheFormatHint) {
  for (const char* typed : {"ab", "", "24:00", "8:60", "8", "12:12:12:12", "1:2x", "123:4"}) {
    const BuiltReminderRule built =
        BuildReminderRule({1, {"星期一"}, "", typed, ""}, At(2026, 12, 14, 10, 0));
    EXPECT_EQ(built.refusal, kBadReminderTimeText) << typed;
    EXPECT_EQ(built.rule, "") << typed;
  }
  // Blanks around the text and a third part are accepted, and the one-digit hour is padded: "
  // 7:05:59 " becomes 07:05.
  const BuiltReminderRule seconds =
      BuildReminderRule({1, {"星期一"}, "", " 7:05:59 ", ""}, At(2026, 12, 14, 10, 0));
  EXPECT_EQ(seconds.time_of_day, "07:05") << "seconds are dropped";
}

// The yearly count is read as a whole: "1O" is no count of 1; typed in full width it is read.
TEST(ReminderRuleTest, AYearlyCountThatIsNoWholeNumberIsRefusedNamingItsField) {
  for (const char* typed : {"1O", "3次", "1.5", "x", "1,2"}) {
    const BuiltReminderRule built = BuildReminderRule({3, {}, "", "08:30", typed}, At(2026, 12, 14, 7, 0));
    EXPECT_EQ(built.refusal, "循环次数要为数字！") << typed;
    EXPECT_EQ(built.rule, "") << typed;
  }
  // The full-width blank and digit are brought to plain form first, so the text counts as 2, gives
  // two yearly items and comes back as "2".
  const BuiltReminderRule full = BuildReminderRule({3, {}, "", "08:30", "　２"}, At(2026, 12, 14, 7, 0));
  EXPECT_EQ(full.refusal, "");
  EXPECT_EQ(full.rule, "按年{2027-12-14 08:30}按年{2026-12-14 08:30}时间{08:30}次数{2}");
  EXPECT_EQ(full.count, "2");
}

TEST(ReminderRuleTest, ARuleWithoutARecurringItemHasTheNullTime) {
  // The search looks at recurring items, so a 指定 date or a lone 时间 gives no next time here. The
  // last rule does have a yearly item, but its one date lies before the clock.
  const DateTime now = At(2026, 12, 14, 10, 0);
  for (const char* rule : {"", "指定{2020-05-19}时间{08:30}", "按小时{1}", "时间{08:30}",
                           "按年{2020-05-19 08:30}时间{08:30}次数{1}"})
    EXPECT_EQ(ComputeNextReminderTime(rule, now), "0000-00-00 00:00") << rule;
  EXPECT_EQ(ReminderItem("按年{2020-05-19 08:30}时间{08:30}次数{3}", "次数"), "3");
  EXPECT_EQ(ReminderItem("时间{08:30", "时间"), "08:30") << "an unclosed item runs to the end";
}

}  // namespace
}  // namespace vz
