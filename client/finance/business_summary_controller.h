// The business summary's work without widgets: the period of a day, a month or a range, the date
// column that dates the repair figures, the six sums over the documents and the complaint and rework
// records, and the thirteen rows of income, expense and profit they make.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

class DeskSession;

// Where the date column of the repair figures is kept (shared with the account detail).
inline constexpr std::string_view kBusinessSummaryDateSection = "查询日期";
inline constexpr std::string_view kBusinessSummaryDateKey = "经营状况查询日期";
inline constexpr std::string_view kBusinessSummaryDefaultDateField = "接修日期";

// From "YYYY-MM-DD" to "YYYY-MM-DD 23:59". Both empty when the period was given by texts that are no
// numbers: such a period matches no document.
struct BusinessSummaryPeriod {
  std::string from;
  std::string to;
};
BusinessSummaryPeriod BusinessSummaryDayPeriod(int year, int month, int day);
BusinessSummaryPeriod BusinessSummaryRangePeriod(int first_year, int first_month, int first_day,
                                                 int last_year, int last_month, int last_day);
// The whole month of the year and month texts (whole numbers, month 1 to 12).
BusinessSummaryPeriod BusinessSummaryMonthPeriod(std::string_view year, std::string_view month);

// The stored date column when it is PGRQ, WGRQ, FJRQ, GJRQ or SHRQ in any case (used as stored), else
// "RQ".
std::string BusinessSummaryDateColumn(std::string_view stored);

// The ten figures of one refresh.
struct BusinessSummaryFigures {
  double repair_revenue = 0;
  double repair_other_charges = 0;
  double repair_parts_cost = 0;
  double sales_revenue = 0;
  double sales_parts_cost = 0;
  double wages_paid = 0;
  double daily_income = 0;
  double daily_expense = 0;
  double complaint_penalties = 0;
  double rework_penalties = 0;
};

// One row of the report: its caption, its amount with two decimals, and the key a double-click looks
// up in the chart of accounts ("" for none).
struct BusinessSummaryRow {
  std::string caption;
  std::string amount;
  std::string key;
};
std::vector<BusinessSummaryRow> BusinessSummaryRows(const BusinessSummaryFigures& figures);

// The five statements of a refresh, in order: repair revenue and other charges, repair parts cost, the
// sums by kind, sales parts cost, the penalties (every store). None for an empty period.
// In the books' terms, over the audited documents of the period (kInBooksCondition, shown on the report
// as kBusinessSummaryCountsText): repair revenue the work orders' totals HJJE (both payers' shares) and
// other charges QTF; parts cost each line's recorded cost; sales revenue the sales' totals less the sales
// returns' (kSalesKinds) and their parts cost likewise; wages the wage sheets, daily income and expense
// the income and expense vouchers (without discounts); the penalties the complaint and rework records.
std::vector<std::string> BusinessSummaryStatements(const BusinessSummaryPeriod& period, long long store_id,
                                                   std::string_view date_column);

struct BusinessSummaryResult {
  BusinessSummaryFigures figures;
  std::vector<std::string> errors;  // the server's error of each refused statement, in order
};

class BusinessSummaryController {
 public:
  explicit BusinessSummaryController(DeskSession& session) : session_(session) {}

  // The figures of the period, for the store (0: all stores) and with the repair figures dated by the
  // column; the penalties are summed over every store. A statement that fails leaves its figures 0.
  BusinessSummaryResult Compute(const BusinessSummaryPeriod& period, long long store_id,
                                std::string_view date_column);
  // Whether the key is the code of a subject of the chart of accounts.
  bool IsAccountSubject(std::string_view key);

 private:
  DeskSession& session_;
};

}  // namespace vz
