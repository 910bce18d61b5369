/*
 * Decides what a clock-in or clock-out means for a shift and stores it. Times of day are turned
 * into seconds on the day in question, moved by a day for shifts that run past midnight, and
 * compared with the grace minutes; both the automatic choice and the minutes off shift rest on
 * those same bounds. ClockIn ties the parts together: it measures the minutes, finds the deduction
 * by the rules for 迟到 or 早退, checks the staff member, and sends record and deduction in one batch.
 * CountedClock stands apart and spares its source by counting seconds locally.
 */
#include "client/staff/clock_in_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/typed_numbers.h"
#include "client/staff/staff_sql.h"
#include "common/text.h"

namespace vz {

namespace {

// Slack for comparing doubles, used at the bounds of a rule and to tell an amount from zero.
constexpr double kTolerance = 1e-7;

// Counts plain calendar seconds from 1970-01-01 with no time zone, so a day has 86400 seconds
// throughout and differences aren't bent by clock changes.
long long SecondsOf(const DateTime& value) {
  using namespace std::chrono;
  const sys_days date{year_month_day(year(value.year), month(unsigned(value.month)), std::chrono::day(unsigned(value.day)))};
  return date.time_since_epoch().count() * 86400LL + value.hour * 3600LL + value.minute * 60LL + value.second;
}

DateTime FromSeconds(long long seconds) {
  using namespace std::chrono;
  // Rounds down for moments before 1970 as well, which keeps the rest within 0 to 86399: -1 second
  // gives day -1 and a rest of 86399, or 23:59:59.
  const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  const long long rest = seconds - days * 86400;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  return DateTime{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())),
                  int(rest / 3600), int(rest % 3600 / 60),       int(rest % 60)};
}

// now's day at the hour of the first two and the minute of the last two characters of "HH:MM".
DateTime AtTimeOfDay(const DateTime& now, std::string_view hh_mm) {
  DateTime at = now;
  at.hour = std::atoi(std::string(hh_mm.substr(0, 2)).c_str());
  // The size check keeps size() - 2 from wrapping round on a shorter text, whose minute is then 0.
  // Taking the last two characters lets "8:05" read as 8 and 5.
  at.minute = hh_mm.size() >= 2 ? std::atoi(std::string(hh_mm.substr(hh_mm.size() - 2)).c_str()) : 0;
  at.second = 0;
  return at;
}

long long SecondsAt(const DateTime& now, std::string_view hh_mm, int minutes_after) {
  return SecondsOf(AtTimeOfDay(now, hh_mm)) + minutes_after * 60LL;
}

int MinuteOfDay(std::string_view hh_mm) {
  const DateTime at = AtTimeOfDay(DateTime{2000, 1, 1}, hh_mm);
  return at.hour * 60 + at.minute;
}

// The start and end (in seconds) of the shift a moment belongs to. A shift that ends before it starts
// runs overnight (22:00-06:00): a moment before its end's time of day belongs to the shift that began the
// day before, one from its start on to the shift that ends the next day, and one in the hours between
// to the nearer of the two.
std::pair<long long, long long> ShiftBounds(const ClockShift& shift, const DateTime& now) {
  long long start = SecondsAt(now, shift.start, 0);
  long long end = SecondsAt(now, shift.end, 0);
  const int start_minute = MinuteOfDay(shift.start);
  const int end_minute = MinuteOfDay(shift.end);
  // Equal start and end count as a shift within one day, not as one of 24 hours.
  if (end_minute >= start_minute) return {start, end};
  const int minute = now.hour * 60 + now.minute;
  // For 22:00-06:00 the hours between split at 14:00. At 13:00 the end is 420 minutes back and the
  // start 540 ahead, so the moment belongs to the shift that began the day before; at 14:00 both
  // are 480 and it goes to tonight's.
  const bool began_the_day_before =
      minute < end_minute || (minute < start_minute && minute - end_minute < start_minute - minute);
  if (began_the_day_before) {
    start -= 86400;
  } else {
    end += 86400;
  }
  return {start, end};
}

// A setting's figure (grace minutes, a rule's bounds and amount) read as a typed number is read: the
// settings stored before their window parsed strictly may hold full-width digits ("１０"), which read as
// 10, never as 0. A text that is no number counts 0.
double Number(std::string_view text) {
  return TypedAmountValue(text);
}

}  // namespace

int GraceMinutes(std::string_view text) {
  return int(Number(text));
}

