// Text helpers shared by both programs: trimming, number texts, GBK byte counts and conversion,
// SQL text escaping, comma lists, line breaks and date texts. All texts are UTF-8 unless a name says GBK.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

// Removes half-width blanks and full-width blanks (U+3000) at both ends, nothing else.
std::string Trim(std::string_view text);

// A decimal number with at most 13 significant digits and no trailing zeros ("%.13g").
std::string FormatNumber(double value);

// The leading decimal number of a text (after leading blanks; sign, digits, decimal point and
// exponent), 0 when there is none: "12.5abc" gives 12.5.
double LeadingNumber(std::string_view text);
// LeadingNumber, and 0 also for a number too large to hold: amounts and quantities read from
// stored texts never carry an infinity into a sum.
double FiniteLeadingNumber(std::string_view text);
// The leading whole number of a text, 0 when there is none.
long long LeadingInteger(std::string_view text);
// A typed number read as a whole (blanks around it and one leading "+" allowed): " -3.5 " reads,
// "10件", "1,000", "abc", "+-1" and "" do not. Amounts, quantities and prices that an operator types
// are read this way, so that a save never books the leading part of a text.
std::optional<double> WholeTypedNumber(std::string_view text);
// The same reading for what must be a whole number (a count, a width, a row number): " 12 ", "+3" and
// "-3" read; "1.5", "1e2", "3件", "1,200", "99999999999999999999" and "" do not.
std::optional<long long> WholeTypedInteger(std::string_view text);

// Rounds half away from zero to the given count of decimals, as the number reads in decimal: the
// value is taken at 15 significant digits first, so 2.675 (held as 2.67499999...) gives 2.68.
double RoundHalfAway(double value, int decimals);
// A number written with a fixed count of decimals, rounded half away from zero.
std::string FormatFixed(double value, int decimals);

// Decimal numbers (amounts, quantities, ids held as numbers) compare with a tolerance of 1e-7.
constexpr double kNumberTolerance = 1e-7;
bool NumbersEqual(double a, double b);
bool IsZeroNumber(double value);

// GBK <-> UTF-8. Characters that have no GBK form become '?'; invalid input bytes are replaced.
std::string Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view text);
// Appends the UTF-8 bytes of a character; a surrogate appends U+FFFD.
void AppendUtf8(std::string& out, char32_t character);

// The length of a UTF-8 text counted in GBK bytes (a Chinese character counts 2).
std::size_t GbkByteLength(std::string_view utf8);
// The longest prefix of a UTF-8 text whose GBK form has at most max_bytes bytes; never cuts a
// character in half.
std::string CutToGbkBytes(std::string_view utf8, std::size_t max_bytes);

// The text with each ASCII "&" as the full-width "＆": request fields end at an "&", and values are
// never encoded on the wire, so a typed "&" is stored, searched and shown full-width.
std::string WithFullWidthAmpersands(std::string_view text);
// A typed value for a request field of its own ("name=value"): "&" as "＆" and "=" as "＝", so that
// it can neither end its field nor start another.
std::string AsRequestFieldValue(std::string_view text);
// A backslash before each backslash, then before each single quote, then before each double quote;
// a typed "&" becomes "＆" (WithFullWidthAmpersands).
std::string EscapeSqlText(std::string_view text);
// Escapes % and _ too, for a LIKE pattern that means the typed text literally (a backslash is
// doubled for LIKE before the text escaping doubles it again).
std::string EscapeSqlLike(std::string_view text);
// True when a statement's first word, after any white space (blanks, tabs, line breaks, full-width
// blanks), begins with "update" or "delete" in any case: the statements that must carry a condition.
bool IsUpdateOrDeleteStatement(std::string_view statement);

// The parts of a comma-separated list such as a column list, as written (not trimmed); a trailing
// comma adds no empty part, and an empty text has none.
std::vector<std::string> SplitAtCommas(std::string_view text);

// The text without its CR LF pairs (a lone CR or LF stays): a value as one line, for a JSON literal or
// a cell that shows it.
std::string WithoutCrLf(std::string_view text);

// "YYYY-MM-DD" and a suffix by mode: 1 " 23:59"; 2 " HH:MM" of the current clock time; 3 " HH:MM" of
// the value's own time; any other mode nothing. Local time.
std::string FormatDateText(std::chrono::system_clock::time_point value, int mode);

// The character that MariaDB's backslash escape "\c" stands for in its text files (SELECT ... INTO
// OUTFILE, LOAD DATA): 0 NUL, b, n, r, t, Z Ctrl-Z; any other character stands for itself.
char MariadbUnescaped(char c);

}  // namespace vz
