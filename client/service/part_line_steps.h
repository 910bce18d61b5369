// The steps of a work order's part line (apply, lend, return the new or the old part, write off,
// delete, note): the right each needs, the line update it writes and the stock side it runs through
// PartsStatus with the goods-process confirmation. The parts status window and the repair list's parts
// panel both run their menus' links through RunPartLineStep, so a step behaves the same in either.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/part_line_rule.h"

class QWidget;

namespace vz {

inline constexpr std::string_view kDeleteLineQuestion = "您确定要删除选择的信息吗？";
inline constexpr std::string_view kLineDeletedText = "删除成功！";
inline constexpr std::string_view kNoLineIdText = "没有获取到ID！";
// The answer of a step the operator declined; it is not shown.
inline constexpr std::string_view kPartStepDeclinedText = "取消";
inline constexpr std::string_view kAwaitingStockInText = "等待签收入库中";
inline constexpr std::string_view kPartLineMovedText = "此配件的状态已被更改，请重新搜索后再操作！";
// The line's work order was audited (or its audit taken back) after the step read it.
inline constexpr std::string_view kPartOrderMovedText = "此工单的审核状态已被更改，请重新搜索后再操作！";
// The order's totals, part state or note changed at another desk after the step read them.
inline constexpr std::string_view kPartOrderChangedText = "此工单已被他人更改，请重新搜索后再操作！";
inline constexpr std::string_view kAuditedLineDeleteText = "工单已审核，不能删除配件！";

// The caption of a line state is the part line's rule (PartLineStateName).
// The balloon menu of a line by its stored state: exists tells a saved line from the panel's entry row.
std::string PartLineMenu(bool exists, std::string_view state);
// The application note that goes into the order's KF: operator, month-day, part code, name, quantity
// and unit price.
std::string PartApplicationNote(std::string_view operator_name, std::string_view month_day,
                                std::string_view part_code, std::string_view part_name, double quantity,
                                std::string_view unit_price);

struct PartLineStepResult {
  // To show unless empty or "取消".
  std::string message;
  // The line was deleted (the messages of the deletion are shown already).
  bool deleted = false;
  // The remark confirmed through the 备注 step.
  std::optional<std::string> note;
};

// Runs the action word of a menu link ("入库", "出库", "退新", "退旧", "核销", "删除", "备注") on the line
// of the order; nothing for any other word. A refused right shows its message and answers no message.
// The line's state is read again first: a link the stored state no longer offers (a menu left open while
// another desk moved the line on) answers kPartLineMovedText and runs nothing. The step's batch holds
// the line as read (its state and every figure the step gives back or writes), the order's audit state
// and the order's columns it writes, so a second desk past the same read, or a change of the line or
// the order while the question or the confirmation was open, is refused (kPartLineMovedText,
// kPartOrderMovedText, kPartOrderChangedText) and writes nothing. A deleted line takes back the stock it
// moved and the quantity it took over from its source line, and its order's money is formed without it; a
// line of an audited order is not deleted.
std::optional<PartLineStepResult> RunPartLineStep(std::string_view action, long long order_id,
                                                  std::string_view line_id, QWidget* owner);

}  // namespace vz
