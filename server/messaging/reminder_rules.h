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

// The next reminder time as "YYYY-MM-DD HH:MM", or kNoReminderTime. The first kind whose marker the
// rule holds decides, in the order hourly, weekly, monthly, yearly; a rule with none of them is a
// fixed time, which is `current` while that lies ahead of `now`.
std::string NextReminderTime(std::string_view rule, std::string_view current, const LocalDateTime& now);

}  // namespace vz
