#include "server/messaging/reminder_rules.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

// 2024-05-06 is a Monday.
LocalDateTime At(std::string_view text) {
  std::optional<LocalDateTime> time = ReadDateTime(text);
  EXPECT_TRUE(time) << text;
  return time.value_or(LocalDateTime{});
}

struct RuleCase {
  std::string_view what;
  std::string_view rule;
  std::string_view current;
  std::string_view now;
  std::string_view next;
};

constexpr RuleCase kCases[] = {
    {"hourly adds whole hours", "按小时{1}", "", "2024-05-06 09:56", "2024-05-06 10:56"},
    {"hourly drops the fraction", "按小时{2.7}", "", "2024-05-06 09:56", "2024-05-06 11:56"},
    {"hourly crosses midnight and month", "按小时{3}", "", "2024-05-31 23:30", "2024-06-01 02:30"},
    {"hourly zero has no next time", "按小时{0}", "", "2024-05-06 09:56", "0000-00-00 00:00"},
    {"hourly empty has no next time", "按小时{}", "", "2024-05-06 09:56", "0000-00-00 00:00"},
    {"hourly text has no next time", "按小时{x}", "", "2024-05-06 09:56", "0000-00-00 00:00"},
    {"hourly wins over weekly", "按周{星期三}按小时{1}时间{09:00}", "", "2024-05-06 08:00",
     "2024-05-06 09:00"},
    {"weekly ahead keeps today", "按周{星期一}按周{星期三}时间{09:00}", "", "2024-05-06 08:57",
     "2024-05-06 08:57"},
    {"weekly past goes to the next listed day", "按周{星期一}按周{星期三}时间{09:00}", "", "2024-05-06 09:01",
     "2024-05-08 09:01"},
    {"weekly at the rule time is past", "按周{星期一}按周{星期三}时间{09:00}", "", "2024-05-06 09:00",
     "2024-05-08 09:00"},
    {"weekly Sunday ahead", "按周{星期七}时间{20:00}", "", "2024-05-12 19:58", "2024-05-12 19:58"},
    {"weekly Saturday night to Sunday", "按周{星期七}时间{20:00}", "", "2024-05-11 21:00",
     "2024-05-12 21:00"},
    {"weekly same day next week", "按周{星期一}时间{09:00}", "", "2024-05-06 10:00", "2024-05-13 10:00"},
    {"weekly without a day, ahead", "按周{}时间{09:00}", "", "2024-05-06 08:00", "2024-05-14 08:00"},
    {"weekly without a day, past", "按周{}时间{09:00}", "", "2024-05-06 10:00", "2024-05-15 10:00"},
    {"one-digit rule time is always ahead", "按周{星期一}时间{9:00}", "", "2024-05-06 23:00",
     "2024-05-06 23:00"},
    {"monthly wraps to the 1st", "按月{1}时间{08:00}", "", "2024-04-30 09:00", "2024-05-01 09:00"},
    {"monthly ahead keeps today", "按月{1}时间{08:00}", "", "2024-05-01 07:58", "2024-05-01 07:58"},
    {"monthly 1 is not 11", "按月{11}时间{08:00}", "", "2024-05-01 09:00", "2024-05-11 09:00"},
    {"monthly day missing this month", "按月{31}时间{08:00}", "", "2024-04-30 09:00", "2024-06-01 09:00"},
    {"yearly ahead today", "按年{2024-05-06 09:00}按年{2025-05-06 09:00}时间{09:00}次数{2}", "",
     "2024-05-06 08:57", "2024-05-06 09:00"},
    {"yearly past goes to next year", "按年{2024-05-06 09:00}按年{2025-05-06 09:00}时间{09:00}次数{2}", "",
     "2024-05-06 09:00", "2025-05-06 09:00"},
    {"yearly other day", "按年{2024-05-06 09:00}按年{2025-05-06 09:00}时间{09:00}次数{2}", "",
     "2024-05-07 08:00", "0000-00-00 00:00"},
    {"yearly beyond the count", "按年{2026-05-06 09:00}时间{09:00}次数{1}", "", "2024-05-06 10:00",
     "0000-00-00 00:00"},
    {"yearly without count", "按年{2024-05-06 09:00}时间{09:00}", "", "2024-05-06 08:00", "0000-00-00 00:00"},
    {"fixed ahead keeps its time", "指定{2024-05-06}", "2024-05-06 10:00", "2024-05-06 09:57",
     "2024-05-06 10:00"},
    {"fixed reached", "指定{2024-05-06}", "2024-05-06 10:00", "2024-05-06 10:00", "0000-00-00 00:00"},
    {"fixed passed", "指定{2024-05-06}", "2024-05-06 10:00", "2024-05-07 08:00", "0000-00-00 00:00"},
    {"fixed empty current", "指定{2024-05-06}", "", "2024-05-06 09:57", "0000-00-00 00:00"},
    {"fixed unreadable current", "", "soon", "2024-05-06 09:57", "0000-00-00 00:00"},
};

TEST(NextReminderTimeTest, RulesAgainstTheClock) {
  for (const RuleCase& c : kCases) {
    EXPECT_EQ(NextReminderTime(c.rule, c.current, At(c.now)), c.next) << c.what << ": " << c.rule;
  }
}

TEST(NextReminderTimeTest, FixedTimeWithSecondsCountsThem) {
  LocalDateTime now = At("2024-05-06 09:00");
  now.second = 10;
  EXPECT_EQ(NextReminderTime("指定{2024-05-06}", "2024-05-06 09:00:30", now), "2024-05-06 09:00:30");
  now.second = 30;
  EXPECT_EQ(NextReminderTime("指定{2024-05-06}", "2024-05-06 09:00:30", now), kNoReminderTime);
}

TEST(ReadDateTimeTest, AcceptsDateTimeFormsAndRefusesTheEmptyDate) {
  EXPECT_EQ(ReadDateTime("2024-5-6 9:05"), (LocalDateTime{2024, 5, 6, 9, 5, 0}));
  EXPECT_EQ(ReadDateTime("2024/05/06"), (LocalDateTime{2024, 5, 6, 0, 0, 0}));
  EXPECT_EQ(ReadDateTime("2024-05-06 09:05:07"), (LocalDateTime{2024, 5, 6, 9, 5, 7}));
  for (std::string_view bad : {"0000-00-00 00:00", "", "2023-02-29", "2024-13-01", "2024-05-06 24:00",
                               "2024-05-06 09:00x", "2024-05-06T09:00"}) {
    EXPECT_FALSE(ReadDateTime(bad)) << bad;
  }
}

}  // namespace
}  // namespace vz