std::string WeekdayLabel(const DateTime& now) {
  // Indexed by c_encoding, which counts from Sunday as 0, so "七" has to come first.
  static const char* const kDays[7] = {"七", "一", "二", "三", "四", "五", "六"};
  using namespace std::chrono;
  const sys_days date{year_month_day(year(now.year), month(unsigned(now.month)), std::chrono::day(unsigned(now.day)))};
  return FormatDateText(now, 0) + "    星期" + kDays[weekday(date).c_encoding()];
}

long long WholeMinutesBetween(const DateTime& from, const DateTime& to) {
  return (SecondsOf(to) - SecondsOf(from)) / 60;  // integer division cuts toward zero
}

ClockChoice ChooseShiftAutomatically(const std::vector<ClockShift>& shifts, const DateTime& now) {
  ClockChoice choice;
  const long long moment = SecondsOf(now);
  for (std::size_t i = 0; i < shifts.size(); ++i) {
    const ClockShift& shift = shifts[i];
    const int grace = GraceMinutes(shift.grace);
    const auto [start, end] = ShiftBounds(shift, now);
    // Both windows include their ends: with 08:00 and a grace of 5, 08:05:00 still matches and
    // 08:05:01 doesn't. The start is tested first, so where the two windows of a shift overlap the
    // choice is clock-in.
    if (start <= moment && moment <= start + grace * 60LL) {
      choice = {int(i), 0};
    } else if (moment <= end && moment >= end - grace * 60LL) {
      choice = {int(i), 1};
    }
  }
  return choice;
}

long long MinutesOffShift(const ClockShift& shift, std::string_view type, const DateTime& now) {
  const int grace = GraceMinutes(shift.grace);
  const long long moment = SecondsOf(now);
  const auto [start, end] = ShiftBounds(shift, now);
  // Whole minutes beyond the grace: for 08:00 with 5, 08:15 gives 10 and 08:05:59 gives 0. Zero or
  // less means on time, for which DeductionFor returns no amount.
  if (type == kClockInTypeIn) return (moment - start - grace * 60LL) / 60;
  return (end - grace * 60LL - moment) / 60;
}

std::string DeductionFor(double minutes, std::vector<DeductionRule> rules) {
  // Sorts its own copy of the rules. The stable sort keeps rules with the same from-minutes in the
  // order given, which LoadRules sets by ID.
  std::stable_sort(rules.begin(), rules.end(), [](const DeductionRule& a, const DeductionRule& b) {
    return Number(a.from) < Number(b.from);
  });
  std::string amount;
  for (const DeductionRule& rule : rules) {
    if (minutes <= kTolerance) break;
    const double from = Number(rule.from);
    const double to = Number(rule.to);
    if (minutes >= from - kTolerance && minutes <= to + kTolerance) {
      return PlainDecimal(-Number(rule.amount));
    }
    // Remembers the rule just passed for minutes that fall in a gap or beyond the last range. With
    // 5-9 at 5, 10-20 at 15 and 100-200 at 50, 50 minutes pass the first two and give "-15", while
    // 3 minutes pass none and give "".
    if (minutes > to + kTolerance) amount = PlainDecimal(-Number(rule.amount));
  }
  return amount;
}

CountedClock::CountedClock(Source source, Ticks ticks)
    : source_(std::move(source)), ticks_(std::move(ticks)) {
  if (!ticks_) ticks_ = [] { return std::chrono::steady_clock::now(); };
}

DateTime CountedClock::Now() {
  const auto now = ticks_();
  // Reads the source on first use, after ten minutes, or when the ticks lie before the last
  // reading, where the counted seconds would be negative.
  if (!read_ || now - read_at_ >= kReadEvery || now < read_at_) {
    read_ = source_();
    read_at_ = now;
    return *read_;
  }
  // Counted from the last reading and not from the last call, so the dropped fractions of a second
  // don't add up.
  const long long counted = std::chrono::duration_cast<std::chrono::seconds>(now - read_at_).count();
  return FromSeconds(SecondsOf(*read_) + counted);
}

// Keeps references to both services, so they must outlive the controller.
ClockInController::ClockInController(DocumentService& documents, DataService& data, Clock clock)
    : documents_(documents), data_(data), clock_(std::move(clock)) {}

DateTime ClockInController::Now() const {
  return clock_ ? clock_() : GetSessionDateTime();
}

