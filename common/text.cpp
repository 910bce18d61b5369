#include "common/text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace vz {
namespace {

constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000

// One iconv descriptor per direction and thread: a descriptor carries conversion state and must not
// be used by two threads at once.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much as possible. Returns the count of bytes consumed; stops at the first byte that
  // cannot be converted (or at the end).
  std::size_t Run(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in_ptr = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    while (in_left > 0) {
      char buffer[1024];
      char* out_ptr = buffer;
      std::size_t out_left = sizeof buffer;
      const std::size_t result = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - in_left;
  }

 private:
  iconv_t cd_;
};

Converter& ToGbk() {
  thread_local Converter converter("GBK", "UTF-8");
  return converter;
}

Converter& FromGbk() {
  thread_local Converter converter("UTF-8", "GBK");
  return converter;
}

// The length of the UTF-8 character at the start of text, or 0 when the bytes there are no valid
// UTF-8 character (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8CharLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  unsigned min_second = 0x80, max_second = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) min_second = 0xA0;
    if (b0 == 0xED) max_second = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) min_second = 0x90;
    if (b0 == 0xF4) max_second = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const unsigned low = i == 1 ? min_second : 0x80;
    const unsigned high = i == 1 ? max_second : 0xBF;
    if (b < low || b > high) return 0;
  }
  return length;
}

bool IsGbkLead(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}
bool IsGbkTrail(unsigned char b) {
  return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

bool IsBlankAt(std::string_view text, std::size_t pos, std::size_t& width) {
  if (text.substr(pos, 1) == " ") {
    width = 1;
    return true;
  }
  if (text.substr(pos, kFullWidthBlank.size()) == kFullWidthBlank) {
    width = kFullWidthBlank.size();
    return true;
  }
  return false;
}

// The span of a leading number after ASCII blanks: sign, digits, a decimal point with digits, and an
// exponent (so that texts written by FormatNumber read back).
std::string_view LeadingNumberSpan(std::string_view text, bool whole_only) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const auto is_digit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  std::size_t digits = 0;
  while (is_digit(i)) ++i, ++digits;
  if (!whole_only && i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    std::size_t fraction = 0;
    while (is_digit(j)) ++j, ++fraction;
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  if (digits == 0) return {};
  if (!whole_only && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (is_digit(j)) {
      while (is_digit(j)) ++j;
      i = j;
    }
  }
  return text.substr(start, i - start);
}

}  // namespace

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t width = 0;
  while (begin < text.size() && IsBlankAt(text, begin, width)) begin += width;
  std::size_t end = text.size();
  while (end > begin) {
    if (text[end - 1] == ' ') {
      --end;
    } else if (end - begin >= kFullWidthBlank.size() &&
               text.substr(end - kFullWidthBlank.size(), kFullWidthBlank.size()) == kFullWidthBlank) {
      end -= kFullWidthBlank.size();
    } else {
      break;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

std::string FormatNumber(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  return buffer;
}

double LeadingNumber(std::string_view text) {
  std::string_view span = LeadingNumberSpan(text, false);
  if (span.empty()) return 0;
  if (span.front() == '+') span.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(span.data(), span.data() + span.size(), value);
  if (ec == std::errc::result_out_of_range) return std::strtod(std::string(span).c_str(), nullptr);
  return ec == std::errc() ? value : 0;
}

double FiniteLeadingNumber(std::string_view text) {
  const double value = LeadingNumber(text);
  return std::isfinite(value) ? value : 0;
}

namespace {

// The typed text without its blanks at both ends and with the full-width digits, signs and point an
// input method in full-width mode types (U+FF10..FF19, U+FF0B, U+FF0D, U+FF0E) as their ASCII forms;
// every other character stays as it is, so that it is no number.
std::string AsciiNumberText(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::string ascii;
  ascii.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(trimmed[at]); };
    if (byte(i) == 0xEF && i + 2 < trimmed.size() && byte(i + 1) == 0xBC) {
      const unsigned char last = byte(i + 2);
      if (last >= 0x90 && last <= 0x99) {
        ascii.push_back(static_cast<char>('0' + (last - 0x90)));
        i += 2;
        continue;
      }
      if (last == 0x8B || last == 0x8D || last == 0x8E) {
        ascii.push_back(last == 0x8B ? '+' : last == 0x8D ? '-' : '.');
        i += 2;
        continue;
      }
    }
    ascii.push_back(trimmed[i]);
  }
  return ascii;
}

}  // namespace

