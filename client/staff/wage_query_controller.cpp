/*
 * Builds the SQL that reads wage sheets, their lines and the orders and entries behind a staff
 * member's wage, and adds the rows up. The month key made here selects sheets and lines, while a
 * period and a date column select orders. The totals are kept as number texts and grow row by row.
 */
#include "client/staff/wage_query_controller.h"

#include <chrono>
#include <cmath>

#include "client/shell/date_texts.h"
#include "client/staff/commission_formula.h"
#include "client/staff/wage_calculation_controller.h"
#include "common/text.h"

namespace vz {

namespace {

void AddTo(std::string& total, std::string_view value) {
  total = FormatNumber(LeadingNumber(total) + LeadingNumber(value));
}

// Counts calendar time without a time zone, so differences across months and leap days come out
// right.
std::chrono::sys_seconds Seconds(const DateTime& value) {
  const std::chrono::sys_days day = std::chrono::year_month_day(
      std::chrono::year(value.year), std::chrono::month(unsigned(value.month)), std::chrono::day(unsigned(value.day)));
  return day + std::chrono::hours(value.hour) + std::chrono::minutes(value.minute) +
         std::chrono::seconds(value.second);
}

}  // namespace

std::string WageMonthKey(std::string_view year, std::string_view month) {
  // Keeps the last two characters: "3" becomes "003" and then "03", "12" stays "12". Escaping
  // follows the cut so that it cannot split an escape. The queries below insert the key as it is,
  // so it must come from here.
  const std::string padded = "00" + std::string(month);
  return EscapeSqlText(year) + EscapeSqlText(padded.substr(padded.size() - 2));
}

std::string WageSheetsCondition(std::string_view month_key) {
  return " where BH='" + std::string(month_key) + "' and KID='39'";
}

std::string WageLinesSql(std::string_view month_key, std::optional<long long> staff_id) {
  std::string condition = "YF='" + std::string(month_key) + "'";
  if (staff_id) condition += "and YGID='" + std::to_string(*staff_id) + "'";
  return " select * from gzmx join ygsj on gzmx.ygid=ygsj.ID where " + condition;
}

std::optional<std::string> WageLineDateField(std::string_view jslx) {
  // Only these four exact names pass, which matters because CommissionOrdersSql inserts the column
  // name unescaped.
  for (std::string_view field : {"RQ", "FJRQ", "SHRQ", "WGRQ"})
    if (jslx == field) return std::string(field);
  return std::nullopt;
}

std::string FallbackDateFieldText(std::string_view field) {
  return "结算日期类型没有查找到，系统默认已 " + std::string(field) + " 统计";
}

std::string CommissionOrdersSql(std::string_view date_field, const WagePeriod& period, long long staff_id,
                                int year, int month) {
  // Qualified: the staff rows carry an RQ of their own.
  const std::string f = "wxsj." + std::string(date_field);
  // An order appears once per matching wxyg row. The aliases are what AddOrder reads, and they
  // keep wxyg.WXYTC apart from the column of that name in wxsj.
  return " select wxsj.* ,wxyg.WXYTC AS tc,wxyg.WXYQTTC AS qttc from wxsj join wxyg on wxsj.id=wxyg.DJID "
         "WHERE " +
         f + ">= '" + EscapeSqlText(period.start) + "' and " + f + "<= '" + EscapeSqlText(period.end) +
         " 23:59' and KID ='1' and wxyg.ygid ='" + std::to_string(staff_id) + "'" +
         NotSettledByAnotherSheet("wxsj.JSID", year, month) + " order by wxsj.ID,wxyg.ID";
}

std::string StaffEntriesSql(const WagePeriod& period, long long staff_id) {
  return "select * from ygjlcf join ygsj on ygjlcf.YGID = ygsj.ID  where RQ>='" + EscapeSqlText(period.start) +
         "' and RQ<='" + EscapeSqlText(period.end) + " 23:59' and YGID ='" + std::to_string(staff_id) + "'";
}

std::string RepairHoursText(std::string_view dispatched, std::string_view completed) {
  const std::optional<DateTime> from = ParseDateTime(dispatched);
  const std::optional<DateTime> to = ParseDateTime(completed);
  if (!from || !to || from->IsEmpty() || to->IsEmpty()) return {};
  const double hours = double((Seconds(*to) - Seconds(*from)).count()) / 3600.0;
  // Rounds to a tenth: 09:00 to 11:20 is 2.33 hours and gives 2.3.
  return FormatNumber(std::round(hours * 10) / 10) + " 小时";
}

void WageQueryTotals::AddOrder(const Row& order) {
  AddTo(commission, order.Get("tc"));
  AddTo(other_commission, order.Get("qttc"));
}

void WageQueryTotals::AddEntry(const Row& entry) {
  const std::string amount = entry.Get("JE");
  // The sign decides, not the entry's TYPE: 100, -40 and -50 give rewards 100 and penalties -90.
  // Zero goes to the penalties, where it changes nothing.
  AddTo(LeadingNumber(amount) > kNumberTolerance ? rewards : penalties, amount);
}

}  // namespace vz
