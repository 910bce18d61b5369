// Commission formulas (tcgs GSMX) outside the work-order editor: a staff member's formula commission
// of a month for the wage run, and the scheme window's check with every placeholder counted 1. Both
// evaluate on the database server through EvaluateOnServer, which sends plain arithmetic only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vz {

class TableGateway;

inline constexpr std::string_view kRepairIntakeMarker = "受理员_维修";
inline constexpr std::string_view kSalesMarker = "受理员_销售";
inline constexpr std::string_view kNoStaffClassText = "还没有选择人员类别，请选择 人员类别";
inline constexpr std::string_view kMissingOperatorText = "公式错误\r\n\r\n 缺少运算符！";
inline constexpr std::string_view kCannotEvaluateText = "公式错误\r\n\r\n 不能正常运算！";

// The formula commission of the staff member (staff ID) for the calendar month, counting the repair
// orders by the date column (RQ, FJRQ, SHRQ or WGRQ) but those another wage sheet settled (with their
// part lines): a number text, or "" (counts 0) without a
// repair-intake or sales scheme, after a failed read or a failed evaluation (each shown once through
// the gateway's message box).
std::string ComputeFormulaCommissions(TableGateway& gateway, std::string_view staff_id,
                                      std::string_view date_field, int year, int month);

// The number of a month's wage sheet ("202403").
std::string WageSheetNumber(int year, int month);

// The condition (starting " and") that leaves out the repair orders another existing wage sheet than
// the month's own has settled, so no order is paid twice; `mark` is the order's JSID as the statement
// reaches it.
std::string NotSettledByAnotherSheet(std::string_view mark, int year, int month);

// The text with every `from` replaced by `to`, left to right.
std::string ReplaceEvery(std::string text, std::string_view from, std::string_view to);

// A formula as the scheme window keeps it: no blanks, ASCII parentheses.
std::string NormaliseCommissionFormula(std::string_view formula);

// The sample value of a normalised formula with every placeholder counted 1, as text; "" when it is
// refused (no staff class, a placeholder without an operator beside it, or the server cannot evaluate
// it), after showing why through `show`.
std::string CheckCommissionFormula(TableGateway& gateway, std::string_view formula,
                                   const std::function<void(const std::string&)>& show);

}  // namespace vz