std::optional<double> WholeTypedNumber(std::string_view text) {
  const std::string trimmed = AsciiNumberText(text);
  const char* first = trimmed.data();
  const char* const last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && first != trimmed.data())) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> WholeTypedInteger(std::string_view text) {
  const std::string trimmed = AsciiNumberText(text);
  const char* first = trimmed.data();
  const char* const last = first + trimmed.size();
  if (first != last && *first == '+') ++first;
  if (first == last || *first == '+' || (*first == '-' && first != trimmed.data())) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

long long LeadingInteger(std::string_view text) {
  std::string_view span = LeadingNumberSpan(text, true);
  if (span.empty()) return 0;
  const bool negative = span.front() == '-';
  if (span.front() == '+' || span.front() == '-') span.remove_prefix(1);
  unsigned long long magnitude = 0;
  const auto [ptr, ec] = std::from_chars(span.data(), span.data() + span.size(), magnitude);
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  if (ec == std::errc::result_out_of_range || magnitude > kMax) {
    return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

// Rounds the decimal text of the value, not its binary form: the value is first written with 15
// significant digits (what a double holds reliably), so 2.675, stored as 2.67499999..., and sums like
// 1.1 + 1.575 round up the way they read on paper.
double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value;
  char text[64];
  std::snprintf(text, sizeof text, "%.14e", std::fabs(value));  // d.dddddddddddddde[+-]xx
  std::string digits;
  digits.push_back(text[0]);
  digits.append(text + 2, 14);
  const int exponent = std::atoi(text + 17);
  // digits[0] stands for 10^exponent; keep the digits down to 10^-decimals.
  const long long keep = static_cast<long long>(exponent) + 1 + decimals;
  if (keep >= static_cast<long long>(digits.size())) return value;
  if (keep < 0) return 0;
  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  if (digits[static_cast<std::size_t>(keep)] >= '5') {
    int at = static_cast<int>(kept.size()) - 1;
    while (at >= 0 && kept[static_cast<std::size_t>(at)] == '9') kept[static_cast<std::size_t>(at--)] = '0';
    if (at >= 0) {
      ++kept[static_cast<std::size_t>(at)];
    } else {
      kept.insert(kept.begin(), '1');
      // One more digit in front: the scale of the last digit stays the same.
    }
  }
  if (kept.empty()) return 0;
  const std::string rounded = (value < 0 ? "-" : "") + kept + "e" + std::to_string(-decimals);
  return std::strtod(rounded.c_str(), nullptr);
}

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  double rounded = RoundHalfAway(value, decimals);
  if (rounded == 0) rounded = 0;  // no "-0.00"
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, rounded);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, rounded);
  text.pop_back();
  return text;
}

bool NumbersEqual(double a, double b) {
  return std::fabs(a - b) <= kNumberTolerance;
}

