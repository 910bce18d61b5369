// The work order's save, audit and lock rules without widgets: the change log entries, the duplicate
// check, the summaries the head keeps of its lines, the technicians to be told of the order, the
// audit's checks and what the editor locks for an operator's rights and the order's audit state.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/workorders/work_order_controller.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kSaveCancelledText = "取消";
// The order was shipped at another desk after the editor loaded it, while the save makes a line wait.
inline constexpr std::string_view kOrderShippedMeanwhileText = "此单已被他人发货，请重新打开后再保存！";
// Asked after a save refused because another desk changed the order's technicians, service items or
// part lines meanwhile.
inline constexpr std::string_view kLoadStoredOrderQuestion =
    "是否载入他人保存后的工单？（本窗口未保存的修改将丢失）";
inline constexpr std::string_view kSavedBalloonText = "  数据保存成功！      ";
inline constexpr std::string_view kSavedAndCopiedBalloonText = "  数据保存成功，并且新工单已升成！      ";
inline constexpr std::string_view kAuditedRemarkSavedText = "数据保存成功！ 已审核单据只能保存[备注] 栏。";
inline constexpr std::string_view kAutoNumberOnEditText = "修改单据时，维修单号不能为 [自动] ！";
inline constexpr std::string_view kZeroNumberOnEditText = "修改单据时，检测到错误数据，NO不能为零 ！";
inline constexpr std::string_view kNoOldPartsWarehouseText = "【旧件仓库】还没有选择！";
inline constexpr std::string_view kNegativeCommissionText = "提成金额不能小于零，请修改！";
inline constexpr std::string_view kCloseWithChangesText = "信息已改变，是否继续退出？";
inline constexpr std::string_view kAuditedBalloonText = "  数据审核完成！      ";
inline constexpr std::string_view kNoUnauditRightText = "对不起，你无权审核/取消单据！";
inline constexpr std::string_view kCloseAfterSaveHabit = "习惯:保存后关闭";
inline constexpr std::string_view kNewAfterSaveHabit = "习惯:保存后新增";

// caption + ":{" + old + ">>" + new + "}" when the texts differ, else "".
std::string FormatFieldChange(std::string_view caption, std::string_view old_text, std::string_view new_text);

// The condition of the duplicate check for a new order ("" when the rule's fields are not all
// filled): rule 1 on JH1, XXLY and DJLX, any other rule on JH1 and CPBH. The values are escaped.
std::string DuplicateOrderCondition(int rule, const Row& head);
std::string DuplicateRefusalText(std::string_view number);
std::string DuplicateQuestionText(std::string_view number);

// A number text read the usual way (its leading number, else 0), against the tolerance 1e-7.
bool IsPositiveText(std::string_view text);
bool IsZeroText(std::string_view text);

// "第 n 行，库存不足！" when taking `quantity` out would leave the warehouse below zero, counting
// what the order took out already (stored) as available again; "" otherwise.
std::string StockShortText(int grid_row, double stock, double stored, double quantity);

// "第 n 行的配件已员工借出，……" for a line whose part or quantity the operator changed after the parts
// steps moved its stock (`state_name` names the line's state): the steps keep those.
std::string StepLineChangedText(int grid_row, std::string_view state_name);
// The refusal of a save that changes the part or quantity of a request still waiting for its part: the
// parts panel owns the request until a step gives it its part.
std::string WaitingLineChangedText(int grid_row);

// HJFXX and QTF: name-amount-settlement (blanks removed from each) per fee whose amount is not zero;
// the sum of those amounts with two decimals. rows[0] is the title row.
struct FeeSummary {
  std::string text;
  std::string total;
};
FeeSummary SummariseFees(const GridTexts& fees);

// DQCS: name|value per parameter row, joined by "|". rows[0] is the title row.
std::string ParameterText(const GridTexts& parameters);

// Whether a technician is to be told of the order: only while it is 在修 and only when he was not on
// it when it was loaded or last saved (`old_ids`: the IDs each followed by a blank).
bool IsNewTechnicianToNotify(std::string_view old_ids, std::string_view id, std::string_view status);

// The fields of the push request that tells the listed technicians (",id,id") of an order. The
// content is a JSON object; "&" and "=" become their full-width forms because the request's fields
// are split at them.
std::string NoticeFields(std::string_view notify_list, std::string_view order_id, std::string_view customer,
                         std::string_view address);

// After a save the order's row in an open service-order list is refreshed: the list windows
// ("安装管理" for installation orders, "维修检测" for repair orders) set the refresher while they are
// open and clear it (an empty function) when they close.
using OrderListRefresher = std::function<void(std::string_view order_id)>;
void SetOrderListRefresher(bool installation, OrderListRefresher refresher);
// Calls the refresher of the list that shows orders of this kind, when that list is open.
void RefreshOrderListRow(bool installation, std::string_view order_id);

// ---- audit

struct AuditValues {
  std::string account;             // ZHID data
  std::string customer;            // head DWID
  std::string customer_total;      // YHHJ
  std::string customer_pays;       // YHJS
  std::string customer_discount;   // YHJE
  std::string settling_unit;       // JSDWID data
  std::string manufacturer_total;  // CJHJ
  std::string manufacturer_pays;   // BCJS
  std::string completion_date;     // WGRQ of the feedback panel
  std::string send_date;           // 发件时间编辑框
  bool send_date_needed = false;   // setting 9997_07 "真"
};
struct AuditRefusal {
  std::string message;  // "" when the order may be audited
  int tab = -1;         // the feedback tab to show with the message
};
AuditRefusal CheckAuditValues(const AuditValues& values);

// ---- rights and lock

// The right that enables each of the eight feedback tabs ("" for the tabs that need none).
std::string_view FeedbackTabRight(int tab);

// The side buttons that stay usable on an audited order.
bool IsSideButtonKeptOnAuditedOrder(std::string_view key);

struct LockInput {
  std::function<bool(std::string_view code)> granted;
  std::string audit_state;      // head SH
  std::string completion_date;  // head WGRQ
};
struct LockPlan {
  bool audited = false;        // stamp shown, finance read-only, side buttons but three, technicians off
  bool locked = false;         // feedback, grid rows and lock list locked
  bool audit_allowed = false;  // 审核单据 and the sh button
  bool head_read_only = false;
  bool technicians_enabled = false;
  bool auto_commission_enabled = false;
  bool completion_date_read_only = false;
  bool commission_columns_hidden = false;
};
LockPlan PlanRightsAndLock(const LockInput& input);

}  // namespace vz
