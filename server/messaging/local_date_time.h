// The local wall-clock time as the messaging texts write it ("YYYY-MM-DD HH:MM"), with the date
// arithmetic the reminder rules need. Callers take the time from a clock they are given, so tests
// can set it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

class MysqlConnection;

struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;

  auto operator<=>(const LocalDateTime&) const = default;
};

using LocalClock = std::function<LocalDateTime()>;

// The system's local time now.
LocalDateTime LocalNow();

// MariaDB's now() on `connection`: the clock the company's documents are stamped by and the desks read as
// the server's time, so that what is compared with their stored times or stamped beside them agrees
// with them whatever the host machine's clock reads. The host machine's clock when it cannot be read.
LocalDateTime DatabaseNow(MysqlConnection& connection);

// "YYYY-MM-DD HH:MM" and "YYYY-MM-DD".
std::string DateTimeText(const LocalDateTime& time);
std::string DateText(const LocalDateTime& time);

// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" ("/" also separates the date, one
// digit allowed for each part but the year). Nothing for an empty, malformed or impossible date,
// which "0000-00-00 00:00" is.
std::optional<LocalDateTime> ReadDateTime(std::string_view text);

LocalDateTime AddMinutes(const LocalDateTime& time, long long minutes);
LocalDateTime AddDays(const LocalDateTime& time, long long days);
// 1 for Monday to 7 for Sunday.
int Weekday(const LocalDateTime& time);
int DaysInMonth(int year, int month);

}  // namespace vz
