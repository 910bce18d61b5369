#include "server/messaging/reminder_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/text.h"

namespace vz {

namespace {

// Beyond this an hourly rule would leave the calendar; no stored rule asks for that much.
constexpr double kMostHours = 1e7;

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

std::string WithClockOf(const LocalDateTime& day, const LocalDateTime& now) {
  LocalDateTime out = day;
  out.hour = now.hour;
  out.minute = now.minute;
  return DateTimeText(out);
}

std::string Hourly(std::string_view rule, const LocalDateTime& now) {
  double hours = LeadingNumber(ValueOf(rule, "按小时{"));
  if (!(hours > kNumberTolerance)) return std::string(kNoReminderTime);
  long long whole = static_cast<long long>(std::trunc(std::min(hours, kMostHours)));
  return DateTimeText(AddMinutes(now, whole * 60));
}

std::string Weekly(std::string_view rule, const LocalDateTime& now, bool ahead) {
  int start_day = ahead ? Weekday(now) : Weekday(now) % 7 + 1;
  int start_offset = ahead ? 0 : 1;
  int offset = start_offset + 8;
  for (int i = 0; i < 8; ++i) {
    int day = (start_day - 1 + i) % 7 + 1;
    if (Holds(rule, "按周{星期" + std::string(kWeekdayNumerals[day - 1]) + "}")) {
      offset = start_offset + i;
      break;
    }
  }
  return WithClockOf(AddDays(now, offset), now);
}

std::string Monthly(std::string_view rule, const LocalDateTime& now, bool ahead) {
  const int length = DaysInMonth(now.year, now.month);
  int number = ahead ? now.day : now.day + 1;
  int start_offset = ahead ? 0 : 1;
  int offset = start_offset + length + 1;
  for (int i = 0; i <= length; ++i, ++number) {
    if (number == length + 1) number = 1;
    if (Holds(rule, "按月{" + std::to_string(number) + "}")) {
      offset = start_offset + i;
      break;
    }
  }
  return WithClockOf(AddDays(now, offset), now);
}

std::string Yearly(std::string_view rule, const LocalDateTime& now, bool ahead, std::string_view rule_time) {
  double count = std::trunc(LeadingNumber(ValueOf(rule, "次数{")));
  // Each listed date takes more bytes than one, so more tries than the rule's length find nothing new.
  long long tries = static_cast<long long>(std::min(count, static_cast<double>(rule.size())));
  for (long long k = 0; k < tries; ++k) {
    char date[32];
    std::snprintf(date, sizeof date, "%04lld-%02d-%02d", now.year + (ahead ? 0 : 1) + k, now.month, now.day);
    std::string candidate = std::string(date) + " " + std::string(rule_time);
    if (Holds(rule, "按年{" + candidate + "}")) return candidate;
  }
  return std::string(kNoReminderTime);
}

std::string Fixed(std::string_view current, const LocalDateTime& now) {
  std::optional<LocalDateTime> due = ReadDateTime(current);
  if (due && now < *due) return std::string(current);
  return std::string(kNoReminderTime);
}

}  // namespace

std::string NextReminderTime(std::string_view rule, std::string_view current, const LocalDateTime& now) {
  std::string_view rule_time = ValueOf(rule, "时间{");
  // Compared as texts: a rule time written "9:00" is still to come at every time of the day.
  const bool ahead = DateTimeText(now) < DateText(now) + " " + std::string(rule_time);
  if (Holds(rule, "按小时{")) return Hourly(rule, now);
  if (Holds(rule, "按周{")) return Weekly(rule, now, ahead);
  if (Holds(rule, "按月{")) return Monthly(rule, now, ahead);
  if (Holds(rule, "按年{")) return Yearly(rule, now, ahead, rule_time);
  return Fixed(current, now);
}

}  // namespace vz
