/*
 * Works out a month's wages as text grids and rows, without touching a widget. The period comes
 * first: its bounds and date column go into the query texts, whose grouped results are matched by
 * staff ID to the employees listed beforehand. The grid leaves RunWageCalculation with blank total
 * columns, which ComputeWageTotals fills; the save checks and the sheet head then work from the
 * same texts. The two query builders paste the bounds in unchecked, so a caller has to test the
 * period's valid flag before using them.
 */
#include "client/staff/wage_calculation_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/data/data_client.h"
#include "client/documents/table_gateway.h"
#include "client/staff/commission_formula.h"
#include "common/text.h"

namespace vz {

namespace {

// Refuses an empty text, signs, blanks and decimal points. What passes still needs a length limit
// before std::stoi, which throws on overflow.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A month outside 1 to 12 gives 0 days. A century year is a leap year only when 400 divides it:
// February has 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The last two characters of "00" + the text.
std::string TwoDigits(std::string_view text) {
  // "3" becomes "003" and gives "03", an empty text gives "00", and "123" loses its front and
  // gives "23". The two zeros also keep the substr start from falling below 0.
  const std::string padded = "00" + std::string(text);
  return padded.substr(padded.size() - 2);
}

std::string TwoDigits(long long value) {
  return TwoDigits(std::to_string(value));
}

std::string RemoveBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// The field name is pasted into SQL as a column, so it has to come from this table and never from
// input.
struct DateFieldChoice {
  const char* setting;
  const char* field;
  const char* prefix;
};
constexpr DateFieldChoice kDateFields[] = {
    {"1", "RQ", "接机日期段： "},
    {"2", "FJRQ", "发件日期段： "},
    {"3", "SHRQ", "审核日期段： "},
};
constexpr DateFieldChoice kCompletionDate = {"", "WGRQ", "完工日期段： "};

const DateFieldChoice& ChooseDateField(std::string_view reference) {
  for (const DateFieldChoice& choice : kDateFields)
    if (reference == choice.setting) return choice;
  return kCompletionDate;
}

// The 1-based rows of a row set.
template <class F>
void ForEachRow(const RowSet& rows, F&& f) {
  for (int i = 1; i <= rows.GetCount(); ++i) f(rows.GetItem(i));
}

// What the two grouped reads collect for a staff member.
struct StaffSums {
  std::string id;
  double commission = 0;
  double other_commission = 0;
  // Type 5 amounts of either sign; a negative one is counted in the penalty as well.
  double attendance = 0;
  // Zero or negative, since the query sums only amounts below zero here. The sign is dropped when
  // the grid is written.
  double penalty = 0;
  double reward = 0;
};

// The pointer leads into the vector, so it holds only until another element is added. Null means
// the ID is not among the listed employees, and the caller passes that row over.
StaffSums* FindStaff(std::vector<StaffSums>& staff, const std::string& id) {
  for (StaffSums& s : staff)
    if (s.id == id) return &s;
  return nullptr;
}

std::string Money(double value) {
  return FormatFixed(value, 2);
}

}  // namespace

// The limit of four digits keeps std::stoi from overflowing. "0000" gives 0 and so counts as no
// year, like a bad text.
int WageYear(std::string_view year) {
  return AllDigits(year) && year.size() <= 4 ? std::stoi(std::string(year)) : 0;
}

int WageMonth(std::string_view month) {
  if (!AllDigits(month) || month.size() > 2) return 0;
  const int value = std::stoi(std::string(month));
  return value >= 1 && value <= 12 ? value : 0;
}

WagePeriod ComputeWagePeriod(std::string_view settlement_day, std::string_view year, std::string_view month,
                             std::string_view reference) {
  WagePeriod period;
  const long long day = LeadingInteger(settlement_day);
  const int y = WageYear(year);
  const int m = WageMonth(month);
  const std::string year_text(year);
  // Ending at 27 keeps day + 1 at 28 or less, a day that February has in every year, so the start
  // needs no month length.
  if (day > 0 && day <= 27) {
    // January starts in December of the year before: day 25 with 2024-01 gives 2023-12-26.
    if (m == 1) {
      period.start = std::to_string(y - 1) + "-12-" + TwoDigits(day + 1);
    } else {
      period.start =
          year_text + "-" + TwoDigits(m > 0 ? m - 1 : LeadingInteger(month) - 1) + "-" + TwoDigits(day + 1);
    }
    period.end = year_text + "-" + TwoDigits(month) + "-" + TwoDigits(day);
  } else {
    period.start = year_text + "-" + TwoDigits(month) + "-01";
    // A bad month gives 0 days and an end of "-00"; the period then stays invalid because m is 0.
    period.end = year_text + "-" + TwoDigits(month) + "-" + TwoDigits(DaysInMonth(y, m));
  }
  // Only a period of real dates reaches the statements, so no typed text ever does.
  period.valid =
      y >= 1 && m >= 1 && ParseDateTime(period.start).has_value() && ParseDateTime(period.end).has_value();
  // The field and caption are filled for an invalid period too, so the window can show the bounds
  // while a date is still half typed.
  const DateFieldChoice& choice = ChooseDateField(reference);
  period.date_field = choice.field;
  period.caption = std::string(choice.prefix) + period.start + " 至 " + period.end;
  return period;
}

bool IsFutureWageMonth(std::string_view year, std::string_view month, const DateTime& now) {
  const int y = WageYear(year);
  const int m = WageMonth(month);
  if (y == 0 || m == 0) return false;
  // Both sides carry the same day, so in effect the months are compared: on 2024-03-20, month 04
  // gives 20240420 against 20240320 and is future, while month 03 is equal and is not.
  const DateTime day{y, m, now.day, 0, 0, 0};
  const auto key = [](const DateTime& d) { return (d.year * 100LL + d.month) * 100 + d.day; };
  return key(day) > key(now);
}

// Gains and losses are summed apart, so 100 and -40 come out as jl 100 and ch -40, not as a net
// 60. A type 5 amount of -50 goes into both ch and dk, which is why the wage formula must not
// subtract the attendance column again.
std::string WageRewardsSql(const WagePeriod& period) {
  return "SELECT YGID,SUM(CASE (TYPE='1' OR TYPE='2' OR TYPE='3' OR TYPE='4' OR TYPE='5') AND JE >0 WHEN 1 "
         "THEN JE "
         "ELSE 0 END) AS jl,SUM(CASE (TYPE='1' OR TYPE='2' OR TYPE='3' OR TYPE='4' OR TYPE='5') AND JE <0 "
         "WHEN 1 "
         "THEN JE ELSE 0 END) AS ch,SUM(CASE (TYPE='5')  WHEN 1 THEN JE ELSE 0 END) AS dk FROM ygjlcf where "
         "RQ>='" +
         period.start + " 00:00' and RQ<='" + period.end + " 23:59' GROUP BY YGID";
}

std::string WageCommissionsSql(const WagePeriod& period, int year, int month) {
  const std::string& field = period.date_field;
  return "SELECT wxyg.YGID,SUM(wxyg.wxytc) AS wxytc,SUM(wxyg.wxyqttc) AS wxyqttc FROM wxsj JOIN wxyg ON wxsj "
         ".id=wxyg.djid where wxsj." +
         field + ">='" + period.start + " 00:00' and wxsj." + field + "<='" + period.end + " 23:59'" +
         NotSettledByAnotherSheet("wxsj.JSID", year, month) + " GROUP BY YGID";
}

std::string WageOrdersLeftOutText(TableGateway& gateway, const WagePeriod& period, int year, int month) {
  if (!period.valid) return {};
  const std::string& field = period.date_field;
  // The inner join on JSID keeps only orders whose settling sheet still exists; an order pointing
  // at a deleted sheet is not reported.
  const RowSet orders = gateway.runner().SelectRows(
      "select wxsj.BH, wage_sheet.BH as sheet from wxsj join wxsj wage_sheet on wage_sheet.ID = wxsj.JSID "
      "where wage_sheet.KID = '39' and wage_sheet.BH <> '" +
      WageSheetNumber(year, month) + "' and wxsj.KID = '1' and wxsj." + field + ">='" + period.start +
      " 00:00' and wxsj." + field + "<='" + period.end + " 23:59' order by wxsj.ID");
  // Checked before the count, so that a failed read is not taken for a period with nothing left
  // out.
  if (std::string error = gateway.client().GetLastError(); !error.empty()) return error;
  if (orders.GetCount() == 0) return {};
  std::string text(kOrdersLeftOutText);
  ForEachRow(orders, [&text](const Row& order) {
    text += "\r\n" + order.Get("BH") + "【" + order.Get("sheet") + "】";
  });
  return text;
}

TextGrid RunWageCalculation(TableGateway& gateway, const WagePeriod& period, int year, int month) {
  TextGrid grid(1, std::vector<std::string>(kWageColumnCount));
  if (!period.valid) return grid;
  std::vector<StaffSums> sums;
  // Each employee adds one grid row and one sums entry together, so sums[i] belongs to grid[i + 1]
  // below row 0, the titles. A filter applied to only one of them would shift wages to other
  // people.
  ForEachRow(gateway.ListEmployees(" where XS<>'真'"), [&](const Row& staff) {
    std::vector<std::string> row(kWageColumnCount);
    row[kWageBh] = staff.Get("BH");
    row[kWageName] = staff.Get("MC");
    row[kWageBase] = Money(FiniteLeadingNumber(staff.Get("JBGZ")));
    row[kWageStaffId] = staff.Get("ID");
    grid.push_back(std::move(row));
    sums.push_back({staff.Get("ID")});
  });

  ForEachRow(gateway.runner().SelectRows(WageRewardsSql(period)), [&](const Row& r) {
    if (StaffSums* s = FindStaff(sums, r.Get("YGID"))) {
      s->penalty += FiniteLeadingNumber(r.Get("ch"));
      s->reward += FiniteLeadingNumber(r.Get("jl"));
      s->attendance += FiniteLeadingNumber(r.Get("dk"));
    }
  });
  ForEachRow(gateway.runner().SelectRows(WageCommissionsSql(period, year, month)), [&](const Row& r) {
    if (StaffSums* s = FindStaff(sums, r.Get("YGID"))) {
      // The summed commission loses its sign but the other commission keeps it: -220 counts as
      // 220, while -30 lowers the wage by 30.
      s->commission += std::fabs(FiniteLeadingNumber(r.Get("wxytc")));
      s->other_commission += FiniteLeadingNumber(r.Get("wxyqttc"));
    }
  });

  for (std::size_t i = 0; i < sums.size(); ++i) {
    const StaffSums& s = sums[i];
    std::vector<std::string>& row = grid[i + 1];
    const double formula =
        FiniteLeadingNumber(ComputeFormulaCommissions(gateway, s.id, period.date_field, year, month));
    row[kWageCommission] = Money(s.commission + formula);
    row[kWageOtherCommission] = Money(s.other_commission);
    row[kWageAttendance] = Money(std::fabs(s.attendance));
    // A sum of practically zero leaves the cell blank instead of "0.00"; the totals read a blank
    // as 0.
    if (std::fabs(s.reward) > kNumberTolerance) row[kWageReward] = Money(s.reward);
    // With amounts of -50 for attendance and -40 otherwise this cell shows 90.00, and the
    // attendance cell shows the 50.00 it already includes.
    if (std::fabs(s.penalty) > kNumberTolerance) row[kWageDeduction] = Money(std::fabs(s.penalty));
  }
  return grid;
}

// Reads only the input columns and overwrites only the two totals, so it can run again after each
// edit without adding anything twice.
WageTotals ComputeWageTotals(TextGrid& grid) {
  double total = 0;
  double total_without = 0;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    std::vector<std::string>& row = grid[r];
    // A short row is widened with blanks before it is indexed; a wider one keeps its extra cells.
    row.resize(std::max<std::size_t>(row.size(), kWageColumnCount));
    const auto amount = [&](int column) { return FiniteLeadingNumber(row[std::size_t(column)]); };
    const double fixed =
        amount(kWageBase) + amount(kWageSubsidy) + amount(kWageReward) - amount(kWageDeduction);
    const double with = fixed + amount(kWageCommission) + amount(kWageOtherCommission);
    row[kWageTotal] = Money(with);
    row[kWageTotalWithout] = Money(fixed);
    // The window totals add the rounded row texts, as the boxes show them.
    total = RoundHalfAway(total + FiniteLeadingNumber(row[kWageTotal]), 2);
    total_without = RoundHalfAway(total_without + FiniteLeadingNumber(row[kWageTotalWithout]), 2);
  }
  // Without data rows the totals are blank texts, not "0.00".
  if (grid.size() <= 1) return {};
  return {Money(total), Money(total_without)};
}

