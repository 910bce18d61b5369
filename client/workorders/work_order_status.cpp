/*
 * Leads from a head date to the order status it triggers: the date's key gives a trigger name, and
 * that name is looked up in the status table.
 */
#include "client/workorders/work_order_status.h"

#include <optional>
#include <utility>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/date_texts.h"
#include "common/text.h"

namespace vz {

std::string_view StatusTriggerName(std::string_view key) {
  static constexpr std::pair<std::string_view, std::string_view> kTriggers[] = {
      {"PGRQ", "派工日期"}, {"WGRQ", "完工日期"}, {"FJRQ", "发件日期"},
      {"YYRQ", "预约日期"}, {"SHRQ", "审核日期"},
  };
  for (const auto& [date_key, trigger] : kTriggers) {
    if (date_key == key) return trigger;
  }
  return {};
}

// A text can parse and still give an empty date, so both checks are needed.
bool IsRealDateText(std::string_view text) {
  const std::optional<DateTime> value = ParseDateTime(text);
  return value && !value->IsEmpty();
}

// The error is read straight after the query, before another call could replace it. Callers should
// check it first, since the status is empty both on failure and when no row matches.
StatusLookup FindStatusForTrigger(TableGateway& gateway, const DataService& data, std::string_view trigger) {
  const Row row = gateway.FindOrderStatus(" where ZHSJ='" + EscapeSqlText(trigger) + "'");
  StatusLookup found;
  found.error = data.GetLastError();
  if (found.error.empty()) found.status = row.Get("MC");
  return found;
}

}  // namespace vz
