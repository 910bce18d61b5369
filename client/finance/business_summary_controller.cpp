/*
 * Turns a period, a store and a date column into the ten sums and thirteen rows of a profit
 * report. The period functions make text bounds, or two empty ones when the input is no date. The
 * statement function puts the bounds into five SQL queries and gives none for an empty period. The
 * controller runs the queries through the session's data service and sorts the sums into figures,
 * which a separate function formats as rows. Queries and figures are matched by position in the
 * list, so both sides must change together.
 */
#include "client/finance/business_summary_controller.h"

#include <QDate>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "client/data/data_service.h"
#include "client/finance/account_detail_controller.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Day(int year, int month, int day) {
  const QDate date(year, month, day);
  return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")).toStdString() : std::string();
}

// One missing end empties both, so no half-open period reaches the statements. The time is added
// because a bare date as upper bound would cut off documents stamped later on the last day.
BusinessSummaryPeriod Period(std::string from, std::string to) {
  if (from.empty() || to.empty()) return {};
  return {std::move(from), std::move(to) + " 23:59"};
}

// A whole number typed in an edit box: digits only, at most nine of them; -1 for any other text.
int WholeNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  // Nine digits keep std::stoi in range: 999999999 fits a 32-bit int, while a ten-digit text could
  // make it throw.
  if (trimmed.empty() || trimmed.size() > 9) return -1;
  for (unsigned char c : trimmed)
    if (!std::isdigit(c)) return -1;
  return std::stoi(trimmed);
}

// The column carries its table name because the parts cost statements join a second table.
std::string StoreFilter(long long store_id) {
  return store_id > 0 ? " and wxsj.MDID='" + std::to_string(store_id) + "'" : std::string();
}

// Adds each returned value of the column, read in double precision.
double Sum(const RowSet& rows, std::string_view column) {
  double sum = 0;
  // Rows are counted from 1; an empty set, as after a refused statement, sums to 0.
  for (int i = 1; i <= rows.GetCount(); ++i) sum += FiniteLeadingNumber(rows.GetItem(i).Get(column));
  return sum;
}

std::string Amount(double value) {
  return FormatFixed(value, 2);
}

}  // namespace

BusinessSummaryPeriod BusinessSummaryDayPeriod(int year, int month, int day) {
  const std::string text = Day(year, month, day);
  return Period(text, text);
}

BusinessSummaryPeriod BusinessSummaryRangePeriod(int first_year, int first_month, int first_day,
                                                 int last_year, int last_month, int last_day) {
  return Period(Day(first_year, first_month, first_day), Day(last_year, last_month, last_day));
}

BusinessSummaryPeriod BusinessSummaryMonthPeriod(std::string_view year, std::string_view month) {
  const int y = WholeNumber(year);
  const int m = WholeNumber(month);
  // The year is taken as its last four digits, as the month tab always showed it.
  if (y < 0 || m < 1 || m > 12) return {};
  // 12024 becomes 2024; 20000 becomes year 0, which QDate does not have, so the check below
  // returns an empty period.
  const int four_digit_year = y % 10000;
  const QDate first(four_digit_year, m, 1);
  if (!first.isValid()) return {};
  return Period(Day(four_digit_year, m, 1), Day(four_digit_year, m, first.daysInMonth()));
}

// The result goes into the SQL as a bare column name, which escaping for quoted text does not
// cover, so whatever is not in the list falls back to RQ.
std::string BusinessSummaryDateColumn(std::string_view stored) {
  std::string upper(stored);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (std::string_view known : {"PGRQ", "WGRQ", "FJRQ", "GJRQ", "SHRQ"})
    if (upper == known) return std::string(stored);
  return "RQ";
}

std::vector<BusinessSummaryRow> BusinessSummaryRows(const BusinessSummaryFigures& f) {
  const double income[] = {f.repair_revenue, f.sales_revenue, f.complaint_penalties, f.rework_penalties,
                           f.daily_income};
  const double expense[] = {f.repair_parts_cost, f.repair_other_charges, f.sales_parts_cost, f.wages_paid,
                            f.daily_expense};
  // The income heading keeps the signs while the profit is built from absolute values. With repair
  // revenue 200, sales revenue -50 and parts cost 30, the heading shows 150.00 and the profit (200
  // + 50) - 30 = 220.00.
  double signed_income = 0, income_total = 0, expense_total = 0;
  for (double value : income) {
    signed_income += value;
    income_total += std::fabs(value);
  }
  for (double value : expense) expense_total += std::fabs(value);
  return {
      {"【收入类】", Amount(signed_income), ""},
      {"    [安装维修收入]", Amount(std::fabs(f.repair_revenue)), "6001001"},
      {"    [销售收入]", Amount(std::fabs(f.sales_revenue)), "6001002"},
      {"    [投诉员工罚款]", Amount(std::fabs(f.complaint_penalties)), "投诉员工罚款"},
      {"    [多次维修员工罚款]", Amount(std::fabs(f.rework_penalties)), "多次维修员工罚款"},
      {"    [日常收入]", Amount(std::fabs(f.daily_income)), "6051"},
      {"【支出类】", Amount(expense_total), ""},
      {"    [维修配件成本]", Amount(std::fabs(f.repair_parts_cost)), "6401001"},
      {"    [维修其它支出]", Amount(std::fabs(f.repair_other_charges)), ""},
      {"    [销售配件成本]", Amount(std::fabs(f.sales_parts_cost)), "6401002"},
      {"    [员工工资支出]", Amount(std::fabs(f.wages_paid)), ""},
      {"    [日常支出]", Amount(std::fabs(f.daily_expense)), "6402"},
      {"【利润】", Amount(income_total - expense_total), ""},
  };
}

