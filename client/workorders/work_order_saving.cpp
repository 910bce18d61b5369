/*
 * Builds the texts, query conditions and decisions used when an order is saved, audited or locked,
 * working from values passed in and touching neither a window nor the database. An empty text or a
 * default result means there is nothing to report, so callers test the result before using it.
 * Grid contents arrive as rows of texts whose row 0 is passed over. The two list refreshers are
 * the only state kept between calls, and one must be set before a refresh has any effect.
 */
#include "client/workorders/work_order_saving.h"

#include <cmath>
#include <utility>

#include "client/documents/typed_numbers.h"
#include "client/workorders/work_order_status.h"
#include "common/json_object.h"
#include "common/settlement_rule.h"
#include "common/text.h"

namespace vz {

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// A row or column outside the grid reads as empty text, so short rows need no check by the
// callers.
std::string Cell(const GridTexts& rows, std::size_t row, std::size_t column) {
  return row < rows.size() && column < rows[row].size() ? rows[row][column] : std::string();
}

}  // namespace

// Equal texts give an empty result. A caption "Qty" going from 2 to 3 gives "Qty:{2>>3}".
std::string FormatFieldChange(std::string_view caption, std::string_view old_text,
                              std::string_view new_text) {
  if (old_text == new_text) return {};
  return std::string(caption) + ":{" + std::string(old_text) + ">>" + std::string(new_text) + "}";
}

// Rule 1 compares JH1, XXLY and DJLX; any other rule compares JH1 and CPBH. One empty field among
// those compared gives an empty condition, which must be taken as "no check": a query run without
// its where clause would match every order.
std::string DuplicateOrderCondition(int rule, const Row& head) {
  const std::string serial = head.Get("JH1");
  if (rule == 1) {
    const std::string source = head.Get("XXLY");
    const std::string kind = head.Get("DJLX");
    if (serial.empty() || source.empty() || kind.empty()) return {};
    return " where JH1 = '" + EscapeSqlText(serial) + "' AND XXLY = '" + EscapeSqlText(source) +
           "'  AND DJLX = '" + EscapeSqlText(kind) + "'";
  }
  const std::string product = head.Get("CPBH");
  if (serial.empty() || product.empty()) return {};
  return " where JH1 = '" + EscapeSqlText(serial) + "' AND CPBH = '" + EscapeSqlText(product) + "'";
}

std::string DuplicateRefusalText(std::string_view number) {
  return "重复单据智能判断：\r\n\r\n您保存的数据和 [" + std::string(number) + "] 重复，请修改！";
}

std::string DuplicateQuestionText(std::string_view number) {
  return "重复单据智能判断：\r\n\r\n您保存的工单和 [" + std::string(number) + "] 重复，你是否继续保存？";
}

bool IsPositiveText(std::string_view text) {
  return LeadingNumber(text) > kNumberTolerance;
}

bool IsZeroText(std::string_view text) {
  return IsZeroNumber(LeadingNumber(text));
}

// The stored quantity counts as available on top of the stock. With stock 2 and stored 3, a
// quantity of 5 leaves 0 and passes, while 6 leaves -1 and is refused.
std::string StockShortText(int grid_row, double stock, double stored, double quantity) {
  if (stock + stored - quantity < -kNumberTolerance)
    return "第 " + std::to_string(grid_row) + " 行，库存不足！";
  return {};
}

std::string StepLineChangedText(int grid_row, std::string_view state_name) {
  return "第 " + std::to_string(grid_row) + " 行的配件已" + std::string(state_name) +
         "，其配件和数量只能由配件流程更改，不能在此修改！";
}

std::string WaitingLineChangedText(int grid_row) {
  return "第 " + std::to_string(grid_row) +
         " 行的配件正在配件面板中等待配件，其配件和数量只能由配件流程更改，不能在此修改！";
}

// Blanks are stripped from the three parts because a blank ends each entry in the text.
FeeSummary SummariseFees(const GridTexts& fees) {
  FeeSummary summary;
  double total = 0;
  for (std::size_t row = 1; row < fees.size(); ++row) {
    const std::string amount = TypedMoneyAsSent(Cell(fees, row, 2));
    // A zero amount drops the row from the text as well as the total: 20, 0 and 5.5 give two
    // entries and a total of 25.50.
    if (IsZeroNumber(TypedAmountValue(amount))) continue;
    summary.text += WithoutBlanks(Cell(fees, row, 1)) + "-" + WithoutBlanks(amount) + "-" +
                    WithoutBlanks(Cell(fees, row, 3)) + " ";
    total += TypedAmountValue(amount);
  }
  summary.total = FormatFixed(total, 2);
  return summary;
}

// Names and values alternate in one flat list, so rows A, 1 and B, 2 give "A|1|B|2". A blank row
// still keeps its place.
std::string ParameterText(const GridTexts& parameters) {
  std::string text;
  for (std::size_t row = 1; row < parameters.size(); ++row) {
    if (row > 1) text += "|";
    text += Cell(parameters, row, 0) + "|" + Cell(parameters, row, 1);
  }
  return text;
}

