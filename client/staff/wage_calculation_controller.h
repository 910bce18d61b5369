// The monthly wage run behind the window "员工工资核算": the period the settlement day gives, each
// staff member's base wage, commissions, formula commission, rewards, penalties and attendance
// deductions, the row and window totals, the save checks and the wage sheet head. Money is held in
// double precision and written with two decimals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/posting_rows.h"
#include "client/shell/date_texts.h"
#include "common/row.h"

namespace vz {

class TableGateway;

inline constexpr std::string_view kFutureMonthText = "日期设置超过现在时间！";
inline constexpr std::string_view kBadDateText = "日期设置错误！";
inline constexpr std::string_view kBadDateTitle = "日期设置错误";
inline constexpr std::string_view kChooseAccountText = "请选择帐户！";
inline constexpr std::string_view kBadYearText = "年份错误！";
inline constexpr std::string_view kBadMonthText = "月份错误！";
inline constexpr std::string_view kNoWagesText = "无保存工资信息！";
inline constexpr std::string_view kWagesSavedText = "保存成功！";

// The wage grid's columns.
enum WageColumn : int {
  kWageBh = 0,
  kWageName,
  kWageBase,
  kWageCommission,
  kWageOtherCommission,
  kWageAttendance,
  kWageSubsidy,
  kWageReward,
  kWageDeduction,
  kWageRemark,
  kWageTotal,
  kWageTotalWithout,
  kWageStaffId,
  kWageColumnCount,
};

// The period the work orders are counted in: "YYYY-MM-DD" bounds, the wxsj date column and the
// caption shown above the grid. `valid` only when both bounds are real dates (year and month numbers).
struct WagePeriod {
  std::string start;
  std::string end;
  std::string date_field;
  std::string caption;
  bool valid = false;
};

// A settlement day of 1 to 27 ends the period on that day of the month and starts it the day after in
// the month before; any other day gives the calendar month. The reference setting "1", "2", "3"
// counts by intake, dispatch or audit date, anything else by completion date.
WagePeriod ComputeWagePeriod(std::string_view settlement_day, std::string_view year, std::string_view month,
                             std::string_view reference);

// The year and month texts as numbers when both are plain digits (month 1 to 12), else 0.
int WageYear(std::string_view year);
int WageMonth(std::string_view month);

// The year-month with today's day lies after now.
bool IsFutureWageMonth(std::string_view year, std::string_view month, const DateTime& now);

// The run's two grouped reads of a valid period: rewards, penalties and attendance deductions per
// staff member, and the technicians' commissions of the orders dated in the period but those another
// existing wage sheet than the month's (`year`, `month`) own has settled.
std::string WageRewardsSql(const WagePeriod& period);
std::string WageCommissionsSql(const WagePeriod& period, int year, int month);

// The grid rows (kWageColumnCount texts each) of every staff member in use for the period, totals not
// yet computed. Failed grouped reads count 0 without a message.
TextGrid RunWageCalculation(TableGateway& gateway, const WagePeriod& period, int year, int month);

// The message naming the period's repair orders the run left out because another existing wage sheet
// settled them ("WX12【202402】" each); "" when there are none. A failed read answers its error.
std::string WageOrdersLeftOutText(TableGateway& gateway, const WagePeriod& period, int year, int month);
inline constexpr std::string_view kOrdersLeftOutText = "以下工单已由其它工资单结算，不计入本月工资：";

// Window totals of ComputeWageTotals.
struct WageTotals {
  std::string total;
  std::string total_without;
};

// Fills the two total columns of every data row (row 0 holds the titles) and answers the window
// totals: 合计 = base + commission + other + subsidy + reward − deduction (the deduction already
// holds the attendance deductions, so they count once), 无提成合计 the same without commissions.
WageTotals ComputeWageTotals(TextGrid& grid);

// Which control a save check's message belongs to.
enum class WageCheckTarget { kNone, kAccount, kYear, kMonth, kMessageBox };
struct WageCheck {
  std::string message;
  WageCheckTarget target = WageCheckTarget::kNone;
};
WageCheck CheckWageSave(std::string_view account_text, std::string_view year, std::string_view month,
                        int data_rows);

// "工资保存后相关维修工单将不能再修改[" + the caption's first four characters + "],是否继续保存？"
std::string WageSaveQuestion(std::string_view caption);

struct WageSheetInput {
  std::string year;
  std::string month;
  std::string total;
  std::string total_without;
  std::string remark;
  std::string account_id;
  WagePeriod period;
  DateTime now;
  std::string operator_id;
  std::string operator_name;
  std::string store_id;
};
// The wage sheet's head (wxsj, kind 39); its date day is today's, cut to the month's last day.
Row BuildWageSheetHead(const WageSheetInput& input);

}  // namespace vz
