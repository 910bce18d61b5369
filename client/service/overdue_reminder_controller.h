// What the overdue reminders window "超期提醒" does without its controls: its categories with their
// counts (orders too long in a status, completed orders whose visit is overdue, appointments not yet
// served, stock alarms, the operator's messages) and the select that lists each category.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

struct DateTime;

inline constexpr std::string_view kOperationFailedText = "操作失败！";
inline constexpr std::string_view kOpenOrderRight = "913102";
inline constexpr std::string_view kMessageEditItem = "消息编辑";
inline constexpr std::string_view kMessageIdParam = "g_messageIdParam";
inline constexpr std::string_view kCountFailedText = "统计失败：";
inline constexpr std::string_view kListFailedText = "查询失败：";

enum class ReminderKind { kStatus, kFollowUp, kAppointment, kStockAlarm, kMessages };

struct ReminderCategory {
  ReminderKind kind = ReminderKind::kStatus;
  std::string text;           // the menu item: the name, "_" and the count (the stock alarms: no count)
  long long value = 0;        // a status's ID, else 101, 201, 301, 401
  std::string status_name{};  // a status item's MC
};

struct ReminderCategories {
  std::vector<ReminderCategory> items;
  std::string error;  // the first failed count or status read; "" when all ran
};

// A menu item before its count: the item with its name only, and the count's statement (none for the
// stock alarms).
struct ReminderCount {
  ReminderCategory category;
  std::string count_sql;
};

// The categories of the statuses (ztk rows) and the fixed ones, each with the statement that counts it.
std::vector<ReminderCount> ReminderCounts(const RowSet& statuses, long long operator_id,
                                          std::string_view follow_up_days, const DateTime& now);
// The statuses with an overdue limit, each with its count, then the follow-up, appointment, stock
// and message items. `follow_up_days` is the company's follow-up limit (read as a number).
ReminderCategories LoadReminderCategories(long long operator_id, std::string_view follow_up_days,
                                          const DateTime& now);
// The select that lists the category's rows.
std::string ReminderListQuery(const ReminderCategory& category, long long operator_id,
                              std::string_view follow_up_days, const DateTime& now);

}  // namespace vz
