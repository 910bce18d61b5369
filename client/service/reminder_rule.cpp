/*
 * Writes a reminder rule as a chain of word{value} items and finds the next time such a rule falls
 * due. BuildReminderRule checks the typed settings, assembles the text and, for weekly, monthly
 * and yearly rules, has ComputeNextReminderTime read it back. That one picks a search by the kind
 * it finds and matches candidate dates against the text. Writer and searches therefore depend on
 * the same spelling of words, numerals and zero-padded dates.
 */
#include "client/service/reminder_rule.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "client/documents/typed_numbers.h"
#include "client/shell/date_texts.h"
#include "common/text.h"

namespace vz {

namespace {

using std::chrono::day;
using std::chrono::days;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;
using std::chrono::years;

// Indexed by ISO weekday minus 1. Sunday is 七 here, and a ticked caption must use the same form to
// be found.
constexpr const char* kWeekdayNumerals[] = {"一", "二", "三", "四", "五", "六", "七"};

year_month_day DayOf(const DateTime& now) {
  return year_month_day{year{now.year}, month{unsigned(now.month)}, day{unsigned(now.day)}};
}

// The fixed width with leading zeros lets TimeAhead compare texts in time order and Yearly find a
// date by plain search.
std::string DateText(const year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// One calendar year on; 29 February becomes 28 February.
year_month_day YearLater(const year_month_day& date, int count = 1) {
  year_month_day later = date + years{count};
  if (!later.ok()) later = year_month_day{later.year() / later.month() / std::chrono::last};
  return later;
}

// "h:m" or "h:m:s" with one or two digits each, as a time of day would be read; "" when it is none.
std::string NormalisedTime(std::string_view typed) {
  const std::string text = Trim(typed);
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 2 || count > 2) return {};
      parts[count] = parts[count] * 10 + (c - '0');
    } else if (c == ':' && digits > 0 && count < 2) {
      ++count;
      digits = 0;
    } else {
      return {};
    }
  }
  // Catches an empty text, a lone hour such as 9 and a trailing colon. 9:5:30 passes and returns
  // as 09:05, its seconds checked but dropped.
  if (digits == 0 || count < 1 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return {};
  return TwoDigits(parts[0]) + ":" + TwoDigits(parts[1]);
}

bool Holds(std::string_view rule, const std::string& item) {
  return rule.find(item) != std::string_view::npos;
}

// The day the search starts: today while the rule's time of day is still ahead, else tomorrow (the very
// minute of the time counts as passed).
bool TimeAhead(const DateTime& now, const std::string& time) {
  const std::string today = DateText(DayOf(now));
  const std::string clock = today + " " + TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  return clock < today + " " + time;
}

std::string Weekly(std::string_view rule, const DateTime& now, const std::string& time) {
  const sys_days start = sys_days{DayOf(now)} + days{TimeAhead(now, time) ? 0 : 1};
  const unsigned first = std::chrono::weekday{start}.iso_encoding();  // 1 Monday .. 7 Sunday
  for (int j = 0; j < 8; ++j) {
    // Wraps past Sunday: when the start is a Wednesday, first is 3, and j = 5 gives (3 - 1 + 5) %
    // 7 + 1 = 1, Monday.
    const unsigned number = (first - 1 + j) % 7 + 1;
    if (Holds(rule, std::string("按周{星期") + kWeekdayNumerals[number - 1] + "}"))
      return DateText(year_month_day{start + days{j}}) + " " + time;
  }
  return {};
}

// Day by day from the start day, so that a day the current month lacks is found in a later month (any
// day 1 to 31 comes round within a year).
std::string Monthly(std::string_view rule, const DateTime& now, const std::string& time) {
  const sys_days start = sys_days{DayOf(now)} + days{TimeAhead(now, time) ? 0 : 1};
  for (int j = 0; j <= 366; ++j) {
    const year_month_day date{start + days{j}};
    // The braces keep day 1 from matching 11 or 21. For day 31 and a search starting on 1
    // February, the answer falls on 31 March.
    if (Holds(rule, "按月{" + std::to_string(unsigned(date.day())) + "}")) return DateText(date) + " " + time;
  }
  return {};
}

std::string Yearly(std::string_view rule, const DateTime& now, const std::string& time) {
  const long long count = LeadingInteger(ReminderItem(rule, "次数"));
  year_month_day candidate = DayOf(now);
  if (!TimeAhead(now, time)) candidate = YearLater(candidate);
  // Tries one date a year, up to 次数 dates; the cap of 1000 is the same one BuildReminderRule
  // writes under.
  for (long long i = 0; i < count && i < 1000; ++i, candidate = YearLater(candidate)) {
    const std::string at = DateText(candidate) + " " + time;
    if (Holds(rule, "按年{" + at + "}")) return at;
  }
  return {};
}

}  // namespace

