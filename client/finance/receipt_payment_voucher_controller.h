// The receipt and payment voucher's rules without widgets: the partner's open documents, spreading the
// amount over them, the checks of a save in their order, the head and the money lines a save writes,
// and the save itself (every save is final: it posts to the account, the partner and the documents it
// settles at once).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/finance/voucher_controller.h"
#include "common/settlement_rule.h"

namespace vz {

inline constexpr std::string_view kReceiptPaymentIdParam = "g_receiptPaymentIdParam";
inline constexpr std::string_view kReceiptPaymentKindParam = "g_receiptPaymentKindParam";
inline constexpr std::string_view kReceiptPaymentHabitKey = "收付新增";
inline constexpr std::string_view kReceiptPaymentTooMuchText = kAllocatedAboveAmountText;
inline constexpr std::string_view kReceiptPaymentAuditedSaveQuestion =
    "此单已审核，只能修改[摘要]栏，是否继续保存？";
inline constexpr std::string_view kReceiptPaymentSavedText = "  数据保存成功！  ";
inline constexpr std::string_view kReceiptPaymentFirstText = "已是第一条数据了！";
inline constexpr std::string_view kReceiptPaymentLastText = "已是最后一条数据了！";
inline constexpr std::string_view kReceiptPaymentRemainingCaption = "可分配金额： ";

// A receipt for a kind whose step-1 direction begins with "o", a payment otherwise.
bool IsReceipt(const DocumentTypeOptions& options);

// The select of the partner's open documents of the mode (receipts settle the documents with a
// positive amount, payments those with a negative one).
std::string OpenDocumentsQuery(long long partner_id, bool receipt);

// One row of the allocation grid.
struct AllocationRow {
  std::string number;   // 单据编号
  std::string date;     // 单据日期
  std::string remark;   // 备注
  std::string amount;   // 开单金额
  std::string open;     // 未结算金额, "" for rows of a saved voucher and the trailing row
  std::string settled;  // 本次结算
  std::string id;       // the settled document's ID, "|", its kind
};

// The open documents of an answer of OpenDocumentsQuery as grid rows: those without an amount, and
// those settled in full or beyond their amount, left out.
std::vector<AllocationRow> OpenDocumentRows(const RowSet& answer);
// The money lines of a stored voucher as grid rows (from sfkmx when audited, else from cg_sfkmx), the
// line that books the unallocated rest on the voucher itself left out.
std::vector<AllocationRow> SavedAllocationRows(const RowSet& answer, bool audited);
std::string SavedAllocationQuery(std::string_view voucher_id, bool audited);

// Spreads amount + discount over the rows top to bottom when `automatic` (each row takes its open rest
// while enough is left, else what is left); answers what is left after the rows' 本次结算.
double Allocate(std::vector<AllocationRow>& rows, std::string_view amount, std::string_view discount,
                bool automatic);
// "可分配金额： " and the amount left with two decimals.
std::string RemainingText(double remaining);

// What a refused save points at.
enum class ReceiptPaymentField { kNone, kPartner, kStaff, kAmount, kAccount, kNumber };
struct ReceiptPaymentRefusal {
  std::string message;
  ReceiptPaymentField field = ReceiptPaymentField::kNone;
  bool Refused() const { return !message.empty() || field != ReceiptPaymentField::kNone; }
};

// What the window hands to a save.
struct ReceiptPaymentSaveInput : VoucherHeadInput {
  std::string amount;    // 收款金额编辑框 as typed
  std::string discount;  // 优惠编辑框 as typed
  std::vector<AllocationRow> rows;
};

class ReceiptPaymentVoucherController : public VoucherController {
 public:
  using VoucherController::VoucherController;

  std::vector<AllocationRow> LoadOpenDocuments(std::string_view partner_id, bool receipt);
  std::vector<AllocationRow> LoadAllocations(std::string_view voucher_id, bool audited);

  // The checks of a save in order, up to the number check (which needs the host).
  static ReceiptPaymentRefusal Check(const ReceiptPaymentSaveInput& input);
  // The head fields a save writes: always audited by the operator.
  static void FillHead(const ReceiptPaymentSaveInput& input, Row& head);
  // One money line per row with a settled amount and a document.
  static RowSet BuildLines(const ReceiptPaymentSaveInput& input);
  // Checks, the number, then the one batch; no refusal on success (the head then holds its ID).
  ReceiptPaymentRefusal Save(DataService& data, const ReceiptPaymentSaveInput& input, Row& head);
};

}  // namespace vz
