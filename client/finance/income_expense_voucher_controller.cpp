/*
 * Turns what was entered on an income or expense voucher into one head row and its category rows,
 * and stores them in a single save. Save runs Check first, which refuses bad input and hands back
 * the recomputed total, then asks whether the number is taken. After that FillHead and BuildLines
 * prepare the rows for SaveIncomeExpense. The input is not changed on the way: the kind's sign is
 * applied in the head, while category lines keep the sign typed.
 */
#include "client/finance/income_expense_voucher_controller.h"

#include <cmath>
#include <iterator>

#include "client/documents/money_documents.h"
#include "client/documents/posting_rows.h"
#include "common/order_money.h"
#include "common/text.h"

namespace vz {

namespace {

// An id counts as chosen when its leading integer is above zero, so "0" and the "-1" that FillHead
// stores for no account both count as none.
bool Chosen(std::string_view id) {
  return LeadingInteger(id) > 0;
}

}  // namespace

std::string IncomeExpenseNoNameText(int row) {
  return "第" + std::to_string(row) + "行：收支名称不能为空，收支失败";
}

std::string IncomeExpenseNoAmountText(int row) {
  return "第" + std::to_string(row) + "行：金额不能为空，收支失败";
}

std::string CategoryPickerTag(const DocumentTypeOptions& options) {
  return options.GetStep1Direction().starts_with("o") ? "6051" : "6402";
}

RowSet IncomeExpenseVoucherController::LoadCategoryLines(std::string_view voucher_id, bool audited) {
  return LoadLines(voucher_id, audited,
                   std::vector<std::string>(std::begin(kIncomeExpenseCategoryPrefixes),
                                            std::end(kIncomeExpenseCategoryPrefixes)));
}

VoucherRefusal IncomeExpenseVoucherController::Check(const IncomeExpenseSaveInput& input, double& total) {
  if (!Chosen(input.partner_id)) return {std::string(kVoucherRequiredText), VoucherField::kPartner};
  if (!Chosen(input.staff_id)) return {std::string(kVoucherRequiredText), VoucherField::kStaff};
  // Tested before VoucherAmount reads it below, so text such as "abc" is refused instead of being
  // taken as an amount.
  if (!IsTypedAmount(input.settled)) return {NotANumberText(kIncomeExpenseSettledField)};
  // The total shown adds the lines up: a line that is no number must not pass into it.
  for (const VoucherLine& line : input.lines) {
    if (!IsTypedAmount(line.amount)) return {NotANumberText(CellFieldText(line.row, "金额"))};
  }
  const double settled = VoucherAmount(input.settled);
  // An account is needed only when money moves: with 0 settled the voucher may go without one.
  if (!Chosen(input.account_id) && std::fabs(settled) > kNumberTolerance)
    return {std::string(kVoucherRequiredText), VoucherField::kAccount};
  // Compares with the total as shown, before the lines are added up here. With 120 shown, 50 and
  // 120 pass, while 120.01 and -50 are refused.
  if (SettledOutsideTotal(settled, VoucherAmount(input.total)))
    return {std::string(kIncomeExpenseSettledTooMuchText)};
  double sum = 0;
  for (const VoucherLine& line : input.lines) {
    // A row blank throughout passes and adds nothing, which lets the grid's spare last row
    // through.
    const bool has_amount = !Trim(line.amount).empty();
    // An amount without a category would be posted in the head's total with no line to carry it.
    if ((line.HasId() && Trim(line.name).empty()) || (has_amount && !line.HasId()))
      return {IncomeExpenseNoNameText(line.row)};
    if (line.HasId() && !has_amount) return {IncomeExpenseNoAmountText(line.row)};
    sum += VoucherAmount(line.amount);
  }
  // The head's total is the sum of its lines in cents.
  total = RoundToCents(sum);
  // The absolute value is tested, so a negative total is valid, while lines of 50 and -50 that
  // cancel out are refused.
  if (std::fabs(total) <= kNumberTolerance) return {std::string(kIncomeExpenseNoLinesText)};
  return {};
}

void IncomeExpenseVoucherController::FillHead(const IncomeExpenseSaveInput& input, double total, Row& head) {
  const double sign = StoresNegated(input.options) ? -1 : 1;
  head.Set("BH", input.number);
  head.Set("RQ", input.date);
  head.Set("DWID", std::to_string(LeadingInteger(input.partner_id)));
  head.Set("KHXM", input.partner_name);
  head.Set("YGID", std::to_string(LeadingInteger(input.staff_id)));
  head.Set("JSFS", input.settlement_mode);
  head.Set("ZHID", Chosen(input.account_id) ? std::to_string(LeadingInteger(input.account_id)) : "-1");
  // For a kind stored negated, 120 with 50 settled becomes -120 and -50 in the head.
  head.Set("HJJE", FormatNumber(MoneyVoucherTotal(total, StoresNegated(input.options))));
  head.Set("BCJS", FormatNumber(sign * VoucherAmount(input.settled)));
  head.Set("BZ", input.remark);
  head.Set("BY1", "F");
  head.Set("BY2", "F");
  // Store, maker, creation time and kind are set once, on a head that has no ID yet; a later save
  // leaves them as they were.
  if (head.GetID() == 0) {
    head.Set("MDID", input.store_id);
    head.Set("ZDYG", input.operator_name);
    head.Set("ZDRQ", input.now);
    head.Set("KID", std::to_string(LeadingInteger(input.kind_id)));
  }
  if (input.draft) {
    head.Set("SH", kVoucherDraftState);
  } else {
    head.Set("SHYG", input.operator_name);
    // Keeps the date part, so `now` must begin with a ten-character date.
    head.Set("SHRQ", input.now.substr(0, 10));
    head.Set("SH", kVoucherAuditedState);
  }
}

RowSet IncomeExpenseVoucherController::BuildLines(const IncomeExpenseSaveInput& input) {
  const VoucherLineHead head{input.voucher_id, input.date, input.kind_id, input.staff_id,
                             std::to_string(LeadingInteger(input.partner_id))};
  RowSet lines;
  for (const VoucherLine& line : input.lines) {
    // A category with a typed 0 passes Check when other lines make up the total; it is dropped
    // here and gets no row.
    if (std::fabs(VoucherAmount(line.amount)) <= kNumberTolerance || LeadingInteger(line.id) <= 0) continue;
    lines.Append(VoucherLineRow(line, head));
  }
  return lines;
}

VoucherRefusal IncomeExpenseVoucherController::Save(DataService& data, const IncomeExpenseSaveInput& input,
                                                    Row& head, double& total) {
  if (VoucherRefusal refused = Check(input, total); refused.Refused()) return refused;
  // The refusal carries no text, only the field, which is enough for the caller to tell it from a
  // success.
  if (NumberTaken(data, input.kind_id, input.number, input.voucher_id)) return {{}, VoucherField::kNumber};
  FillHead(input, total, head);
  ShownMoneyDocument shown = ShownOf(input);
  for (const VoucherLine& line : input.lines) shown.account_names.emplace(LeadingInteger(line.id), line.name);
  const std::string error =
      SaveIncomeExpense(documents(), head, BuildLines(input), input.options, input.draft ? 1 : 0, shown);
  // An empty error makes a refusal with neither text nor field, which callers read as success.
  return {error};
}

}  // namespace vz
