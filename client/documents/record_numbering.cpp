/*
 * Makes the next code for a record, either by raising the newest code of its table or by filling
 * the numbering pattern of its document kind. NextRecordCode first matches the table against those
 * the gateway serves and builds its SQL from the matched name, then takes one of the two ways
 * depending on whether a prefix was given. The filling itself needs no database and takes its date
 * as an argument, so it gives the same result for the same input. The code here only reads and
 * returns text; problems come back as "error:" texts, and a missing kind as "".
 */
#include "client/documents/record_numbering.h"

#include <ctime>

#include <algorithm>
#include <cstdio>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "common/text.h"

namespace vz {
namespace {

// Leading zeros a new code gets at most.
constexpr std::size_t kMaxLeadingZeros = 10;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement is not searched again. `from`
  // must not be empty, as an empty text is found at each position.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string TwoDigits(unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02u", value % 100);
  return buffer;
}

std::string ZeroPadded(std::string digits, std::size_t width, std::size_t max_zeros) {
  // The width is compared before the subtraction because the sizes are unsigned and would wrap for
  // a longer text, which stays as it is.
  if (digits.size() < width) digits.insert(0, std::min(width - digits.size(), max_zeros), '0');
  return digits;
}

// The decimal digits of a run plus one, without leading zeros ("0099" gives "100", "" gives "1").
std::string Incremented(std::string_view run) {
  std::string digits(run);
  // Nines are turned to zeros from the right, and `i` stops behind the digit to raise: "0199"
  // becomes "0100", then "0200", and is returned as "200". Working on text lets a run of any
  // length be raised without overflow.
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.insert(0, "1");
  } else {
    ++digits[i - 1];
  }
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

std::string CodeAfter(std::string_view last) {
  // Only the digits at the end are counted: "DW-0099" splits into "DW-" and "0099", while "ABC"
  // has an empty run and gives "ABC1".
  std::size_t head = last.size();
  while (head > 0 && last[head - 1] >= '0' && last[head - 1] <= '9') --head;
  const std::string_view run = last.substr(head);
  return std::string(last.substr(0, head)) + ZeroPadded(Incremented(run), run.size(), kMaxLeadingZeros);
}

}  // namespace

std::string NextRecordCode(TableGateway& gateway, std::string_view table, std::string_view prefix,
                           std::chrono::year_month_day date) {
  GatewayTable known;
  if (!FindGatewayTable(table, known) || !GatewayTableHasCode(known))
    return "error:" + std::string(kUnknownTableText) + std::string(table);
  // The SQL below uses the gateway's own name of the table; the caller's text goes no further than
  // the refusal.
  const std::string name(GatewayTableName(known));
  if (prefix.empty()) {
    const Row kind = gateway.FindDocumentKind(" where KMC ='" + name + "'");
    if (kind.GetID() <= 0) return {};
    return FormatCodeFromPattern(kind.Get("BMFS"), kind.Get("DM"), LeadingInteger(kind.Get("NO")), 1, date);
  }
  // The newest row decides, not the highest code.
  const Row last = gateway.runner().SelectRow(" select BH from " + name + " order by id desc limit 0,1");
  // This comes before the test for an empty code: a failed read has no code either and would pass
  // for an empty table, giving "-0001".
  if (std::string error = gateway.client().GetLastError(); !error.empty()) return "error:" + error;
  const std::string code = last.Get("BH");
  if (code.empty()) return std::string(prefix) + "-0001";
  return CodeAfter(code);
}

std::string FormatCodeFromPattern(std::string_view pattern, std::string_view prefix, long long running_number,
                                  int fill_counter, std::chrono::year_month_day date) {
  std::string bracket;
  if (const std::size_t open = pattern.find('['); open != std::string_view::npos) {
    if (const std::size_t close = pattern.find(']', open); close != std::string_view::npos)
      bracket = pattern.substr(open, close - open + 1);
  }
  // The bracket was copied before this step and is looked up again by its text later, because the
  // date filling can move it: "M" grows to "12" in December.
  std::string text(pattern);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  const int year = static_cast<int>(date.year());
  const unsigned month = static_cast<unsigned>(date.month());
  const unsigned day = static_cast<unsigned>(date.day());
  // The longer placeholder goes first: with "YY" before "YYYY", 2024 would come out as "2424". The
  // inserted digits cannot match a later placeholder.
  ReplaceAll(text, "YYYY", std::to_string(year));
  ReplaceAll(text, "YY", TwoDigits(static_cast<unsigned>(year)));
  ReplaceAll(text, "MM", TwoDigits(month));
  ReplaceAll(text, "M", std::to_string(month));
  ReplaceAll(text, "DD", TwoDigits(day));
  ReplaceAll(text, "D", std::to_string(day));
  if (fill_counter != 1 || bracket.empty()) return std::string(prefix) + text;
  const std::string counter = std::to_string(running_number + 1);
  // The inner width is the bracket without its two signs: "[000000]" gives 6, so 42 becomes
  // "000042". A wider counter is not cut: 457 in "[00]" stays "457".
  if (const std::size_t at = text.find(bracket); at != std::string::npos)
    text.replace(at, bracket.size(), ZeroPadded(counter, bracket.size() - 2, bracket.size()));
  // The prefix is joined after the filling, so the "D" of a prefix such as "DW" is not taken for
  // the day.
  return std::string(prefix) + text;
}

std::chrono::year_month_day LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return std::chrono::year_month_day(std::chrono::year(local.tm_year + 1900),
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday)));
}

}  // namespace vz
