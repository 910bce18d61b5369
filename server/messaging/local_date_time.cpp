#include "server/messaging/local_date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "server/mysql/mysql_connection.h"

namespace vz {

namespace {

using namespace std::chrono;

sys_days DaysOf(const LocalDateTime& time) {
  return sys_days(year{time.year} / month{static_cast<unsigned>(time.month)} /
                  day{static_cast<unsigned>(time.day)});
}

LocalDateTime FromDays(sys_days days, const LocalDateTime& clock_time) {
  year_month_day date(days);
  LocalDateTime out = clock_time;
  out.year = static_cast<int>(date.year());
  out.month = static_cast<int>(static_cast<unsigned>(date.month()));
  out.day = static_cast<int>(static_cast<unsigned>(date.day()));
  return out;
}

// Reads 1 to `max_digits` digits at `at`; -1 when there are none.
int ReadNumber(std::string_view text, std::size_t& at, std::size_t max_digits) {
  int value = 0;
  std::size_t digits = 0;
  while (at < text.size() && digits < max_digits && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  return digits == 0 ? -1 : value;
}

bool Expect(std::string_view text, std::size_t& at, std::string_view separators) {
  if (at >= text.size() || separators.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return true;
}

}  // namespace

LocalDateTime LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

LocalDateTime DatabaseNow(MysqlConnection& connection) {
  const std::optional<MysqlResult> read =
      connection.Query("select date_format(now(), '%Y-%m-%d %H:%i:%s') as VZ_NOW");
  const std::optional<LocalDateTime> now =
      read ? ReadDateTime(read->Get(0, "VZ_NOW").value_or("")) : std::optional<LocalDateTime>();
  return now.value_or(LocalNow());
}

std::string DateText(const LocalDateTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
  return text;
}

std::string DateTimeText(const LocalDateTime& time) {
  char text[16];
  std::snprintf(text, sizeof text, " %02d:%02d", time.hour, time.minute);
  return DateText(time) + text;
}

int DaysInMonth(int year_number, int month_number) {
  year_month_day_last last(year{year_number}, month_day_last(month{static_cast<unsigned>(month_number)}));
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

std::optional<LocalDateTime> ReadDateTime(std::string_view text) {
  LocalDateTime time;
  std::size_t at = 0;
  time.year = ReadNumber(text, at, 4);
  if (time.year < 1 || !Expect(text, at, "-/")) return std::nullopt;
  time.month = ReadNumber(text, at, 2);
  if (time.month < 1 || time.month > 12 || !Expect(text, at, "-/")) return std::nullopt;
  time.day = ReadNumber(text, at, 2);
  if (time.day < 1 || time.day > DaysInMonth(time.year, time.month)) return std::nullopt;
  if (at < text.size()) {
    if (!Expect(text, at, " ")) return std::nullopt;
    time.hour = ReadNumber(text, at, 2);
    if (time.hour < 0 || time.hour > 23 || !Expect(text, at, ":")) return std::nullopt;
    time.minute = ReadNumber(text, at, 2);
    if (time.minute < 0 || time.minute > 59) return std::nullopt;
    if (at < text.size()) {
      if (!Expect(text, at, ":")) return std::nullopt;
      time.second = ReadNumber(text, at, 2);
      if (time.second < 0 || time.second > 59) return std::nullopt;
    }
  }
  if (at != text.size()) return std::nullopt;
  return time;
}

LocalDateTime AddMinutes(const LocalDateTime& time, long long minutes) {
  long long total = static_cast<long long>(time.hour) * 60 + time.minute + minutes;
  long long days = total >= 0 ? total / 1440 : -((-total + 1439) / 1440);
  long long in_day = total - days * 1440;
  LocalDateTime out = FromDays(DaysOf(time) + std::chrono::days{days}, time);
  out.hour = static_cast<int>(in_day / 60);
  out.minute = static_cast<int>(in_day % 60);
  return out;
}

LocalDateTime AddDays(const LocalDateTime& time, long long days) {
  return FromDays(DaysOf(time) + std::chrono::days{days}, time);
}

int Weekday(const LocalDateTime& time) {
  return static_cast<int>(weekday(DaysOf(time)).iso_encoding());
}

}  // namespace vz
