// The wage query without widgets: the month key of the year and month boxes, the selects of a month's
// wage sheet and wage lines, a line's date field (one of the four date columns only, else the
// period's own), the commission orders and the reward and penalty entries of a staff member in the
// period, the repair time of an order and the running totals of the pages shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

struct WagePeriod;

inline constexpr std::string_view kWageQueryCaption = "员工工资查询";
inline constexpr std::string_view kChooseStaffText = "请选择员工！";

// year as typed (escaped) + the month's last two digits ("00" + month).
std::string WageMonthKey(std::string_view year, std::string_view month);
std::string WageSheetsCondition(std::string_view month_key);
std::string WageLinesSql(std::string_view month_key, std::optional<long long> staff_id);

// The wage line's JSLX when it names a work-order date column; nothing for any other text.
std::optional<std::string> WageLineDateField(std::string_view jslx);
// The balloon for a line without a usable date field.
std::string FallbackDateFieldText(std::string_view field);

// The staff member's orders of the period that the month's wage counts: an order another month's wage
// sheet settled is that month's, as the wage calculation leaves it out.
std::string CommissionOrdersSql(std::string_view date_field, const WagePeriod& period, long long staff_id,
                                int year, int month);
std::string StaffEntriesSql(const WagePeriod& period, long long staff_id);

// The hours from dispatch to completion followed by " 小时"; "" unless both are dates.
std::string RepairHoursText(std::string_view dispatched, std::string_view completed);

// The four running totals of the detail lists, as number texts; empty until something is added.
struct WageQueryTotals {
  std::string commission;
  std::string other_commission;
  std::string rewards;
  std::string penalties;
  void Clear() { *this = WageQueryTotals(); }
  // Adds a commission order's tc and qttc.
  void AddOrder(const Row& order);
  // Adds an entry's JE to the rewards (above 0) or the penalties.
  void AddEntry(const Row& entry);
};

}  // namespace vz