bool IsZeroNumber(double value) {
  return std::fabs(value) <= kNumberTolerance;
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  Converter& converter = ToGbk();
  while (!utf8.empty()) {
    if (converter.ok()) utf8.remove_prefix(converter.Run(utf8, out));
    if (utf8.empty()) break;
    // A character without a GBK form, or a byte that is no UTF-8, becomes one '?'.
    const std::size_t length = Utf8CharLength(utf8);
    out.push_back('?');
    utf8.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  Converter& converter = FromGbk();
  while (!gbk.empty()) {
    if (converter.ok()) gbk.remove_prefix(converter.Run(gbk, out));
    if (gbk.empty()) break;
    // An unmapped pair counts as one character; a byte that starts no pair goes alone.
    const bool pair = gbk.size() >= 2 && IsGbkLead(static_cast<unsigned char>(gbk[0])) &&
                      IsGbkTrail(static_cast<unsigned char>(gbk[1]));
    out.push_back('?');
    gbk.remove_prefix(pair ? 2 : 1);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t character) {
  if (character >= 0xD800 && character <= 0xDFFF) character = 0xFFFD;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    out += static_cast<char>(0xC0 | (character >> 6));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0 | (character >> 12));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (character >> 18));
    out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (character & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8CharLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::size_t GbkByteLength(std::string_view utf8) {
  std::size_t count = 0;
  for (const unsigned char c : utf8) count += c < 0x80 ? 1 : 0;
  if (count == utf8.size()) return count;
  return Utf8ToGbk(utf8).size();
}

std::string CutToGbkBytes(std::string_view utf8, std::size_t max_bytes) {
  std::size_t used = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t length = Utf8CharLength(utf8.substr(pos));
    if (length == 0) length = 1;  // a stray byte, written as one '?'
    const std::size_t width = length == 1 ? 1 : Utf8ToGbk(utf8.substr(pos, length)).size();
    if (used + width > max_bytes) break;
    used += width;
    pos += length;
  }
  return std::string(utf8.substr(0, pos));
}

std::string WithFullWidthAmpersands(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '&') {
      out += "＆";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string AsRequestFieldValue(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : WithFullWidthAmpersands(text)) {
    if (c == '=') {
      out += "＝";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string EscapeSqlText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : WithFullWidthAmpersands(text)) {
    if (c == '\\' || c == '\'' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// In a LIKE pattern a backslash escapes the next character, and the string literal takes one level
// of backslashes off first: so % and _ get one backslash for LIKE, a backslash gets doubled for LIKE,
// and then the whole pattern is escaped as an ordinary SQL text.
std::string EscapeSqlLike(std::string_view text) {
  std::string pattern;
  pattern.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\\' || c == '%' || c == '_') pattern.push_back('\\');
    pattern.push_back(c);
  }
  return EscapeSqlText(pattern);
}

bool IsUpdateOrDeleteStatement(std::string_view statement) {
  std::size_t begin = 0;
  std::size_t width = 0;
  while (begin < statement.size()) {
    if (std::isspace(static_cast<unsigned char>(statement[begin]))) {
      ++begin;
    } else if (IsBlankAt(statement, begin, width)) {
      begin += width;
    } else {
      break;
    }
  }
  const auto starts_with = [&](std::string_view word) {
    return statement.size() - begin >= word.size() &&
           std::equal(word.begin(), word.end(), statement.begin() + static_cast<std::ptrdiff_t>(begin),
                      [](char w, char c) { return w == std::tolower(static_cast<unsigned char>(c)); });
  };
  return starts_with("update") || starts_with("delete");
}

std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    parts.emplace_back(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return parts;
}

std::string WithoutCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string FormatDateText(std::chrono::system_clock::time_point value, int mode) {
  const auto local = [](std::chrono::system_clock::time_point point) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(point);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
  };
  const std::tm date = local(value);
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                             date.tm_mday);
  std::string text(buffer, static_cast<std::size_t>(length));
  if (mode == 1) {
    text += " 23:59";
  } else if (mode == 2 || mode == 3) {
    const std::tm clock = mode == 2 ? local(std::chrono::system_clock::now()) : date;
    length = std::snprintf(buffer, sizeof buffer, " %02d:%02d", clock.tm_hour, clock.tm_min);
    text.append(buffer, static_cast<std::size_t>(length));
  }
  return text;
}

char MariadbUnescaped(char c) {
  switch (c) {
    case '0':
      return '\0';
    case 'b':
      return '\b';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'Z':
      return '\x1A';
    default:
      return c;
  }
}

}  // namespace vz
