// The select behind the follow-up list "回访管理" without widgets: the work orders matching the typed
// texts, the custom column, the date range, the ticked visit results and the store. Every typed value
// is escaped where it is spliced; the custom column is used only when it is a plain identifier.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/shell/store_choice.h"

namespace vz {

inline constexpr std::string_view kNotVisitedText = "未回访";
// The visit results the status boxes stand for, in box order.
inline constexpr std::string_view kVisitStatusBoxes[] = {"非常满意", "满意", "不满意", "再回访", "未回访"};

// The store of an operator who may see only his own store and belongs to none: he sees no order.
inline constexpr long long kNoStore = -1;

struct FollowUpSearch {
  std::string customer;       // KHXM
  std::string phone;          // GDDH
  std::string mobile;         // YDDH
  std::string brand;          // DQPP
  std::string model;          // DQXH
  std::string number;         // BH
  std::string technician;     // WXYXM
  std::string warranty;       // BX
  std::string machine;        // JH1
  std::string category;       // DQLB
  std::string custom_column;  // LM of the chosen zdylm row; empty: none chosen
  std::string custom_value;
  bool date_range_on = false;
  std::string date_field = "WGRQ";  // WGRQ or FJRQ
  std::string start;                // YYYY-MM-DD
  std::string end;                  // YYYY-MM-DD
  long long store_id = 0;           // 0: every store; kNoStore: none
  bool newest_first = false;
  // Ticked visit results; "未回访" also takes an empty HFJG. None ticked: no restriction.
  std::vector<std::string> statuses;
};

// "select * from wxsj " + the conditions + the order.
std::string FollowUpListQuery(const FollowUpSearch& search);

// The 回访结果 column: the order's result, or "未回访" when none is recorded.
std::string VisitResultText(std::string_view result);

}  // namespace vz
