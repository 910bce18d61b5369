// What the follow-up visit window "信息回访" does without its controls: the order's answered points, the
// checks of a visit, its save (the order's visit fields, one answer row per ticked point and, when
// their amounts do not cancel out, a reward or penalty for each of the order's technicians) and the
// deletion of a recorded visit.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/aftersales_saves.h"
#include "common/row.h"

namespace vz {

// The menu-only entry of the visit window and the parameter that carries the order's ID to it.
inline constexpr std::string_view kFollowUpItem = "信息回访";
inline constexpr std::string_view kFollowUpOrderParam = "g_followUpOrderParam";

inline constexpr std::string_view kVisitOrderIdWrongText = "传递ID错误";
inline constexpr std::string_view kChooseVisitResultText = "请选择回访结果！";
inline constexpr std::string_view kVisitDateWrongText = "回访日期不正确，请修改！";
inline constexpr std::string_view kVisitSavedText = "数据已保存";
inline constexpr std::string_view kConfirmVisitDeleteText = "确认要删除回访信息吗？";
inline constexpr std::string_view kNoVisitTimeText = "0000-00-00 00:00";
inline constexpr std::string_view kSmsVisitForm = "短信回访";
inline constexpr std::string_view kVisitForms[] = {"电话回访", "上门回访", "邮件回访", "传真回访",
                                                   "短信回访"};
inline constexpr std::string_view kVisitResults[] = {"非常满意", "满意", "不满意", "再回访", "未回访"};

// What the operator entered for the visit.
struct VisitInput {
  std::string time;     // HFSJ
  std::string visitor;  // HFRY
  std::string form;     // HFXS
  std::string notes;    // HFSM
  std::string reached;  // BFHR
  std::string result;   // HFJG
};

// The order's answered points (HFID of its hfmx rows); `error` gets a failed read's text.
std::set<long long> LoadVisitAnswers(long long order_id, std::string& error);
// Why the visit cannot be saved as entered, or "".
std::string CheckVisit(const VisitInput& input);
// The assignments to the order's visit fields and the where clause, every value escaped.
std::string VisitAssignments(const VisitInput& input, long long order_id);
// The checks, then the visit saved in one batch with the ticked points (in list order). "" when saved,
// else the message for the operator.
std::string SaveVisit(long long order_id, const VisitInput& input, const std::vector<long long>& ticked,
                      std::string_view today, const ShownVisit& shown);
// Removes the order's answers and its follow-up rewards and clears its result; the other visit fields
// stay. "" or the error text.
// `shown` is the visit as the window showed it: another desk's change of it since refuses the removal.
std::string DeleteVisit(long long order_id, const ShownVisit& shown);

}  // namespace vz
