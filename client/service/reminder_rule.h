// The schedule text of a reminder row (tctx.TXSZ, and a contact card's khlx.TXSZ): how a contact card's
// reminder settings become a rule, and the first next time of a rule. "Now" is always an argument, so
// the answers do not depend on the clock. The host reads the same texts on its own to move due rows on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

struct DateTime;

inline constexpr std::string_view kNoReminderTime = "0000-00-00 00:00";
inline constexpr std::string_view kBadReminderTimeText =
    "对不起，你输入的时间不合法，正确的格式应该为｛时：分｝，例如：15:12";
// The field a yearly reminder's count that is no whole number is refused by.
inline constexpr std::string_view kReminderCountField = "循环次数";
// The kinds of the contact card's list, by position.
inline constexpr const char* kReminderKindItems[] = {"指定时刻", "每周提醒", "每月提醒", "每年提醒"};

// A contact card's reminder settings as the operator left them.
struct ReminderSettings {
  int kind = -1;                         // position in kReminderKindItems; -1: none chosen
  std::vector<std::string> ticked_days;  // captions of the ticked day boxes, in box order
  std::string date;                      // the date field, YYYY-MM-DD (指定时刻)
  std::string time;                      // the time field as typed
  std::string count;                     // the count field as typed (每年提醒)
};

struct BuiltReminderRule {
  std::string refusal;  // the message when the settings are refused; "" when built
  std::string rule;
  std::string kind_word;    // 指定, 按周, 按月, 按年 or ""
  std::string time_of_day;  // HH:MM
  std::string next_time;    // YYYY-MM-DD HH:MM or "0000-00-00 00:00"; "" without a kind
  std::string count;        // the count field's text after the rule was built ("1" for no count)
};

// The rule of the settings (call it only while the reminder switch is on).
BuiltReminderRule BuildReminderRule(const ReminderSettings& settings, const DateTime& now);
// The first time at or after now that the rule names, "0000-00-00 00:00" when it names none. A
// monthly day that the current month lacks (31 in a 30-day month) is looked for in the months after.
std::string ComputeNextReminderTime(std::string_view rule, const DateTime& now);
// The value of the rule's first item of the word ("时间" gives "08:30"); "" when the rule has none.
std::string ReminderItem(std::string_view rule, std::string_view word);

}  // namespace vz