std::vector<ClockShift> ClockInController::LoadShifts() {
  std::vector<ClockShift> shifts;
  const RowSet rows = documents_.SelectAttendanceSettings(" where LX = '0'");
  // RowSet numbers its rows from 1, so the loop includes GetCount() itself.
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    shifts.push_back({row.Get("ID"), row.Get("MC"), row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")});
  }
  return shifts;
}

std::string ClockInController::FindStaffByNumber(std::string_view number) {
  std::string condition = "BH=" + QuotedSqlText(number) + " and XS <> '真'";
  return data_.LookupValue("ygsj", "ID", condition);
}

std::vector<ClockInController::TodayRecord> ClockInController::LoadToday() {
  std::vector<TodayRecord> records;
  const std::string today = FormatDateText(Now(), 0);
  const RowSet rows =
      documents_.SelectClockRecords(" where RQ = " + QuotedSqlText(today) + " and (LX = '上班' or LX = '下班') order by ID");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // Looks the name up without a condition on XS, so a record of today keeps its name even if the
    // staff member has since gone out of use.
    std::string condition = "ID =" + QuotedSqlText(row.Get("YGID"));
    records.push_back({row.Get("SJ"), data_.LookupValue("ygsj", "MC", condition), row.Get("LX"), row.Get("BC")});
  }
  return records;
}

std::vector<DeductionRule> ClockInController::LoadRules(std::string_view reason) {
  std::vector<DeductionRule> rules;
  const RowSet rows = documents_.SelectAttendanceSettings(" where LX = '1' and MC = " + QuotedSqlText(reason) + " order by ID");
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // The columns that hold start, end and grace for a shift hold the lower bound, upper bound and
    // amount for a rule.
    rules.push_back({row.Get("RQ"), row.Get("RQ1"), row.Get("YCSJ")});
  }
  return rules;
}

std::string ClockInController::ClockIn(std::string_view staff_id, std::string_view type, const ClockShift* shift,
                                       std::string_view only_staff_id) {
  if (!shift) return std::string(kChooseShiftText);
  // Read once, so the day, the time and the minutes all come from the same moment, even around
  // midnight.
  const DateTime now = Now();
  const std::string today = FormatDateText(now, 0);
  const long long minutes = MinutesOffShift(*shift, type, now);
  const std::string reason = type == kClockInTypeIn ? "迟到" : "早退";
  const std::string amount = DeductionFor(double(minutes), LoadRules(reason));

  // A text that doesn't begin with a number reads as 0 and is refused. Writing the number back out
  // also normalises it, so "0972" compares equal to a lock on "972".
  const long long staff = std::atoll(std::string(staff_id).c_str());
  if (staff <= 0) return std::string(kStaffNotFoundText);
  const std::string id = std::to_string(staff);
  if (!only_staff_id.empty() && id != only_staff_id) return std::string(kOnlyOwnClockText);

  // Already clocked means the same type, shift name, calendar day and staff member, so a second
  // shift on that day can still be clocked.
  const Row done = documents_.GetClockRecordWhere(" where LX=" + QuotedSqlText(type) + " and BC=" + QuotedSqlText(shift->name) +
                                                  " and RQ=" + QuotedSqlText(today) + " and YGID=" + QuotedSqlText(id));
  if (done.GetID() > 0) return std::string(kAlreadyClockedText);

  const SqlValueBuilder& values = documents_.value_builder();
  const std::string time = FormatDateText(now, 3).substr(11);
  SaveBatch batch;
  // The record has no ID yet, so the placeholder stands for it here and in the deduction's DJID,
  // which links the two rows.
  batch.AddRegisteredInsert(kClockIdPlaceholder,
                            "insert into kqdk" + values.BuildInsertFromAssignments(
                                                     "YGID=" + QuotedSqlText(id) + ",RQ=" + QuotedSqlText(today) +
                                                     ",LX=" + QuotedSqlText(type) + ",SJ=" + QuotedSqlText(time) +
                                                     ",BC=" + QuotedSqlText(shift->name) + ",JE=" + QuotedSqlText(amount)));
  // An empty amount reads as 0, so a clocking without a deduction writes the record alone.
  if (std::abs(Number(amount)) > kTolerance) {
    batch.Add("insert into ygjlcf" +
              values.BuildInsertFromAssignments("DJID='" + std::string(kClockIdPlaceholder) + "',YGID=" +
                                                QuotedSqlText(id) + ",RQ=" + QuotedSqlText(FormatDateText(now, 3)) +
                                                ",JE=" + QuotedSqlText(amount) + ",TYPE='5'"));
  }
  return documents_.SendBatch(batch).error;
}

}  // namespace vz
