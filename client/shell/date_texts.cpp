/*
 * Parses, formats and supplies date-times. Both parsers read digit runs from left to right and
 * then check the calendar date and the clock ranges; the strict one also reads the host's answer
 * to now(). The current time starts as the local clock's and is replaced by the host's when a
 * service is given and its answer can be read, and the result is kept for LastDateTime. Two
 * further functions supply the captions of date fields and the markup for choosing one.
 */
#include "client/shell/date_texts.h"

#include <QDate>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "client/data/data_service.h"
#include "client/data/system_settings.h"
#include "client/shell/desk_session.h"

namespace vz {

namespace {

// Holds a default value until GetCurrentDateTime first runs; LocalNow alone does not change it.
DateTime g_last_date_time;

std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// Reads a run of digits of at most `width` characters; false when none is there.
bool Digits(std::string_view text, std::size_t& at, std::size_t width, int& value) {
  // Leaves `at` behind the last digit taken, so with width 2 "5-" gives 5 and stops at the dash.
  const std::size_t start = at;
  value = 0;
  // std::isdigit is undefined for negative values, which a plain char can have in UTF-8 text,
  // hence the cast.
  while (at < text.size() && at - start < width && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > start;
}

// Moves on only when the character matches.
bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

// Accepts a date alone or with hours and minutes, seconds being optional; one-digit parts pass, as
// in "2024-1-5 9:05".
std::optional<DateTime> ParseDateTime(std::string_view text) {
  DateTime value;
  std::size_t at = 0;
  if (!Digits(text, at, 4, value.year) || !Expect(text, at, '-') || !Digits(text, at, 2, value.month) ||
      !Expect(text, at, '-') || !Digits(text, at, 2, value.day))
    return std::nullopt;
  if (at < text.size()) {
    if (!Expect(text, at, ' ') || !Digits(text, at, 2, value.hour) || !Expect(text, at, ':') ||
        !Digits(text, at, 2, value.minute))
      return std::nullopt;
    if (at < text.size() && (!Expect(text, at, ':') || !Digits(text, at, 2, value.second)))
      return std::nullopt;
    // Leftover text refuses the whole value, for example a fraction after the seconds.
    if (at != text.size()) return std::nullopt;
  }
  // Digit widths alone would let 2024-02-30 or 25:00 through.
  if (!QDate::isValid(value.year, value.month, value.day) || value.hour > 23 || value.minute > 59 ||
      value.second > 59)
    return std::nullopt;
  return value;
}

std::optional<DateTime> ParseLooseDateTime(std::string_view text) {
  DateTime value;
  std::size_t at = 0;
  const auto separator = [&](char first, char second) {
    if (at < text.size() && (text[at] == first || text[at] == second)) {
      ++at;
      return true;
    }
    return false;
  };
  // Each part takes up to its width of digits; a part of one digit ends at the separator after it.
  const auto part = [&](int width, int& out) { return Digits(text, at, width, out); };
  // Reading starts at 0, so `at` equals the year's digit count: "24/1/5" stops at 2 and is
  // refused. The two date separators are checked separately, so "2024/1-5" passes.
  if (!part(4, value.year) || at != 4 || !separator('-', '/') || !part(2, value.month) ||
      !separator('-', '/') || !part(2, value.day))
    return std::nullopt;
  if (at < text.size()) {
    // Giving the same character twice leaves no choice: the time part takes just a blank and
    // colons.
    if (!separator(' ', ' ') || !part(2, value.hour) || !separator(':', ':') || !part(2, value.minute))
      return std::nullopt;
    if (at < text.size() && (!separator(':', ':') || !part(2, value.second))) return std::nullopt;
    if (at != text.size()) return std::nullopt;
  }
  if (!QDate::isValid(value.year, value.month, value.day) || value.hour > 23 || value.minute > 59 ||
      value.second > 59)
    return std::nullopt;
  return value;
}

DateTime LocalNow() {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

// For 2024-3-5 9:07, mode 1 gives "2024-03-05 23:59", the day's last minute, mode 3 gives
// "2024-03-05 09:07", and mode 2 joins the given date with the present local time. Other modes
// give the date only.
std::string FormatDateText(const DateTime& value, int mode) {
  std::string text = std::to_string(value.year) + "-" + TwoDigits(value.month) + "-" + TwoDigits(value.day);
  if (mode == 1) return text + " 23:59";
  if (mode == 2) {
    const DateTime now = LocalNow();
    return text + " " + TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  }
  if (mode == 3) return text + " " + TwoDigits(value.hour) + ":" + TwoDigits(value.minute);
  return text;
}

DateTime GetCurrentDateTime(DataService* server_time) {
  DateTime now = LocalNow();
  if (server_time) {
    const std::optional<DateTime> host =
        ParseDateTime(server_time->SelectRow("select now() as s1 ").Get("s1"));
    // An empty or unreadable answer leaves the local time standing, so the caller gets a time even
    // when the query fails.
    if (host && !host->IsEmpty()) now = *host;
  }
  g_last_date_time = now;
  return now;
}

DateTime GetSessionDateTime() {
  // The order matters: Session() is asked only once HasSession() has said yes.
  const bool use_server =
      HasSession() && Session().server_connected() && Session().settings().GetUseServerTime() == "真";
  return GetCurrentDateTime(use_server ? &Session().data_service() : nullptr);
}

std::string SessionStampText() {
  return FormatDateText(GetSessionDateTime(), 3);
}

DateTime LastDateTime() {
  return g_last_date_time;
}

std::string GetDateFieldCaption(std::string_view code) {
  std::string upper(code);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
      {"PGRQ", "派工日期"}, {"WGRQ", "完工日期"}, {"FJRQ", "发件日期"},  {"GJRQ", "购买日期"},
      {"YYRQ", "预约日期"}, {"QJRQ", "取消日期"}, {"WXYGH", "确认日期"}, {"SHRQ", "审核日期"},
  };
  for (const auto& [known, caption] : kCaptions) {
    if (upper == known) return std::string(caption);
  }
  // Codes without an entry end here, among them RQ, which the chooser below offers under this same
  // caption.
  return "接机日期";
}

// Each link carries its field code as the event value. The plain form offers four fields and the
// extended one nine, with SHRQ last in both. The captions are written out here and not taken from
// GetDateFieldCaption, so a change of wording has to be made in each place.
std::string DateFieldChooserText(bool extended) {
  auto link = [](std::string_view code, std::string_view caption) {
    return "<a event=" + std::string(code) + ">→  " + std::string(caption) + "</a><br><br>";
  };
  std::string text = "日期选择：<br><br><hr color=red><br>" + link("RQ", "接机日期") +
                     link("PGRQ", "派工日期") + link("WGRQ", "完工日期");
  if (extended) {
    text += link("FJRQ", "发件日期") + link("GJRQ", "购机日期") + link("YYRQ", "预约日期") +
            link("QJRQ", "取消日期") + link("WXYGH", "APP确认日期");
  }
  return text + link("SHRQ", "审核日期");
}

}  // namespace vz
