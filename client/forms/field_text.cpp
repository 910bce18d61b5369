/*
 * Prepares field values for drawing, masking and storing, and works on whole UTF-8 characters.
 * CharStarts turns a text into byte offsets ending with the text's size, so n characters give n +
 * 1 offsets, and counting, cutting and masking all rest on that list. Dates take another path:
 * ReadNumber and ReadSeparator move one shared position through the text, IsAcceptedDateText
 * judges what was read, and DateFieldText chooses the text or the zero date before cutting it. No
 * state outlives a call.
 */
#include "client/forms/field_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vz::forms {

namespace {

// The byte length of the UTF-8 character that starts with lead (1 for a stray byte).
std::size_t CharLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Byte offsets of the characters of text, and the end.
std::vector<std::size_t> CharStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    starts.push_back(pos);
    // The minimum keeps a character broken off at the end inside the text: a last byte 0xE5
    // announces three bytes but moves pos by one.
    pos += std::min(CharLength(static_cast<unsigned char>(text[pos])), text.size() - pos);
  }
  // Even an empty text gets this offset, so its list is {0} and its count 0.
  starts.push_back(text.size());
  return starts;
}

constexpr std::string_view kAsterisks = "******************";
constexpr std::string_view kZeroDateTime = "0000-00-00 00:00:00";

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads 1 to max_digits digits at pos into number.
bool ReadNumber(std::string_view text, std::size_t& pos, int max_digits, int& number) {
  // The digit limit also keeps number from overflowing. A digit too many is left for the next
  // step: in "2024-123" the month is 12 and the 3 fails as a separator.
  std::size_t start = pos;
  number = 0;
  while (pos < text.size() && pos - start < std::size_t(max_digits) &&
         std::isdigit(static_cast<unsigned char>(text[pos]))) {
    number = number * 10 + (text[pos] - '0');
    ++pos;
  }
  return pos > start;
}

bool ReadSeparator(std::string_view text, std::size_t& pos, std::string_view separators) {
  if (pos >= text.size() || separators.find(text[pos]) == std::string_view::npos) return false;
  ++pos;
  return true;
}

}  // namespace

int CountTextChars(std::string_view text) {
  return int(CharStarts(text).size()) - 1;
}

std::string FitTextToWidth(std::string_view text, int width,
                           const std::function<int(std::string_view)>& measure) {
  const std::vector<std::size_t> starts = CharStarts(text);
  const int count = int(starts.size()) - 1;
  std::string_view fitted;
  std::size_t taken = 0;  // characters in the current try
  int bytes = 0;          // their GBK bytes: one for ASCII, two for any other character
  // A try overshoots its budget by at most one byte, so the next budget admits at least one more
  // character and count tries reach the end. For "a号b", budget 2 takes "a号" (3 bytes) and budget 4
  // adds "b".
  for (int budget = 2, tries = 0; tries < count; budget += 2, ++tries) {
    // A character that starts inside the budget is taken whole, so a try can end one byte past it.
    while (int(taken) < count && bytes < budget) {
      bytes += starts[taken + 1] - starts[taken] == 1 ? 1 : 2;
      ++taken;
    }
    const std::string_view tried = text.substr(0, starts[taken]);
    // A try exactly as wide as the cell does not fit; the last narrower one stays, or nothing if
    // the first try fails.
    if (measure(tried) >= width) break;
    fitted = tried;
    if (int(taken) == count) break;  // the whole text fits; later tries are the same
  }
  return std::string(fitted);
}

std::string MaskedText(std::string_view clear_text) {
  return std::string(
      kAsterisks.substr(0, std::min<std::size_t>(CountTextChars(clear_text), kAsterisks.size())));
}

bool IsAcceptedDateText(std::string_view text) {
  if (text.empty()) return true;
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0;
  // The position check demands four year digits: "24-02-20" stops at 2 and is rejected. Month and
  // day may have one digit.
  if (!ReadNumber(text, pos, 4, year) || pos != 4) return false;
  if (!ReadSeparator(text, pos, "-/") || !ReadNumber(text, pos, 2, month)) return false;
  if (!ReadSeparator(text, pos, "-/") || !ReadNumber(text, pos, 2, day)) return false;
  const bool zero_date = year == 0 && month == 0 && day == 0;
  // The month range is tested before DaysInMonth, which indexes its table with month - 1.
  if (!zero_date && (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))) {
    return false;
  }
  if (pos == text.size()) return true;
  int hour = 0, minute = 0, second = 0;
  if (!ReadSeparator(text, pos, " ") || !ReadNumber(text, pos, 2, hour)) return false;
  if (!ReadSeparator(text, pos, ":") || !ReadNumber(text, pos, 2, minute)) return false;
  // Seconds are read only if text remains after the minutes; otherwise second stays 0.
  if (pos < text.size() && (!ReadSeparator(text, pos, ":") || !ReadNumber(text, pos, 2, second)))
    return false;
  return pos == text.size() && hour < 24 && minute < 60 && second < 60;
}

int DateFieldLength(std::string_view input_type) {
  if (input_type == "6") return 10;
  if (input_type == "7") return 16;
  return 0;
}

std::string LeadingChars(std::string_view text, int count) {
  const std::vector<std::size_t> starts = CharStarts(text);
  const int total = int(starts.size()) - 1;
  // Clamping makes a negative count give the empty text and a count past the end the whole text.
  return std::string(text.substr(0, starts[std::clamp(count, 0, total)]));
}

std::string DateFieldText(std::string_view text, std::string_view input_type) {
  const std::string_view accepted = IsAcceptedDateText(text) ? text : kZeroDateTime;
  const int length = DateFieldLength(input_type);
  return length > 0 ? LeadingChars(accepted, length) : std::string(accepted);
}

}  // namespace vz::forms
