/*
 * Turns what a transfer window shows into one head row and its receiving lines and passes them to
 * SaveTransfer. Save keeps a fixed order: Check refuses or delivers the total, the number is
 * looked up, and only then are the head and the lines built from that total and the same input.
 * The controller keeps no transfer of its own between calls; the head row and the total belong to
 * the caller.
 */
#include "client/finance/transfer_voucher_controller.h"

#include <cmath>
#include <iterator>

#include "client/documents/money_documents.h"
#include "client/documents/posting_rows.h"
#include "common/order_money.h"
#include "common/text.h"

namespace vz {

namespace {

std::string RowText(int row, std::string_view what) {
  return "第" + std::to_string(row) + "行：" + std::string(what);
}

}  // namespace

std::string TransferNoCodeText(int row) {
  return RowText(row, "帐户编号不能为空！");
}

std::string TransferNoAmountText(int row) {
  return RowText(row, "金额不能为空！");
}

std::string TransferSameAccountText(int row) {
  return RowText(row, "帐户名称和付款帐户名称不能相同！");
}

// The amount condition keeps positive lines only: of 100, 200 and -300 it loads the first two, and
// the -300 is the paying account's.
RowSet TransferVoucherController::LoadReceivingLines(std::string_view transfer_id, bool audited) {
  return LoadLines(
      transfer_id, audited,
      std::vector<std::string>(std::begin(kTransferReceivingPrefixes), std::end(kTransferReceivingPrefixes)),
      " and JE >'0'");
}

// Writes total only after every line has passed, so a refusal before that leaves the caller's
// value as it was.
VoucherRefusal TransferVoucherController::Check(const TransferSaveInput& input, double& total) {
  if (LeadingInteger(input.staff_id) <= 0) return {std::string(kVoucherRequiredText), VoucherField::kStaff};
  if (!IsTypedAmount(input.paid)) return {NotANumberText("本次结算")};
  const long long paying = LeadingInteger(input.account_id);
  if (paying <= 0 && std::fabs(VoucherAmount(input.paid)) > kNumberTolerance)
    return {std::string(kVoucherRequiredText), VoucherField::kAccount};
  double sum = 0;
  for (const VoucherLine& line : input.lines) {
    if (!IsTypedAmount(line.amount)) return {NotANumberText(CellFieldText(line.row, "金额"))};
    if (line.HasId()) {
      if (Trim(line.code).empty()) return {TransferNoCodeText(line.row)};
      if (Trim(line.amount).empty()) return {TransferNoAmountText(line.row)};
      if (paying > 0 && LeadingInteger(line.id) == paying) return {TransferSameAccountText(line.row)};
    }
    // An amount without an account counts here but not in the window's total: with 100, 200 and a
    // stray 50 the sum is 350, the amount paid that followed the window is 300, and the transfer
    // is refused.
    sum += VoucherAmount(line.amount);
  }
  // The head's total is the sum of its lines in cents.
  total = RoundToCents(sum);
  if (std::fabs(total) <= kNumberTolerance) return {std::string(kTransferNoLinesText)};
  if (std::fabs(total - VoucherAmount(input.paid)) > kNumberTolerance)
    return {std::string(kTransferAmountsDifferText)};
  return {};
}

// Both money fields must carry the same sign: where StoresNegated holds, a transfer of 300 is
// stored as -300 in HJJE and in BCJS.
void TransferVoucherController::FillHead(const TransferSaveInput& input, double total, Row& head) {
  const double sign = StoresNegated(input.options) ? -1 : 1;
  head.Set("BH", input.number);
  head.Set("RQ", input.date);
  head.Set("YGID", std::to_string(LeadingInteger(input.staff_id)));
  head.Set("JSFS", input.settlement_mode);
  head.Set("ZHID", std::to_string(LeadingInteger(input.account_id)));
  head.Set("HJJE", FormatNumber(MoneyVoucherTotal(total, StoresNegated(input.options))));
  head.Set("BCJS", FormatNumber(sign * VoucherAmount(input.paid)));
  head.Set("BZ", input.remark);
  head.Set("MDID", input.store_id);
  // The maker's stamp is the new voucher's.
  if (head.GetID() <= 0) {
    head.Set("ZDYG", input.operator_name);
    head.Set("ZDRQ", input.now);
  }
  head.Set("KID", std::to_string(LeadingInteger(input.kind_id)));
  head.Set("BY1", "F");
  head.Set("BY2", "F");
  head.Set("SHYG", input.operator_name);
  // The first ten characters of "YYYY-MM-DD HH:MM" are the day.
  head.Set("SHRQ", input.now.substr(0, 10));
  head.Set("SH", kVoucherAuditedState);
}

// Drops lines without an account or without an amount; the paying account's line is not among the
// rows returned.
RowSet TransferVoucherController::BuildLines(const TransferSaveInput& input) {
  // A transfer has no partner.
  const VoucherLineHead head{input.transfer_id, input.date, input.kind_id, input.staff_id, ""};
  RowSet lines;
  for (const VoucherLine& line : input.lines) {
    if (line.HasId() && !Trim(line.amount).empty()) lines.Append(VoucherLineRow(line, head));
  }
  return lines;
}

// A taken number is refused with an empty text and only the field set. Refusals up to that point
// leave head untouched; once FillHead has run, a refusal by SaveTransfer finds the caller's row
// already filled.
VoucherRefusal TransferVoucherController::Save(DataService& data, const TransferSaveInput& input, Row& head,
                                               double& total) {
  if (VoucherRefusal refused = Check(input, total); refused.Refused()) return refused;
  if (NumberTaken(data, input.kind_id, input.number, input.transfer_id)) return {{}, VoucherField::kNumber};
  FillHead(input, total, head);
  ShownMoneyDocument shown(input.shown_state);
  shown.head = input.shown_head;
  shown.rows = input.shown_rows;
  shown.account_names[LeadingInteger(input.account_id)] = input.account_name;
  // emplace keeps a name that is already there, so an account on several lines goes by the name on
  // its first.
  for (const VoucherLine& line : input.lines) shown.account_names.emplace(LeadingInteger(line.id), line.name);
  return {SaveTransfer(documents(), head, BuildLines(input), input.options, 0, shown)};
}

}  // namespace vz
