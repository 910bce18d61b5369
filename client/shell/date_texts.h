// Dates as the desk writes them into SQL conditions and displays: the date-time value (whose empty
// value is the year 100, "100年1月1日"), its texts by mode, the current date-time the client keeps for
// numbering and dating (the workstation clock, or the host's clock when the company asks for server
// time), and the date columns that report windows let the operator choose.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz {

class DataService;
class SystemSettings;

struct DateTime {
  int year = 100;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool IsEmpty() const {
    return year == 100 && month == 1 && day == 1 && hour == 0 && minute == 0 && second == 0;
  }
  bool operator==(const DateTime&) const = default;
};

// "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" (also "HH:MM" without seconds); nothing for any other text
// or an impossible date.
std::optional<DateTime> ParseDateTime(std::string_view text);
// ParseDateTime, and also the forms people write and spreadsheets hold: "/" between the parts of the
// date, a month, day and hour of one digit ("2025/3/4", "2025-3-4 9:05").
std::optional<DateTime> ParseLooseDateTime(std::string_view text);
// The workstation clock, to the second.
DateTime LocalNow();

// "YYYY-MM-DD" and a suffix by mode: 1 " 23:59" (the end of that day, for the upper bound of a
// period); 2 " HH:MM" of the workstation clock now; 3 " HH:MM" of the value itself; 0 and any other
// mode none.
std::string FormatDateText(const DateTime& value, int mode);

// The current date-time, taken once and kept as the last date-time (which numbering and dating read
// instead of the clock). With `server_time` the host's clock ("select now() as s1 "), the workstation
// clock when the host gives no date.
DateTime GetCurrentDateTime(DataService* server_time = nullptr);
// GetCurrentDateTime honouring the company setting "启用服务器时间" of the running session.
DateTime GetSessionDateTime();
// "YYYY-MM-DD HH:MM" of one GetSessionDateTime: date and time of day from the same clock, so that a
// workstation whose clock is off never stamps the host's date with its own time of day.
std::string SessionStampText();
// The date-time of the last GetCurrentDateTime; the empty date-time before the first.
DateTime LastDateTime();

// The caption of a date column code of the date-field chooser (any case); "接机日期" for RQ and any
// unknown code.
std::string GetDateFieldCaption(std::string_view code);
// The chooser's hypertext: a link per date column, the extended set with `extended`.
std::string DateFieldChooserText(bool extended);

}  // namespace vz
