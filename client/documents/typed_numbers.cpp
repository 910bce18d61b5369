/*
 * Turns a text typed into a window into a number, a text to store or a refusal message.
 * ReadTypedAmount is the one reading behind the check, the value and the amount refusals, so these
 * cannot disagree. The functions that give a text to store never refuse: they hand back a text
 * that is no number unchanged, so a save has to run the check first.
 */
#include "client/documents/typed_numbers.h"

#include <cmath>

#include "common/text.h"
#include "common/typed_number.h"

namespace vz {

std::optional<double> ReadTypedAmount(std::string_view typed) {
  if (Trim(typed).empty()) return 0.0;
  return WholeTypedNumber(typed);
}

bool IsTypedAmount(std::string_view typed) {
  return ReadTypedAmount(typed).has_value();
}

bool IsTypedWholeNumber(std::string_view typed) {
  return Trim(typed).empty() || WholeTypedInteger(typed).has_value();
}

double TypedAmountValue(std::string_view typed) {
  return ReadTypedAmount(typed).value_or(0);
}

std::string TypedAmountText(std::string_view typed) {
  if (Trim(typed).empty()) return {};
  return TypedNumberText(typed).value_or(std::string(typed));
}

std::string TypedAmountAsSent(std::string_view typed) {
  for (const char c : typed) {
    // One byte with its top bit set means a character outside ASCII, and the whole text is then
    // replaced by the value read.
    if ((static_cast<unsigned char>(c) & 0x80) != 0) return TypedAmountText(typed);
  }
  return std::string(typed);
}

std::string TypedMoneyAsSent(std::string_view typed) {
  if (Trim(typed).empty()) return {};
  const std::optional<double> value = WholeTypedNumber(typed);
  if (!value) return std::string(typed);
  const double cents = RoundHalfAway(*value, 2);
  // The tolerance absorbs binary rounding error, so "10.00" keeps its zeros; "0.125" rounds to
  // 0.13, differs by 0.005 and goes out as "0.13".
  if (std::fabs(cents - *value) < 1e-9) return TypedAmountAsSent(typed);
  return FormatNumber(cents);
}

std::string NotANumberText(std::string_view field) {
  return std::string(field) + "要为数字！";
}

std::string CellFieldText(int row, std::string_view title) {
  return "第" + std::to_string(row) + "行：" + std::string(title);
}

std::string FirstAmountNotANumber(const std::vector<TypedAmount>& amounts) {
  for (const TypedAmount& amount : amounts) {
    if (!IsTypedAmount(amount.typed)) return NotANumberText(amount.field);
  }
  return {};
}

std::string ChangedAmountRefusal(std::string_view key, std::string_view caption, std::string_view typed,
                                 const Row& shown, std::initializer_list<std::string_view> amount_keys) {
  bool amount = false;
  for (std::string_view amount_key : amount_keys) amount = amount || key == amount_key;
  if (!amount || typed == shown.Get(key) || IsTypedAmount(typed)) return {};
  return NotANumberText(caption);
}

std::string ChangedAmountText(std::string_view key, std::string_view typed, const Row& shown,
                              std::initializer_list<std::string_view> amount_keys) {
  bool amount = false;
  for (std::string_view amount_key : amount_keys) amount = amount || key == amount_key;
  // The keys and `shown` must be those given to ChangedAmountRefusal, or a text that was never
  // checked could be converted here.
  if (!amount || typed == shown.Get(key)) return std::string(typed);
  return TypedAmountText(typed);
}

}  // namespace vz
