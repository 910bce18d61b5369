/*
 * Works out a voucher that takes in or pays out a partner's money and settles it on that partner's
 * documents. Rows come from the open documents or from a saved voucher's lines, and Allocate
 * spreads the money and discount over them. Save then runs Check, fills the head, builds one
 * settlement line per settled row and hands both to SaveReceiptPayment. Rows carry amounts as text
 * without the sign of the direction, which FillHead and BuildLines put back. Each row's id is
 * "document|kind", joined when rows are loaded and split again in BuildLines.
 */
#include "client/finance/receipt_payment_voucher_controller.h"

#include <algorithm>
#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/money_documents.h"
#include "common/open_amount.h"
#include "common/text.h"

namespace vz {

namespace {

// Zero and negative ids count as no choice, so the "-1" stored for a missing account reads back as
// none.
bool Chosen(std::string_view id) {
  return LeadingInteger(id) > 0;
}

// An amount as the grid shows it: without sign, at most four decimals, no trailing zeros.
std::string GridAmount(double value) {
  // The sign is not removed here: callers reading database amounts apply fabs first.
  return FormatNumber(RoundHalfAway(value, 4));
}

}  // namespace

// Only the first letter of the direction counts; anything else, an empty direction included, is a
// payment. The sign of every stored amount follows from this answer.
bool IsReceipt(const DocumentTypeOptions& options) {
  return options.GetStep1Direction().starts_with("o");
}

// HJJE in the answer is the partner's share, not the document's total, while the sign test reads
// the document's own wxsj.HJJE. The CASE has no ELSE, so lines settled by other partners on a
// shared document yield NULL and SUM skips them.
std::string OpenDocumentsQuery(long long partner_id, bool receipt) {
  const std::string p = std::to_string(partner_id);
  // Open for the partner: audited, the partner its customer or settling unit, of the mode's sign, no
  // receipt or payment itself, and what this partner settled on it short of what it owes.
  return "SELECT wxsj.ID,wxsj.KID,wxsj.BH,wxsj.RQ,wxsj.BZ,wxsj.JSDWID," + PartnerShareSql(partner_id) +
         " AS HJJE,SUM(CASE sfkmx.dwid='" + p +
         "' WHEN 1 THEN sfkmx.je+sfkmx.XJE END) AS sfkx,wxsj.YHJE FROM ((wxsj join klb on wxsj.kid=klb.id) "
         "left JOIN sfkmx ON sfkmx.sfkdid=wxsj.id)  where (wxsj.DWID ='" +
         p + "' or wxsj.JSDWID ='" + p + "') and SHYG <>''" +
         (receipt ? " and wxsj.HJJE >=0" : " and wxsj.HJJE <0") +
         " AND ABS(wxsj.hjje)-ABS(wxsj.YHJE)- ABS(IFNULL (je+xje,0))<>0 AND klb.kmc<>'ysk' AND "
         "klb.kmc<>'yfk' GROUP BY wxsj.id HAVING (hjje-ABS(SUM(IFNULL (je+xje,0))))<>0";
}

std::vector<AllocationRow> OpenDocumentRows(const RowSet& answer) {
  std::vector<AllocationRow> rows;
  for (int i = 1; i <= answer.GetCount(); ++i) {
    const Row document = answer.GetItem(i);
    // The query has already picked the sign for the direction, so rows can hold plain magnitudes.
    // A document in which this partner's share is zero drops out here.
    const double amount = std::fabs(FiniteLeadingNumber(document.Get("HJJE")));
    if (amount <= kNumberTolerance) continue;
    const double open = OpenAmount(amount, FiniteLeadingNumber(document.Get("sfkx")),
                                   FiniteLeadingNumber(document.Get("YHJE")));
    // A document whose rest is not a cent is settled, however many lines settled it: the statement's
    // own test leaves out the document's discount once it is paid in more than one line. One settled
    // beyond its amount (its total lowered after it was settled) is settled too: it is neither offered
    // nor given a negative share of the money.
    if (!IsOpenAmount(open)) continue;
    rows.push_back({document.GetBH(), document.Get("RQ"), document.Get("BZ"), GridAmount(amount),
                    GridAmount(open), "",
                    IdNumberText(document.Get("ID")) + "|" + IdNumberText(document.Get("KID"))});
  }
  return rows;
}

// Draft lines are kept in cg_sfkmx and audited ones in sfkmx, so the flag must match the voucher's
// state, and SavedAllocationRows must get the same flag.
std::string SavedAllocationQuery(std::string_view voucher_id, bool audited) {
  const std::string id = IdNumberText(voucher_id);
  if (!audited)
    return " select cg_sfkmx.*,wxsj.BH,wxsj.HJJE,wxsj.BZ as WXBZ  from cg_sfkmx join wxsj on "
           "cg_sfkmx.SFKDID = wxsj.id where cg_sfkmx.DJID = '" +
           id + "'";
  // Lines whose settled document is the voucher itself are left out, as they settle no other
  // document.
  return " select sfkmx.*,wxsj.BH,wxsj.HJJE,wxsj.BZ as WXBZ,wxsj.RQ as wxrq  from sfkmx join wxsj on "
         "sfkmx.SFKDID = wxsj.id where sfkmx.DJID = '" +
         id + "' and sfkmx.SFKDID<>sfkmx.DJID";
}

std::vector<AllocationRow> SavedAllocationRows(const RowSet& answer, bool audited) {
  std::vector<AllocationRow> rows;
  for (int i = 1; i <= answer.GetCount(); ++i) {
    const Row line = answer.GetItem(i);
    // An audited row shows the settled document's date, a draft row the date on its own line. The
    // open amount stays blank. Settled adds JE and XJE because BuildLines splits them: a payment
    // saved as -80 and -20 shows 100 again.
    rows.push_back(
        {line.GetBH(), line.Get(audited ? "wxrq" : "RQ"), line.Get("WXBZ"),
         GridAmount(std::fabs(FiniteLeadingNumber(line.Get("HJJE")))), "",
         GridAmount(std::fabs(FiniteLeadingNumber(line.Get("JE")) + FiniteLeadingNumber(line.Get("XJE")))),
         IdNumberText(line.Get("SFKDID")) + "|" + IdNumberText(line.Get("SFKDKID"))});
  }
  return rows;
}

// Returns what is left after all rows, negative when they settle more than the money plus
// discount. Without automatic the settled amounts stay as they are and are only subtracted.
double Allocate(std::vector<AllocationRow>& rows, std::string_view amount, std::string_view discount,
                bool automatic) {
  double left = VoucherAmount(amount) + VoucherAmount(discount);
  for (AllocationRow& row : rows) {
    if (automatic) {
      // Rows are filled in order: 100 plus a discount of 20 against open 70 and 80 gives 70 and
      // 50, leaving 0. The tolerance lets a row be settled in full when rounding leaves the money
      // a hair short.
      if (left - VoucherAmount(row.open) >= -kNumberTolerance)
        row.settled = row.open;
      else
        row.settled = GridAmount(left);
    }
    left -= VoucherAmount(row.settled);
  }
  return left;
}

std::string RemainingText(double remaining) {
  return std::string(kReceiptPaymentRemainingCaption) + VoucherAmountText(remaining);
}

std::vector<AllocationRow> ReceiptPaymentVoucherController::LoadOpenDocuments(std::string_view partner_id,
                                                                              bool receipt) {
  return OpenDocumentRows(
      documents().QueryMoneyLines(OpenDocumentsQuery(LeadingInteger(partner_id), receipt)));
}

std::vector<AllocationRow> ReceiptPaymentVoucherController::LoadAllocations(std::string_view voucher_id,
                                                                            bool audited) {
  const std::string sql = SavedAllocationQuery(voucher_id, audited);
  return SavedAllocationRows(
      audited ? documents().QueryMoneyLines(sql) : documents().QueryDraftPostingLines(sql), audited);
}

// The first failure wins, and its field tells the caller where to go. Number tests come before the
// sums, which would otherwise be made from text that is no amount.
ReceiptPaymentRefusal ReceiptPaymentVoucherController::Check(const ReceiptPaymentSaveInput& input) {
  const std::string required(kVoucherRequiredText);
  if (!Chosen(input.partner_id)) return {required, ReceiptPaymentField::kPartner};
  if (!Chosen(input.staff_id)) return {required, ReceiptPaymentField::kStaff};
  std::string amount = input.amount;
  // An amount of spaces alone counts as missing, not as a malformed number.
  std::erase(amount, ' ');
  if (amount.empty()) return {required, ReceiptPaymentField::kAmount};
  if (!IsTypedAmount(input.amount))
    return {NotANumberText(IsReceipt(input.options) ? "收款金额" : "付款金额"), ReceiptPaymentField::kAmount};
  if (!IsTypedAmount(input.discount)) return {NotANumberText("优惠")};
  for (std::size_t i = 0; i < input.rows.size(); ++i) {
    if (!IsTypedAmount(input.rows[i].settled))
      return {NotANumberText(CellFieldText(static_cast<int>(i) + 1, "本次结算"))};
  }
  // A voucher that moves no money, such as one with only a discount, needs no account.
  if (!Chosen(input.account_id) && std::fabs(VoucherAmount(input.amount)) > kNumberTolerance)
    return {required, ReceiptPaymentField::kAccount};
  double allocated = 0;
  for (const AllocationRow& row : input.rows) allocated += VoucherAmount(row.settled);
  // Settling less than the money plus discount is allowed; only settling more is refused.
  if (allocated - (VoucherAmount(input.amount) + VoucherAmount(input.discount)) > kNumberTolerance)
    return {std::string(kReceiptPaymentTooMuchText)};
  return {};
}

// A payment's total is stored negative: 80 paid out gives HJJE and BCJS of -80. The discount in
// YHJE is stored as typed in both directions. The head is marked audited right away, with the
// operator as auditor.
void ReceiptPaymentVoucherController::FillHead(const ReceiptPaymentSaveInput& input, Row& head) {
  const double sign = IsReceipt(input.options) ? 1 : -1;
  const std::string amount = FormatNumber(sign * VoucherAmount(input.amount));
  head.Set("BH", input.number);
  head.Set("RQ", input.date);
  head.Set("DWID", IdNumberText(input.partner_id));
  head.Set("KHXM", input.partner_name);
  head.Set("YGID", IdNumberText(input.staff_id));
  head.Set("JSFS", input.settlement_mode);
  head.Set("ZHID", Chosen(input.account_id) ? IdNumberText(input.account_id) : "-1");
  head.Set("HJJE", amount);
  head.Set("BCJS", amount);
  head.Set("BZ", input.remark);
  head.Set("MDID", input.store_id);
  // The maker's stamp is the new voucher's.
  if (head.GetID() <= 0) {
    head.Set("ZDYG", input.operator_name);
    head.Set("ZDRQ", input.now);
  }
  head.Set("BY1", "F");
  head.Set("BY2", "F");
  head.Set("YHJE", FormatNumber(VoucherAmount(input.discount)));
  head.Set("SHYG", input.operator_name);
  head.Set("SHRQ", input.now.substr(0, 10));
  head.Set("SH", kVoucherAuditedState);
  // A head that already has an id keeps its kind.
  if (head.GetID() == 0) head.Set("KID", IdNumberText(input.kind_id));
}

// Each line's JE and XJE add up to its settled amount, signed by direction. A receipt settling 30
// and 100 with a discount of 40 gets XJE 30 and 10, JE 0 and 90; a payment gets the same figures
// negated.
RowSet ReceiptPaymentVoucherController::BuildLines(const ReceiptPaymentSaveInput& input) {
  const bool receipt = IsReceipt(input.options);
  // The discount settles the first documents first; only money received or paid stays in JE, so the
  // account's lines add up to the money that moved.
  double discount_left = std::fabs(VoucherAmount(input.discount));
  RowSet lines;
  for (const AllocationRow& row : input.rows) {
    const double settled = VoucherAmount(row.settled);
    if (std::fabs(settled) <= kNumberTolerance) continue;
    const std::size_t bar = row.id.find('|');
    if (bar == std::string::npos) continue;
    // A negative settled amount takes no discount; min would return it and so increase the
    // discount left for later rows.
    const double share = settled > 0 ? std::min(discount_left, settled) : 0;
    discount_left -= share;
    Row line;
    line.Set("JE", FormatNumber(receipt ? settled - share : share - settled));
    line.Set("XJE", FormatNumber(receipt ? share : -share));
    line.Set("TYPE", receipt ? "进" : "出");
    line.Set("ZHID", Chosen(input.account_id) ? IdNumberText(input.account_id) : "-1");
    line.Set("DJID", IdNumberText(input.voucher_id));
    line.Set("RQ", input.date);
    line.Set("SFKDID", IdNumberText(row.id.substr(0, bar)));
    line.Set("SFKDKID", IdNumberText(row.id.substr(bar + 1)));
    line.Set("SFKDBH", row.number);
    line.Set("SFKDWJS", row.open);
    line.Set("MDID", IdNumberText(input.store_id));
    line.Set("DWID", IdNumberText(input.partner_id));
    line.Set("KID", IdNumberText(input.kind_id));
    lines.Append(line);
  }
  return lines;
}

// The head is changed only after Check and the number test pass, so a refusal from either leaves
// the caller's row as it was. A taken number is reported by field alone, with empty text.
ReceiptPaymentRefusal ReceiptPaymentVoucherController::Save(DataService& data,
                                                            const ReceiptPaymentSaveInput& input, Row& head) {
  if (ReceiptPaymentRefusal refused = Check(input); refused.Refused()) return refused;
  if (NumberTaken(data, input.kind_id, input.number, input.voucher_id))
    return {{}, ReceiptPaymentField::kNumber};
  FillHead(input, head);
  return {SaveReceiptPayment(documents(), head, BuildLines(input), input.options, 0, ShownOf(input))};
}

}  // namespace vz
