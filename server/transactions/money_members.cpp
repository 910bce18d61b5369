/*
 * Tells which columns hold money and checks or rewrites the values bound for them. For a text
 * money column, HeadColumns::Collect asks MoneyMemberRefusal first and stores MoneyMemberText only
 * when nothing was refused. That order matters, because MoneyMemberText hands back a text it
 * cannot read unchanged instead of failing.
 */
#include "server/transactions/money_members.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "common/text.h"
#include "common/typed_number.h"

namespace vz {
namespace {

// The amount and quantity columns of text type the bill verbs write, table and column.
constexpr std::pair<std::string_view, std::string_view> kTextMoneyColumns[] = {
    {"wxsj", "YHJS"}, {"wxsj", "YHJE"},    {"wxsj", "YHHJ"},    {"wxsj", "CJHJ"},   {"wxsj", "XXFJE"},
    {"djfygl", "JE"}, {"cg_djfygl", "JE"}, {"sfkmx", "JE"},     {"cg_sfkmx", "JE"}, {"wxmx", "XSL"},
    {"wxmx", "TYSL"}, {"wxmx", "CBDJ"},    {"wxfwxm", "FWJE"},  {"fwxm", "JE"},     {"fwxm", "FWTC"},
    {"ts", "CHHJ"},   {"wxyg", "WXYTC"},   {"wxyg", "WXYQTTC"},
};

// The money columns of number type on a document's head: stored to the cent like the text ones.
constexpr std::string_view kHeadNumberMoneyColumns[] = {"JCF", "WXF", "CLF", "QTF", "HJJE", "BCJS", "YE"};

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// Table and column must match in one entry: wxmx.XSL is listed, while JE counts for djfygl but not
// for wxmx.
bool IsTextMoneyColumn(std::string_view table, std::string_view column) {
  return std::any_of(std::begin(kTextMoneyColumns), std::end(kTextMoneyColumns), [&](const auto& entry) {
    return SameName(entry.first, table) && SameName(entry.second, column);
  });
}

// Takes no table, so the caller must know that the column is one of wxsj.
bool IsHeadNumberMoneyColumn(std::string_view column) {
  return std::any_of(std::begin(kHeadNumberMoneyColumns), std::end(kHeadNumberMoneyColumns),
                     [&](std::string_view entry) { return SameName(entry, column); });
}

std::string MoneyMemberRefusal(std::string_view table, std::string_view member, std::string_view value) {
  // The test is whether a number was read, not its value, so "0" passes.
  if (Trim(value).empty() || WholeTypedNumber(value)) return {};
  return "【" + std::string(table) + "." + std::string(member) + "】要为数字，不能保存！";
}

std::string MoneyMemberText(std::string_view value) {
  // A byte with the high bit set marks text beyond ASCII, such as full-width digits; plain ASCII
  // keeps its exact spelling.
  const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii || Trim(value).empty()) return std::string(value);
  return TypedNumberText(value).value_or(std::string(value));
}

std::string CentsMemberText(std::string_view value) {
  const std::optional<double> number = WholeTypedNumber(value);
  if (Trim(value).empty() || !number) return std::string(value);
  // For example, 0.125 becomes 0.13 and -0.125 becomes -0.13.
  const double cents = RoundHalfAway(*number, 2);
  // An amount such as -0.004 rounds to a negative zero, which is stored as a plain "0".
  return IsZeroNumber(cents) ? std::string("0") : FormatNumber(cents);
}

}  // namespace vz
