#include "server/messaging/reminder_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
     "2024-05-06 09:00"},
    {"weekly past goes to the next listed day", "按周{星期一}按周{星期三}时间{09:00}", "", "2024-05-06 09:01",
     "2024-05-08 09:00"},
    {"weekly at the rule time is past", "按周{星期一}按周{星期三}时间{09:00}", "", "2024-05-06 09:00",
     "2024-05-08 09:00"},
    {"weekly Sunday ahead", "按周{星期七}时间{20:00}", "", "2024-05-12 19:58", "2024-05-12 20:00"},
    {"weekly Saturday night to Sunday", "按周{星期七}时间{20:00}", "", "2024-05-11 21:00",
     "2024-05-12 20:00"},
    {"weekly same day next week", "按周{星期一}时间{09:00}", "", "2024-05-06 10:00", "2024-05-13 09:00"},
    {"weekly without a day has no next time", "按周{}时间{09:00}", "", "2024-05-06 08:00",
     "0000-00-00 00:00"},
    {"one-digit rule time is read as a time", "按周{星期一}时间{9:00}", "", "2024-05-06 23:00",
     "2024-05-13 09:00"},
    {"weekly without a rule time keeps the due clock", "按周{星期三}", "2024-05-06 07:15", "2024-05-06 10:00",
     "2024-05-08 07:15"},
    {"monthly wraps to the 1st", "按月{1}时间{08:00}", "", "2024-04-30 09:00", "2024-05-01 08:00"},
    {"monthly ahead keeps today", "按月{1}时间{08:00}", "", "2024-05-01 07:58", "2024-05-01 08:00"},
    {"monthly 1 is not 11", "按月{11}时间{08:00}", "", "2024-05-01 09:00", "2024-05-11 08:00"},
    {"monthly 31 in a 30-day month goes to the next month's 31st", "按月{31}时间{08:00}", "",
     "2024-04-30 09:00", "2024-05-31 08:00"},
    {"monthly 31 skips a 30-day month", "按月{31}时间{08:00}", "", "2024-05-31 08:00", "2024-07-31 08:00"},
    {"monthly 30 skips February", "按月{30}时间{08:00}", "", "2026-01-30 08:00", "2026-03-30 08:00"},
    {"hourly pushed late keeps its minute", "按小时{2}", "2024-05-06 09:00", "2024-05-06 12:37",
     "2024-05-06 13:00"},
    {"hourly under an hour has no next time", "按小时{0.5}", "2024-05-06 09:00", "2024-05-06 09:00",
     "0000-00-00 00:00"},
    {"yearly ahead today", "按年{2024-05-06 09:00}按年{2025-05-06 09:00}时间{09:00}次数{2}", "",
     "2024-05-06 08:57", "2024-05-06 09:00"},
    {"yearly past goes to next year", "按年{2024-05-06 09:00}按年{2025-05-06 09:00}时间{09:00}次数{2}", "",
     "2024-05-06 09:00", "2025-05-06 09:00"},
    {"yearly pushed days late goes to the next listed year",
     "按年{2024-05-06 09:00}按年{2025-05-06 09:00}时间{09:00}次数{2}", "2024-05-06 09:00", "2024-05-09 08:00",
     "2025-05-06 09:00"},
    {"yearly after the last listed time", "按年{2024-05-06 09:00}时间{09:00}次数{1}", "", "2024-05-06 10:00",
     "0000-00-00 00:00"},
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

// A reminder moved on by the cycle through whole years, each time pushed late by the given minutes
// (the host was down): the days and hours it comes at are the rule's, as the desk computed the first.
TEST(NextReminderTimeTest, RulesThroughTheYearKeepTheirDaysAndTime) {
  struct YearCase {
    std::string_view rule;
    std::string_view first;
    int late_minutes;
    std::vector<std::string_view> next;  // the times after `first`, in order
  };
  const YearCase cases[] = {
      {"按月{29}时间{08:30}",
       "2024-01-29 08:30",
       0,
       {"2024-02-29 08:30", "2024-03-29 08:30", "2024-04-29 08:30", "2024-05-29 08:30", "2024-06-29 08:30",
        "2024-07-29 08:30", "2024-08-29 08:30", "2024-09-29 08:30", "2024-10-29 08:30", "2024-11-29 08:30",
        "2024-12-29 08:30", "2025-01-29 08:30", "2025-03-29 08:30"}},
      {"按月{30}时间{08:30}",
       "2024-01-30 08:30",
       97,
       {"2024-03-30 08:30", "2024-04-30 08:30", "2024-05-30 08:30", "2024-06-30 08:30", "2024-07-30 08:30",
        "2024-08-30 08:30", "2024-09-30 08:30", "2024-10-30 08:30", "2024-11-30 08:30", "2024-12-30 08:30",
        "2025-01-30 08:30", "2025-03-30 08:30"}},
      {"按月{31}时间{08:30}",
       "2026-01-31 08:30",
       0,
       {"2026-03-31 08:30", "2026-05-31 08:30", "2026-07-31 08:30", "2026-08-31 08:30", "2026-10-31 08:30",
        "2026-12-31 08:30", "2027-01-31 08:30"}},
      {"按月{31}时间{08:30}",
       "2028-01-31 08:30",
       1440 + 97,  // a day and a half late
       {"2028-03-31 08:30", "2028-05-31 08:30", "2028-07-31 08:30", "2028-08-31 08:30", "2028-10-31 08:30",
        "2028-12-31 08:30", "2029-01-31 08:30"}},
      {"按月{1}按月{31}时间{23:50}",
       "2026-04-01 23:50",
       0,
       {"2026-05-01 23:50", "2026-05-31 23:50", "2026-06-01 23:50", "2026-07-01 23:50", "2026-07-31 23:50"}},
      // 2026-12-07 is a Monday; the host came up at 10:37 on the first Monday.
      {"按周{星期一}按周{星期五}时间{09:00}",
       "2026-12-07 09:00",
       97,
       {"2026-12-11 09:00", "2026-12-14 09:00", "2026-12-18 09:00", "2026-12-21 09:00", "2026-12-25 09:00",
        "2026-12-28 09:00", "2027-01-01 09:00", "2027-01-04 09:00"}},
  };
  for (const YearCase& c : cases) {
    std::string current(c.first);
    std::vector<std::string> got;
    while (got.size() < c.next.size()) {
      const LocalDateTime pushed = AddMinutes(At(current), c.late_minutes);
      current = NextReminderTime(c.rule, current, pushed);
      if (current == kNoReminderTime) break;
      got.push_back(current);
    }
    EXPECT_EQ(got, std::vector<std::string>(c.next.begin(), c.next.end()))
        << c.rule << " from " << c.first << ", pushed " << c.late_minutes << " minutes late";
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
