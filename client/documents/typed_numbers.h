// Numbers as operators type them into any window: an amount, quantity or price is read only as a
// whole number text, and a save that meets one that is not refuses naming the field before anything
// is stored. Stored texts are read elsewhere as they always were.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

// The one reading of a typed amount (a grid cell or a field an operator typed into), for running
// totals, checks and saves alike: its value as WholeTypedNumber reads it, 0 for an empty text, nothing
// for a text that is no number ("1,000", "12x", "abc"). A total counts nothing for such a cell and its
// window marks it; the save refuses it naming the field. Stored texts are read with
// FiniteLeadingNumber instead, never typed ones.
std::optional<double> ReadTypedAmount(std::string_view typed);
// Whether a typed amount is a number as a whole (an empty text counts 0): "1,000", "12x" and "abc"
// are not, so a save never books a leading part of what was typed.
bool IsTypedAmount(std::string_view typed);
// Whether a typed count, width or row number is a whole number as a whole (an empty text counts 0).
bool IsTypedWholeNumber(std::string_view typed);
// The value of a typed amount as its check read it (WholeTypedNumber): an empty text, and one the
// check refuses, count 0, so a running total counts nothing for a cell that is no number.
double TypedAmountValue(std::string_view typed);
// What a text column stores for a typed amount: the value the check read in plain ASCII ("１２" is
// "12"), "" for an empty text; a text that is no number stays as typed (its save is refused first).
std::string TypedAmountText(std::string_view typed);
// The same for a save that compares what it sends with the stored texts it showed ("10.00"): a text of
// ASCII characters only is sent as typed (every reader reads it as the check did), one with full-width
// characters as the value read.
std::string TypedAmountAsSent(std::string_view typed);
// What a save stores of a typed sum of money (a settlement, a discount, a charge, a fee): the value
// the check read, rounded once here to cents, as every posting and total counts it; "" for an empty
// text. A text of ASCII characters already in cents is sent as typed, like TypedAmountAsSent; a text
// that is no number stays as typed (its save is refused first).
std::string TypedMoneyAsSent(std::string_view typed);
// The refusal of a typed amount that is no number: the field, then "要为数字！".
std::string NotANumberText(std::string_view field);
// "第N行：" + the column's title, for a refused cell.
std::string CellFieldText(int row, std::string_view title);

// The field a head arrangement (the count of columns the head's fields are spread over) that is no
// whole number is refused by.
inline constexpr std::string_view kHeadColumnsField = "输入数值";

// One typed value of a save and the field the refusal names.
struct TypedAmount {
  std::string field;
  std::string typed;
};
// The refusal of the first amount that is no number (an empty one passes), "" when all read.
std::string FirstAmountNotANumber(const std::vector<TypedAmount>& amounts);

// The refusal of a value typed into a record editor's amount field (`key` among `amount_keys`), ""
// when it is a number or empty, or when it is not an amount field; a value left as `shown` has it is
// not checked, so that what an older version stored stays as it is.
std::string ChangedAmountRefusal(std::string_view key, std::string_view caption, std::string_view typed,
                                 const Row& shown, std::initializer_list<std::string_view> amount_keys);
// What the record stores for that field once ChangedAmountRefusal passed it: an amount the operator
// changed as the value read (TypedAmountText), anything else as typed.
std::string ChangedAmountText(std::string_view key, std::string_view typed, const Row& shown,
                              std::initializer_list<std::string_view> amount_keys);

}  // namespace vz
