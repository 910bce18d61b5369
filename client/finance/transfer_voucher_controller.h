// The account transfer's rules without widgets: a new transfer's head, the checks of a save in their
// order, the head and receiving lines a save writes, and the save, which always posts: a money line
// for every receiving account and one for the paying account with the total.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/finance/voucher_controller.h"

namespace vz {

inline constexpr std::string_view kTransferNoLinesText = "没有找到单据明细数据！";
inline constexpr std::string_view kTransferAmountsDifferText = "收付款金额要相同！";
inline constexpr std::string_view kTransferAuditedSaveQuestion =
    "此单已审核，只能修改[摘要]栏，是否继续保存？";
inline constexpr std::string_view kTransferHabitKey = "转账新增";
// The window parameters of the document router.
inline constexpr std::string_view kTransferIdParam = "g_transferIdParam";
inline constexpr std::string_view kTransferKindParam = "g_transferKindParam";

// "第N行：帐户编号不能为空！", "第N行：金额不能为空！", "第N行：帐户名称和付款帐户名称不能相同！".
std::string TransferNoCodeText(int row);
std::string TransferNoAmountText(int row);
std::string TransferSameAccountText(int row);

struct TransferSaveInput {
  std::string transfer_id;
  std::string shown_state;  // the audit state SH the window showed of a stored transfer (held by the save)
  // The head and the rows its save replaces as the window loaded them (held by the save).
  const Row* shown_head = nullptr;
  const std::map<std::string, RowSet>* shown_rows = nullptr;
  std::string kind_id;
  std::string number;
  std::string date;  // "YYYY-MM-DD"
  std::string staff_id;
  std::string account_id;  // the paying account
  std::string account_name;  // as shown, for the refusal when it is gone
  std::string settlement_mode;
  std::string paid;  // 本次结算编辑框 as shown
  std::string remark;
  std::vector<VoucherLine> lines;
  DocumentTypeOptions options;
  std::string operator_name;
  std::string store_id;
  std::string now;  // "YYYY-MM-DD HH:MM"
};

class TransferVoucherController : public VoucherController {
 public:
  using VoucherController::VoucherController;

  // The receiving lines of a stored transfer (the paying account's line, which is negative, left out).
  RowSet LoadReceivingLines(std::string_view transfer_id, bool audited);

  static VoucherRefusal Check(const TransferSaveInput& input, double& total);
  static void FillHead(const TransferSaveInput& input, double total, Row& head);
  static RowSet BuildLines(const TransferSaveInput& input);
  VoucherRefusal Save(DataService& data, const TransferSaveInput& input, Row& head, double& total);
};

}  // namespace vz
