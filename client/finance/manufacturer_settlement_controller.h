// The manufacturer settlement's rules without widgets: which of its four fees count (three of them
// stored as sysinfo options), the work orders a condition lists with their fees, the amount and the
// order count, the checks of a save in their order, the head a save writes, the money line of each
// order that the audit posts, and the picker's answer turned into the orders still to add.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/settlement_save.h"
#include "client/finance/voucher_controller.h"

namespace vz {

inline constexpr std::string_view kSettlementIdParam = "g_settlementIdParam";
inline constexpr std::string_view kSettlementKindParam = "g_settlementKindParam";

inline constexpr std::string_view kSettlementNoEditRightText = kVoucherNoEditRightText;
inline constexpr std::string_view kSettlementAuditedSaveQuestion = "此单已审核，只能修改[备注]栏，是否继续保存？";
inline constexpr std::string_view kSettlementRequiredText = "此信息不能为空,请输入！";
inline constexpr std::string_view kSettlementNoLinesText = "无保存明细！";
inline constexpr std::string_view kSettlementNoTotalQuestion = "无合计金额，是否继续保存？";
inline constexpr std::string_view kSettlementNumberTakenText = "单据重复";
inline constexpr std::string_view kSettlementSavedText = "  数据保存成功！  ";
inline constexpr std::string_view kSettlementAuditDoneText = "数据审核成功！";
inline constexpr std::string_view kSettlementUnauditDoneText = "数据取消审核成功！";
// The orders the picker offers a settlement: not audited and not held by another settlement.
inline constexpr std::string_view kSettlementPickCondition = " and SH<> '3' and JSBH= ''";

// The grid's columns; kOrderId is hidden and holds the work order's ID.
enum SettlementColumn {
  kSettlementNo,
  kSettlementNumber,
  kSettlementFactoryNumber,
  kSettlementOrderKind,
  kSettlementCard,
  kSettlementModel,
  kSettlementSerial1,
  kSettlementSerial2,
  kSettlementCheckFee,
  kSettlementOtherFee,
  kSettlementMaterialFee,
  kSettlementServiceFee,
  kSettlementCustomer,
  kSettlementPhone,
  kSettlementAddress,
  kSettlementFinished,
  kSettlementOrderId,
  kSettlementColumnCount
};

// One fee of the settings menu: its caption, its column and its sysinfo key ("" for the service fee,
// which is not stored and always counts).
struct SettlementFee {
  std::string_view caption;
  SettlementColumn column;
  std::string_view key;
};
// In the order the amount adds them: 检查费, 其它费, 材料费, 服务费.
inline constexpr std::array<SettlementFee, 4> kSettlementFees = {{
    {"计算<检查费>", kSettlementCheckFee, "9995_01"},
    {"计算<其它费>", kSettlementOtherFee, "9995_03"},
    {"计算<材料费>", kSettlementMaterialFee, "9995_02"},
    {"计算<服务费>", kSettlementServiceFee, ""},
}};
// Whether each fee of kSettlementFees counts, in the same order.
using SettlementFeeTicks = std::array<bool, kSettlementFees.size()>;

// One grid row: the cells of every column (column 0 empty).
using SettlementRow = std::array<std::string, kSettlementColumnCount>;

// The select of the work orders of a condition with their fees; each fee summed over its own lines.
std::string SettlementOrdersQuery(std::string_view condition);
// The start of the refusal of a save whose orders' fees another desk changed after the grid showed
// them; the order's number follows.
inline constexpr std::string_view kSettlementFeesMovedText = "以下工单的费用已被他人更改，请核对后再保存：";
// What a save holds of the orders' fees as the grid shows them: for each listed order, that every
// ticked fee still comes to the shown amount (kSettlementFeesMovedText and the order's number otherwise).
std::vector<std::string> SettlementFeeHolds(const std::vector<SettlementRow>& rows,
                                            const SettlementFeeTicks& ticks);
// An answer row of SettlementOrdersQuery as a grid row.
SettlementRow SettlementOrderRow(const Row& order);
// The ticked fees of one row, as the amount counts them (an empty cell counts 0).
double SettlementRowFees(const SettlementRow& row, const SettlementFeeTicks& ticks);

struct SettlementAmount {
  double total = 0;
  int orders = 0;  // the rows that hold a work order
};
SettlementAmount ComputeSettlementAmount(const std::vector<SettlementRow>& rows, const SettlementFeeTicks& ticks);

// The condition of the picked orders ("#"-joined IDs) that the grid does not list yet; "" for none.
std::string PickedOrdersCondition(std::string_view picked, const std::vector<std::string>& listed_ids);

// What a refused save points at: the balloon of a head control, or a message ("取消": nothing to show).
enum class SettlementField { kNone, kPartner, kStaff, kAccount };
struct SettlementRefusal {
  std::string message;
  SettlementField field = SettlementField::kNone;
  bool Refused() const { return !message.empty(); }
};

// What the window hands to a save and an audit.
struct SettlementInput : VoucherHeadInput {
  std::string total;     // 应付金额编辑框
  std::string settled;   // 本次结算编辑框 as typed
  std::string discount;  // 优惠编辑框 as typed
  std::string order_state;
  // The orders a stored settlement held as the window loaded or last saved it.
  const std::vector<std::string>* shown_orders = nullptr;
  // The orders as the window listed them (LoadOrders), brought up to date by a save that goes through.
  ShownOrderClaims* shown_claims = nullptr;
  std::vector<SettlementRow> rows;
  SettlementFeeTicks ticks{true, true, true, true};
};

class ManufacturerSettlementController : public VoucherController {
 public:
  using VoucherController::VoucherController;

  // The stored fee options; an option without a row counts.
  SettlementFeeTicks LoadFeeTicks();
  // Stores one fee's tick (nothing for the service fee); "" or the error text. `fee` is an entry of
  // kSettlementFees; the option is held as LoadFeeTicks read it (or this window last stored it), so one
  // another desk changed or deleted meanwhile is refused naming it, and nothing is stored.
  std::string StoreFeeTick(const SettlementFee& fee, bool ticked);
  // The grid rows of the orders; `claims` (when given) takes what the save holds of each as listed.
  std::vector<SettlementRow> LoadOrders(std::string_view condition, ShownOrderClaims* claims = nullptr);

  // The checks before the question and the number, in order.
  static SettlementRefusal Check(const SettlementInput& input);
  // The head fields a save writes.
  static void FillHead(const SettlementInput& input, Row& head);
  // The money line of each listed order, in grid order, for the saved settlement.
  static RowSet BuildMoneyLines(const SettlementInput& input, std::string_view settlement_id);

  // Checks, the question on a zero amount, the number, then the save; no refusal on success (the head
  // then holds its ID). A declined question answers "取消".
  SettlementRefusal Save(DataService& data, const SettlementInput& input, Row& head, const Confirmation& ask);
  // Posts the saved settlement; "" or the refusal or error text.
  std::string Audit(const SettlementInput& input, const Row& head);

 private:
  // Each fee's option row as the window showed it (ID 0: none stored), by its place in kSettlementFees.
  std::array<Row, kSettlementFees.size()> shown_fee_rows_;
};

}  // namespace vz