// Answers the first failure only, in the order account, year, month, rows. An empty message with
// target kNone means the save may go on.
WageCheck CheckWageSave(std::string_view account_text, std::string_view year, std::string_view month,
                        int data_rows) {
  if (RemoveBlanks(account_text).empty()) return {std::string(kChooseAccountText), WageCheckTarget::kAccount};
  const std::string y = RemoveBlanks(year);
  if (WageYear(y.size() > 4 ? std::string_view(y).substr(y.size() - 4) : std::string_view(y)) < 1999)
    return {std::string(kBadYearText), WageCheckTarget::kYear};
  if (WageMonth(RemoveBlanks(month)) == 0) return {std::string(kBadMonthText), WageCheckTarget::kMonth};
  if (data_rows <= 0) return {std::string(kNoWagesText), WageCheckTarget::kMessageBox};
  return {};
}

std::string WageSaveQuestion(std::string_view caption) {
  // GBK stores a Chinese character in two bytes, so 8 bytes keep four of them.
  return "工资保存后相关维修工单将不能再修改[" + CutToGbkBytes(caption, 8) + "],是否继续保存？";
}

Row BuildWageSheetHead(const WageSheetInput& input) {
  const int year = WageYear(RemoveBlanks(input.year));
  const int month = WageMonth(RemoveBlanks(input.month));
  const std::string number = WageSheetNumber(year, month);
  // Today's day, but never past the wage month's last day, so the sheet's date is a real date.
  const int day = std::clamp(input.now.day, 1, std::max(1, DaysInMonth(year, month)));
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
  const std::string stamp = FormatDateText(input.now, 3);

  Row head;
  head.Set("BH", number);
  head.Set("KID", "39");
  head.Set("RQ", date);
  head.Set("HJJE", input.total);
  head.Set("BCJS", input.total);
  head.Set("WXF", input.total_without);
  head.Set("BZ", input.remark);
  head.Set("ZHID", input.account_id);
  head.Set("YGID", input.operator_id);
  head.Set("ZDYG", input.operator_name);
  head.Set("SHYG", input.operator_name);
  head.Set("ZDRQ", stamp);
  head.Set("SHRQ", stamp);
  head.Set("SH", "3");
  head.Set("MDID", input.store_id);
  // The date column and both bounds, down to the minute, are stored as the queries used them, so
  // the sheet records which orders it covered.
  head.Set("JSFS", input.period.date_field);
  head.Set("ZDY1", input.period.start + " 00:00");
  head.Set("ZDY2", input.period.end + " 23:59");
  head.Set("BY1", "F");
  head.Set("BY2", "F");
  head.Set("JSID", "");
  return head;
}

}  // namespace vz
