// The clock-in rule and the data behind the clock-in window: the shifts with the automatic choice of
// shift and type for the time of day, the deduction a late arrival or early leave earns by the rules
// kept in the attendance settings, and the clock record saved with its deduction in one batch. The
// time comes from a clock the caller hands in, so tests set it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/shell/date_texts.h"

namespace vz {

class DocumentService;
class DataService;

inline constexpr std::string_view kClockInTypeIn = "上班";
inline constexpr std::string_view kClockInTypeOut = "下班";
inline constexpr std::string_view kChooseShiftText = "请选择班次!";
inline constexpr std::string_view kStaffNotFoundText = "没有找到此编号的员工!";
inline constexpr std::string_view kAlreadyClockedText = "此员工已打卡!";
// With the staff lock on, an operator clocks only themselves.
inline constexpr std::string_view kOnlyOwnClockText = "只能为自己打卡!";

// A shift as the settings keep it (kqsz, LX "0"): times HH:MM and grace minutes as typed.
struct ClockShift {
  std::string id;
  std::string name;
  std::string start;
  std::string end;
  std::string grace;
};

// A deduction rule (kqsz, LX "1"): minute range and amount as typed.
struct DeductionRule {
  std::string from;
  std::string to;
  std::string amount;
};

// The automatic choice: indexes into the shifts and the types (0 clock-in, 1 clock-out), -1 none.
struct ClockChoice {
  int shift = -1;
  int type = -1;
};

// The grace minutes of a typed text, fraction dropped; what is not a number reads as 0.
int GraceMinutes(std::string_view text);
// "YYYY-MM-DD    星期" + the weekday as one character (Sunday "七").
std::string WeekdayLabel(const DateTime& now);
// to - from in whole minutes, cut toward zero (59 seconds give 0, -90 seconds give -1).
long long WholeMinutesBetween(const DateTime& from, const DateTime& to);
// The shift whose start window (start .. start + grace) or end window (end - grace .. end) holds now;
// a later matching shift overrides an earlier one.
ClockChoice ChooseShiftAutomatically(const std::vector<ClockShift>& shifts, const DateTime& now);
// Minutes late (type "上班") or early (any other type) against the shift on now's day.
long long MinutesOffShift(const ClockShift& shift, std::string_view type, const DateTime& now);
// The deduction as a negative amount text ("-20"), or "" when no rule applies. Rules are walked by
// their from-minutes as numbers (the smaller first where two overlap): the first whose range holds
// the minutes wins, else the last whose upper bound lies below them.
std::string DeductionFor(double minutes, std::vector<DeductionRule> rules);

// The time the clock face shows: read from its source (the session's time, the host's when set) when
// first asked, then counted locally from the monotonic ticks and read again at most every ten minutes,
// so a face redrawn every second does not ask the host every second.
class CountedClock {
 public:
  using Source = std::function<DateTime()>;
  using Ticks = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::minutes kReadEvery{10};
  // No ticks: the steady clock's.
  explicit CountedClock(Source source, Ticks ticks = {});

  DateTime Now();

 private:
  Source source_;
  Ticks ticks_;
  std::optional<DateTime> read_;
  std::chrono::steady_clock::time_point read_at_;
};

class ClockInController {
 public:
  using Clock = std::function<DateTime()>;
  // With no clock the session's current date-time is used.
  ClockInController(DocumentService& documents, DataService& data, Clock clock = {});

  DateTime Now() const;
  std::vector<ClockShift> LoadShifts();
  // The ID of the staff member in use with that number; "" when none.
  std::string FindStaffByNumber(std::string_view number);

  struct TodayRecord {
    std::string time, name, type, shift;
  };
  std::vector<TodayRecord> LoadToday();

  // Clocks the staff member for the type against the shift (nullptr: none chosen). With
  // `only_staff_id` set (the staff lock), any other staff member is refused. Returns "" on success,
  // else the text to show.
  std::string ClockIn(std::string_view staff_id, std::string_view type, const ClockShift* shift,
                      std::string_view only_staff_id = {});

 private:
  std::vector<DeductionRule> LoadRules(std::string_view reason);

  DocumentService& documents_;
  DataService& data_;
  Clock clock_;
};

}  // namespace vz
