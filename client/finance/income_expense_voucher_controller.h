// The daily income and expense voucher's rules without widgets: which categories its picker offers,
// a new voucher's head, the checks of a save in their order, the head and category lines a save writes,
// and the save itself (a draft keeps its lines aside, a final save posts to the money account, the
// partner and the partner's balance at once).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/finance/voucher_controller.h"
#include "common/settlement_rule.h"

namespace vz {

inline constexpr std::string_view kIncomeExpenseSettledTooMuchText = kSettledAboveTotalText;
inline constexpr std::string_view kIncomeExpenseNoLinesText = "无保存明细资料";
inline constexpr std::string_view kIncomeExpenseSettledField = "本次结算";
inline constexpr std::string_view kIncomeExpenseAuditedSaveQuestion =
    "此单已审核，只能修改[备注]栏，是否继续保存？";
inline constexpr std::string_view kIncomeExpenseHabitKey = "收支新增";
// The window parameters of the document router.
inline constexpr std::string_view kVoucherIdParam = "g_voucherIdParam";
inline constexpr std::string_view kVoucherKindParam = "g_voucherKindParam";

// "第N行：收支名称不能为空，收支失败" and "第N行：金额不能为空，收支失败".
std::string IncomeExpenseNoNameText(int row);
std::string IncomeExpenseNoAmountText(int row);

// The picker's tag: income categories ("6051") for a kind whose step-1 direction begins with "o",
// expense categories ("6402") otherwise.
std::string CategoryPickerTag(const DocumentTypeOptions& options);

// What the window hands to a save.
struct IncomeExpenseSaveInput : VoucherHeadInput {
  std::string settled;  // 本次结算编辑框 as typed
  std::string total;    // 应付金额编辑框 as shown
  std::vector<VoucherLine> lines;
  bool draft = false;
};

class IncomeExpenseVoucherController : public VoucherController {
 public:
  using VoucherController::VoucherController;

  // The category lines of a stored voucher (without its money and partner postings).
  RowSet LoadCategoryLines(std::string_view voucher_id, bool audited);

  // The checks of a save, in order, up to the number check (which needs the host); `total` receives the
  // recomputed total when the lines pass.
  static VoucherRefusal Check(const IncomeExpenseSaveInput& input, double& total);
  // The head fields a save writes.
  static void FillHead(const IncomeExpenseSaveInput& input, double total, Row& head);
  // One line Row per category row with an amount.
  static RowSet BuildLines(const IncomeExpenseSaveInput& input);
  // Checks, the number, then the one batch; "" on success (the head then holds its ID).
  VoucherRefusal Save(DataService& data, const IncomeExpenseSaveInput& input, Row& head, double& total);
};

}  // namespace vz
