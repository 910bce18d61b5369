// Which status an order moves to when one of its dates is entered: the status table ztk names, per
// row, the date that triggers it (ZHSJ, the date's Chinese name) and the status (MC).
#pragma once

#include <string>
#include <string_view>

namespace vz {

class DataService;
class TableGateway;

// The ZHSJ trigger name of a date key (PGRQ, WGRQ, FJRQ, YYRQ, SHRQ); empty for any other key.
std::string_view StatusTriggerName(std::string_view key);

// True when the date text reads as a real date (a date alone or a date with its time).
bool IsRealDateText(std::string_view text);

struct StatusLookup {
  std::string status;  // MC of the first row of the trigger; empty when there is none
  std::string error;   // the data service's error when the query failed
};
StatusLookup FindStatusForTrigger(TableGateway& gateway, const DataService& data, std::string_view trigger);

}  // namespace vz