std::vector<std::string> BusinessSummaryStatements(const BusinessSummaryPeriod& period, long long store_id,
                                                   std::string_view date_column) {
  if (period.from.empty() || period.to.empty()) return {};
  const std::string from = EscapeSqlText(period.from);
  const std::string to = EscapeSqlText(period.to);
  const std::string stores = StoreFilter(store_id);
  const std::string f = BusinessSummaryDateColumn(date_column);
  // Only the documents in the books, every statement alike (kInBooksCondition).
  const std::string books(kInBooksCondition);
  // Joins each document to its lines, so the cost is summed per line. The kind picks the cost
  // expression, and the kinds are a ready-quoted list for the IN clause.
  const auto parts_cost = [&](const std::string& column, const char* kind, std::string_view kinds) {
    return "select SUM(" + PartsCostSql(kind) +
           ") AS CBDJ from wxsj join wxmx on wxsj.id =wxmx.djid  where wxsj." + column + ">='" + from +
           "' and wxsj." + column + "<='" + to + "'" + stores + " and wxsj.KID in (" + std::string(kinds) +
           ")" + books;
  };
  // Compute reads these by index, 0 to 4. The first two use the chosen date column; the other
  // three are always dated by RQ. The last one reads another table, so it spells out its own store
  // condition instead of using the filter made for wxsj.
  return {
      "select SUM(HJJE) AS HJJE,SUM(QTF) AS QTF from wxsj where " + f + ">='" + from + "' and " + f + "<='" +
          to + "'" + stores + " and KID='1'" + books,
      parts_cost(f, "1", "'1'"),
      " select SUM(HJJE) AS HJJE,KID from wxsj where RQ>='" + from + "' and RQ<='" + to + "'" + stores +
          books + " group by KID",
      parts_cost("RQ", "3", kSalesKinds),
      // The penalties of the chosen store, as every other figure: another store's complaints are not its
      // income.
      " select sum(CHHJ) as CHHJ,KID from ts where RQ>='" + from + "' and RQ<='" + to + "'" +
          (store_id > 0 ? " and MDID='" + std::to_string(store_id) + "'" : std::string()) + " group by KID",
  };
}

BusinessSummaryResult BusinessSummaryController::Compute(const BusinessSummaryPeriod& period,
                                                         long long store_id, std::string_view date_column) {
  BusinessSummaryResult result;
  const std::vector<std::string> statements = BusinessSummaryStatements(period, store_id, date_column);
  if (statements.empty()) return result;
  DataService& data = session_.data_service();
  // The error is read right after its own query, before the next one can replace it. A refused
  // statement is recorded and yields an empty set, so the remaining statements still run.
  const auto run = [&](std::size_t index) {
    RowSet rows = data.SelectRows(statements[index]);
    if (std::string error = data.GetLastError(); !error.empty()) {
      result.errors.push_back(std::move(error));
      return RowSet();
    }
    return rows;
  };
  BusinessSummaryFigures& figures = result.figures;
  const RowSet repair = run(0);
  figures.repair_revenue = Sum(repair, "HJJE");
  figures.repair_other_charges = Sum(repair, "QTF");
  figures.repair_parts_cost = Sum(run(1), "CBDJ");
  const RowSet kinds = run(2);
  // Kinds not named here are dropped, among them repair kind 1, whose revenue already came from
  // the first statement. Kinds 3 and 34 share one figure: 500 and -80 make 420.
  for (int i = 1; i <= kinds.GetCount(); ++i) {
    const Row row = kinds.GetItem(i);
    const double amount = FiniteLeadingNumber(row.Get("HJJE"));
    const std::string kind = row.Get("KID");
    if (kind == "39") figures.wages_paid += amount;
    if (kind == "7") figures.daily_income += amount;
    if (kind == "21") figures.daily_expense += amount;
    if (kind == "3" || kind == "34") figures.sales_revenue += amount;
  }
  figures.sales_parts_cost = Sum(run(3), "CBDJ");
  const RowSet penalties = run(4);
  for (int i = 1; i <= penalties.GetCount(); ++i) {
    const Row row = penalties.GetItem(i);
    const double amount = FiniteLeadingNumber(row.Get("CHHJ"));
    if (row.Get("KID") == "35") figures.complaint_penalties += amount;
    if (row.Get("KID") == "36") figures.rework_penalties += amount;
  }
  return result;
}

// An empty key, as the heading rows carry, is answered without a query; otherwise the subject
// counts as found when its ID comes back non-empty.
bool BusinessSummaryController::IsAccountSubject(std::string_view key) {
  if (key.empty()) return false;
  std::string condition = "BH ='" + EscapeSqlText(key) + "'";
  return !session_.data_service().LookupValue("kjkm", "ID", condition).empty();
}

}  // namespace vz