bool IsNewTechnicianToNotify(std::string_view old_ids, std::string_view id, std::string_view status) {
  if (status != "在修") return false;
  // Both sides are padded with blanks so that only a whole ID matches: 12 is not found in "112
  // 30". The old IDs must therefore be separated by blanks.
  return (" " + std::string(old_ids) + " ").find(" " + std::string(id) + " ") == std::string::npos;
}

std::string NoticeFields(std::string_view notify_list, std::string_view order_id, std::string_view customer,
                         std::string_view address) {
  JsonObject content;
  content.SetJson("DJID", JsonQuote(order_id));
  content.SetJson("NR", JsonQuote("【" + std::string(customer) + "】" + std::string(address)));
  const std::string json = AsRequestFieldValue(content.ToJson());
  return "dep=" + std::string(notify_list) + "&type=app&content=" + json;
}

namespace {

// Returned by reference so that the setter can replace the stored function; a local static exists
// from its first use, whatever the start-up order.
OrderListRefresher& ListRefresher(bool installation) {
  static OrderListRefresher install_list;
  static OrderListRefresher repair_list;
  return installation ? install_list : repair_list;
}

}  // namespace

void SetOrderListRefresher(bool installation, OrderListRefresher refresher) {
  ListRefresher(installation) = std::move(refresher);
}

void RefreshOrderListRow(bool installation, std::string_view order_id) {
  if (const OrderListRefresher& refresh = ListRefresher(installation)) refresh(order_id);
}

// The checks run in order and the first failure is returned. The discount counts towards the
// limit: with a total of 100, paying 80 passes alone but is refused with a discount of 30.
AuditRefusal CheckAuditValues(const AuditValues& v) {
  // The amounts are the ones the save stored, read as whole numbers.
  const bool customer_pays = !IsZeroNumber(TypedAmountValue(v.customer_pays));
  // Tested against zero rather than for being positive, so a negative amount needs an account too.
  const bool manufacturer_pays = !IsZeroNumber(TypedAmountValue(v.manufacturer_pays));
  if (!IsPositiveText(v.account) && (customer_pays || manufacturer_pays)) return {"请选择帐户"};
  if (!IsPositiveText(v.customer) && (customer_pays || !IsZeroNumber(TypedAmountValue(v.customer_total))))
    return {"客户名称没有选择进往来单位，所以不能用户结算！"};
  if (!IsPositiveText(v.settling_unit) &&
      (manufacturer_pays || !IsZeroNumber(TypedAmountValue(v.manufacturer_total))))
    return {"厂结算单位没有选择，所以不能厂家结算！\r\n\r\n  你可以取消厂家结算类型和厂家的本次结算。"};
  if (TypedAmountValue(v.customer_pays) - TypedAmountValue(v.customer_total) > kNumberTolerance ||
      TypedAmountValue(v.manufacturer_pays) - TypedAmountValue(v.manufacturer_total) > kNumberTolerance)
    return {"本次结算金额不能 大于 合计费用，审核检测未通过！"};
  // Beyond the total the customer's remainder turns negative: refused as the batch audit refuses it.
  if (TypedAmountValue(v.customer_pays) + TypedAmountValue(v.customer_discount) -
          TypedAmountValue(v.customer_total) >
      kNumberTolerance)
    return {std::string(kCustomerSettledAboveTotalText)};
  if (!IsRealDateText(v.completion_date)) return {"完工日期输入有误！", 0};
  if (v.send_date_needed && !IsRealDateText(v.send_date)) return {"发件日期输入有误！", 5};
  return {};
}

// Tabs 4 and 7 give the same empty text as an index out of range.
std::string_view FeedbackTabRight(int tab) {
  static constexpr std::string_view kRights[] = {"21011", "21025", "21012", "21013",
                                                 "",      "21014", "21019", ""};
  return tab >= 0 && tab < 8 ? kRights[tab] : std::string_view();
}

bool IsSideButtonKeptOnAuditedOrder(std::string_view key) {
  return key == "djrz" || key == "fsdx" || key == "wxzl";
}

LockPlan PlanRightsAndLock(const LockInput& input) {
  LockPlan plan;
  // Without a lookup function every right counts as not granted.
  const auto granted = [&](std::string_view code) { return input.granted && input.granted(code); };
  plan.audited = input.audit_state == "3";
  // Holding 21017 restricts instead of permitting: it locks an order once its completion date is
  // real, even before the audit.
  plan.locked = plan.audited || (granted("21017") && IsRealDateText(input.completion_date));
  plan.audit_allowed = !plan.audited && granted("913104");
  plan.head_read_only = plan.locked || !granted("2109");
  // Tests the audit and not the lock, so a completion date alone leaves the technicians editable.
  plan.technicians_enabled = granted("21010") && !plan.audited;
  plan.auto_commission_enabled = !plan.locked && granted("21021");
  plan.completion_date_read_only = plan.locked || !granted("21023");
  plan.commission_columns_hidden = granted("21024");
  return plan;
}

}  // namespace vz
