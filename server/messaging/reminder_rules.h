// When a pushed reminder is due next: its schedule rule (`TXSZ` of `tctx`: elements such as
// "时间{09:00}", "按小时{2}", "按周{星期一}", "按月{15}", "按年{2024-05-06 09:00}" with "次数{n}", or a
// fixed time) read against its current time (`TXRQ`) and the clock.
#pragma once

#include <string>
#include <string_view>

#include "server/messaging/local_date_time.h"

namespace vz {

// The text a rule gives when it has no next time; the cycle then deletes the reminder.
inline constexpr std::string_view kNoReminderTime = "0000-00-00 00:00";

// The next reminder time as "YYYY-MM-DD HH:MM", or kNoReminderTime, for a reminder due at `current`
// and pushed at `now` (which may be late). The first kind whose marker the rule holds decides, in the
// order hourly, weekly, monthly, yearly:
// - hourly: whole hours on from `current` to the first time after `now` (from `now` without one);
// - weekly and monthly: the first listed weekday or day of the month from today (from tomorrow once
//   the rule's time of day has come), at the rule's "时间{}" whatever the clock of the push; a day a
//   month lacks (31 in April) is found in the next month that has it;
// - yearly: the earliest listed "按年{}" time after `now`;
// - none of them: a fixed time, which is `current` while that lies ahead of `now`.
std::string NextReminderTime(std::string_view rule, std::string_view current, const LocalDateTime& now);

}  // namespace vz