// Takes the first occurrence: 时间 in 按周{星期一}时间{08:30} gives 08:30. A missing word gives an empty
// text, a missing closing brace the whole rest.
std::string ReminderItem(std::string_view rule, std::string_view word) {
  const std::string opening = std::string(word) + "{";
  const std::size_t at = rule.find(opening);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + opening.size();
  const std::size_t end = rule.find('}', begin);
  return std::string(
      rule.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

std::string ComputeNextReminderTime(std::string_view rule, const DateTime& now) {
  const std::string time = ReminderItem(rule, "时间");
  std::string next;
  if (Holds(rule, "按周{")) {
    next = Weekly(rule, now, time);
  } else if (Holds(rule, "按月{")) {
    next = Monthly(rule, now, time);
  } else if (Holds(rule, "按年{")) {
    next = Yearly(rule, now, time);
  }
  // Also the answer for 指定 rules, which have no search here, and for a search that found nothing.
  return next.empty() ? std::string(kNoReminderTime) : next;
}

BuiltReminderRule BuildReminderRule(const ReminderSettings& settings, const DateTime& now) {
  BuiltReminderRule built;
  built.count = settings.count;
  const std::string time = NormalisedTime(settings.time);
  if (time.empty()) {
    built.refusal = std::string(kBadReminderTimeText);
    return built;
  }
  built.time_of_day = time;
  switch (settings.kind) {
    case 0: {
      const std::optional<DateTime> date = ParseDateTime(settings.date);
      const std::string day = date ? FormatDateText(*date, 0) : Trim(settings.date).substr(0, 10);
      built.rule = "指定{" + day + "}时间{" + time + "}";
      built.kind_word = "指定";
      built.next_time = day + " " + time;
      break;
    }
    case 1:
    case 2: {
      built.kind_word = settings.kind == 1 ? "按周" : "按月";
      // Each caption is put in front, so 星期一 then 星期三 gives 按周{星期三}按周{星期一}; the order does not
      // matter to the search. With nothing ticked the rule holds no kind, and the next time is
      // kNoReminderTime.
      for (const std::string& caption : settings.ticked_days)
        built.rule = built.kind_word + "{" + caption + "}" + built.rule;
      built.rule += "时间{" + time + "}";
      built.next_time = ComputeNextReminderTime(built.rule, now);
      break;
    }
    case 3: {
      // The count is read as a whole: "1O" is no count of 1, "3次" none of 3.
      if (!IsTypedWholeNumber(settings.count)) {
        built.refusal = NotANumberText(kReminderCountField);
        return built;
      }
      long long count = WholeTypedInteger(settings.count).value_or(0);
      built.count = std::to_string(count);
      // A count of 0 becomes 1 in both the text and the number, so 次数 agrees with the one date
      // written.
      if (count == 0) {
        built.count = "1";
        count = 1;
      }
      const year_month_day today = DayOf(now);
      // On 2024-05-06 a count of 2 at 08:30 ends as 按年{2025-05-06 08:30}按年{2024-05-06
      // 08:30}时间{08:30}次数{2}.
      for (long long i = 0; i < count && i < 1000; ++i)
        built.rule = "按年{" + DateText(YearLater(today, int(i))) + " " + time + "}" + built.rule;
      built.rule += "时间{" + time + "}次数{" + built.count + "}";
      built.kind_word = "按年";
      built.next_time = ComputeNextReminderTime(built.rule, now);
      break;
    }
    default:
      // An unknown kind gives neither a rule nor a refusal, and its time of day is emptied again.
      built.time_of_day.clear();
      break;
  }
  return built;
}

}  // namespace vz
