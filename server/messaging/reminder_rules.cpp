#include "server/messaging/reminder_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/text.h"

namespace vz {

namespace {

// Beyond this an hourly rule would leave the calendar; no stored rule asks for that much.
constexpr double kMostHours = 1e7;
// Any day of the month 1 to 31 comes round within this many days.
constexpr int kDaysSearched = 366;

constexpr std::string_view kWeekdayNumerals[] = {"一", "二", "三", "四", "五", "六", "七"};

bool Holds(std::string_view rule, std::string_view element) {
  return rule.find(element) != std::string_view::npos;
}

// The text after the first `marker` up to the next "}" (or the end); empty when the marker is absent.
std::string_view ValueOf(std::string_view rule, std::string_view marker) {
  std::size_t at = rule.find(marker);
  if (at == std::string_view::npos) return {};
  std::string_view rest = rule.substr(at + marker.size());
  return rest.substr(0, rest.find('}'));
}

// The time of day the reminder keeps: the rule's "时间{h:mm}" (a one-digit hour read as two), else the
// time of day it was due at, else the clock's. A late push never moves it.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
};

std::optional<TimeOfDay> ReadTimeOfDay(std::string_view text) {
  int parts[2] = {0, 0};
  int count = 0;
  int digits = 0;
  for (char c : Trim(text)) {
    if (c >= '0' && c <= '9') {
      if (++digits > 2) return std::nullopt;
      parts[count] = parts[count] * 10 + (c - '0');
    } else if (c == ':' && digits > 0 && count == 0) {
      count = 1;
      digits = 0;
    } else {
      return std::nullopt;
    }
  }
  if (count != 1 || digits == 0 || parts[0] > 23 || parts[1] > 59) return std::nullopt;
  return TimeOfDay{parts[0], parts[1]};
}

TimeOfDay KeptTime(std::string_view rule, std::string_view current, const LocalDateTime& now) {
  if (auto time = ReadTimeOfDay(ValueOf(rule, "时间{"))) return *time;
  if (auto due = ReadDateTime(current)) return {due->hour, due->minute};
  return {now.hour, now.minute};
}

LocalDateTime At(const LocalDateTime& day, TimeOfDay time) {
  LocalDateTime out = day;
  out.hour = time.hour;
  out.minute = time.minute;
  out.second = 0;
  return out;
}

// The first day the search looks at: today while the time of day is still ahead, else tomorrow (the
// very minute of the time counts as passed, so a push up to five minutes early is not repeated).
LocalDateTime FirstDay(const LocalDateTime& now, TimeOfDay time) {
  const bool ahead = std::pair(now.hour, now.minute) < std::pair(time.hour, time.minute);
  return ahead ? now : AddDays(now, 1);
}

// Whole hours on from the time it was due, past the clock: a late push keeps the minute it was given.
std::string Hourly(std::string_view rule, std::string_view current, const LocalDateTime& now) {
  double hours = LeadingNumber(ValueOf(rule, "按小时{"));
  if (!(hours > kNumberTolerance)) return std::string(kNoReminderTime);
  const long long step = static_cast<long long>(std::trunc(std::min(hours, kMostHours))) * 60;
  if (step <= 0) return std::string(kNoReminderTime);
  std::optional<LocalDateTime> due = ReadDateTime(current);
  if (!due || now < *due) return DateTimeText(AddMinutes(now, step));
  // Steps of an hour or more: fewer than nine thousand of them for a year the host was down.
  LocalDateTime next = At(*due, {due->hour, due->minute});
  const LocalDateTime clock = At(now, {now.hour, now.minute});
  while (next <= clock) next = AddMinutes(next, step);
  return DateTimeText(next);
}

// The listed weekdays and month days, day by day from the first day, at the kept time of day.
std::string Daily(std::string_view rule, const LocalDateTime& now, TimeOfDay time, bool weekly) {
  const LocalDateTime first = FirstDay(now, time);
  for (int i = 0; i <= kDaysSearched; ++i) {
    if (weekly && i >= 7) break;
    const LocalDateTime day = AddDays(first, i);
    const std::string element = weekly ? "按周{星期" + std::string(kWeekdayNumerals[Weekday(day) - 1]) + "}"
                                       : "按月{" + std::to_string(day.day) + "}";
    if (Holds(rule, element)) return DateTimeText(At(day, time));
  }
  return std::string(kNoReminderTime);
}

// The earliest listed date still to come: a push a day or more late goes on to the next listed year
// rather than looking for today's date in the list.
std::string Yearly(std::string_view rule, const LocalDateTime& now) {
  constexpr std::string_view kMarker = "按年{";
  const std::string clock = DateTimeText(now);
  std::optional<std::string> next;
  for (std::size_t at = rule.find(kMarker); at != std::string_view::npos; at = rule.find(kMarker, at + 1)) {
    std::string_view rest = rule.substr(at + kMarker.size());
    std::optional<LocalDateTime> listed = ReadDateTime(rest.substr(0, rest.find('}')));
    if (!listed) continue;
    const std::string text = DateTimeText(*listed);
    if (text > clock && (!next || text < *next)) next = text;
  }
  return next.value_or(std::string(kNoReminderTime));
}

std::string Fixed(std::string_view current, const LocalDateTime& now) {
  std::optional<LocalDateTime> due = ReadDateTime(current);
  if (due && now < *due) return std::string(current);
  return std::string(kNoReminderTime);
}

}  // namespace

std::string NextReminderTime(std::string_view rule, std::string_view current, const LocalDateTime& now) {
  if (Holds(rule, "按小时{")) return Hourly(rule, current, now);
  if (Holds(rule, "按周{")) return Daily(rule, now, KeptTime(rule, current, now), true);
  if (Holds(rule, "按月{")) return Daily(rule, now, KeptTime(rule, current, now), false);
  if (Holds(rule, "按年{")) return Yearly(rule, now);
  return Fixed(current, now);
}

}  // namespace vz
