/*
 * Works out a technician's commission by replacing the placeholders of a scheme's formula with
 * numbers and letting the server calculate the result. Schemes reads the formulas of the given
 * staff, and Evaluate takes one formula through the replacements in a fixed order. The figures
 * that need the database are fetched only when the formula names them. A failed read is shown
 * through the message callback and ends in an empty text, while a formula without a usable result
 * comes back behind "error:".
 */
#include "client/workorders/work_order_commission.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "client/data/data_service.h"
#include "client/documents/record_helpers.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "common/text.h"

namespace vz {

namespace {

// Amounts this close count as equal, so rounding in doubles does not create a profit or pass a
// quota.
constexpr double kTolerance = 0.0000001;
constexpr std::string_view kQuotaStart = "<维修定额";
constexpr std::string_view kQuotaPrefix = "维修定额*";

bool Contains(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

// An ID spliced into a statement only as the whole number it reads as.
std::string IdText(std::string_view text) {
  return std::to_string(PositiveId(text));
}

// The texts of a grid row's cells; "" outside the row.
const std::string& CellOf(const std::vector<std::string>& row, int column) {
  // The function returns a reference, so the empty text must outlive the call.
  static const std::string empty;
  return column >= 0 && column < static_cast<int>(row.size()) ? row[column] : empty;
}

// The last cell holds the record's ID; rows where it is empty are skipped by the callers.
const std::string& LastCell(const std::vector<std::string>& row) {
  static const std::string empty;
  return row.empty() ? empty : row.back();
}

// The result is one higher than the key's index, because the keys leave out grid column 0: in
// {"SL", "JE"}, JE is column 2. For a missing key, -1 makes CellOf give "".
int ColumnOfKey(const std::vector<std::string>& keys, std::string_view key) {
  for (std::size_t j = 0; j < keys.size(); ++j) {
    if (keys[j] == key) return static_cast<int>(j) + 1;
  }
  return -1;
}

std::string DateText(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

}  // namespace

// The end is the first day of the next month and is not included, so any time on the last day
// still counts. December rolls over: 2024 and 12 give "2024-12-01" and "2025-01-01".
std::pair<std::string, std::string> QuotaMonthRange(int year, int month) {
  const int next_year = month >= 12 ? year + 1 : year;
  const int next_month = month >= 12 ? 1 : month + 1;
  return {DateText(year, month, 1), DateText(next_year, next_month, 1)};
}

// Gives the quota and the placeholder's full name, which is needed to replace it later:
// "<维修定额*5000>" gives 5000 and "维修定额*5000". Without a closing '>' there is no placeholder.
std::optional<std::pair<double, std::string>> FindQuotaPlaceholder(std::string_view formula) {
  const std::size_t start = formula.find(kQuotaStart);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = formula.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string name(formula.substr(start + 1, end - start - 1));
  std::string quota = name;
  for (std::size_t at; (at = quota.find(kQuotaPrefix)) != std::string::npos;)
    quota.erase(at, kQuotaPrefix.size());
  return std::make_pair(LeadingNumber(quota), name);
}

std::string ClearPlaceholders(std::string formula) {
  std::size_t from = 0;
  while (true) {
    const std::size_t open = formula.find('<', from);
    if (open == std::string::npos) break;
    const std::size_t close = formula.find('>', open);
    if (close == std::string::npos) break;
    formula = ReplacePlaceholder(formula, formula.substr(open + 1, close - open - 1), "0");
    // The search resumes where the "0" now stands, so "<A>+<B>*2" becomes "0+0*2". A '<' that is
    // never closed ends the loop and stays in the text.
    from = open;
  }
  return formula;
}

CommissionEvaluator::CommissionEvaluator(DataService& data, TableGateway& gateway, MessageShower show_message)
    : data_(data), gateway_(gateway), show_message_(std::move(show_message)) {}

RowSet CommissionEvaluator::Schemes(const std::vector<std::string>& staff_ids) {
  std::string condition;
  for (const std::string& id : staff_ids) {
    if (!id.empty()) condition += " or ygsj.ID ='" + IdText(id) + "'";
  }
  // With no staff to ask for, no statement is sent; without a condition it would read everybody's
  // scheme.
  if (condition.empty()) return {};
  NormaliseSqlCondition(condition);
  // The inner join leaves out staff whose TCID matches no scheme, so the answer may have fewer
  // rows than IDs given.
  return data_.SelectRows(" select GSMX,ygsj.ID from ygsj join tcgs on tcgs.id=ygsj.TCID " + condition, 0);
}

// Must be called straight after a read: an empty answer alone does not tell a failed statement
// from one that found nothing.
bool CommissionEvaluator::ReadOk() {
  const std::string error = data_.GetLastError();
  if (error.empty()) return true;
  if (show_message_) show_message_(error);
  return false;
}

std::optional<double> CommissionEvaluator::PartsProfit(const CommissionFacts& facts) {
  const int quantity_column = ColumnOfKey(facts.part_keys, "SL");
  const int amount_column = ColumnOfKey(facts.part_keys, "JE");
  const int payer_column = ColumnOfKey(facts.part_keys, "ZT");
  double profit = 0;
  for (std::size_t r = 1; r < facts.parts.size(); ++r) {
    const std::vector<std::string>& line = facts.parts[r];
    if (LastCell(line).empty()) continue;
    // A row counts what its line adds by the part line's rule, as the totals do: a request still
    // waiting for its part fits nothing yet, and a new part given back was not used, whatever quantity
    // and amount their rows show.
    const PartLineCharge charge =
        ChargeOfPartRow(TypedAmountValue(CellOf(line, amount_column)), CellOf(line, payer_column),
                        facts.uncharged_part_rows.contains(static_cast<int>(r)));
    if (IsZeroNumber(charge.amount)) continue;
    const Row stock = data_.SelectRow("select * from pjkc where PJID = '" + IdText(LastCell(line)) +
                                          "' and KFID = '" + IdText(facts.warehouse_id) + "'",
                                      0);
    if (!ReadOk()) return std::nullopt;
    // A part with no stock record in this warehouse has cost 0, so its whole charge counts as
    // profit.
    const double unit_cost = PositiveId(stock.Get("ID")) > 0 ? FiniteLeadingNumber(stock.Get("Price")) : 0;
    // A charge of 100 for 2 pieces at a unit cost of 30 leaves 40.
    const double margin = charge.amount - unit_cost * TypedAmountValue(CellOf(line, quantity_column));
    if (margin > kTolerance) profit += margin;  // a line sold below cost counts as no profit
  }
  return profit;
}

std::optional<double> CommissionEvaluator::ServiceCommission(const CommissionFacts& facts) {
  std::string condition;
  for (std::size_t r = 1; r < facts.services.size(); ++r) {
    const std::string& id = LastCell(facts.services[r]);
    if (id.empty()) continue;
    condition += (condition.empty() ? " where fwxm.ID ='" : " or fwxm.ID ='") + IdText(id) + "'";
  }
  // Without any service the sum is 0 and no statement is sent, as one without a condition would
  // read the whole table.
  if (condition.empty()) return 0.0;
  // Each item is one row of the answer, however often the grid lists it.
  const RowSet items = data_.SelectRows("select * from  fwxm " + condition, 0);
  if (!ReadOk()) return std::nullopt;
  double sum = 0;
  for (int i = 1; i <= items.GetCount(); ++i) sum += FiniteLeadingNumber(items.GetItem(i).Get("FWTC"));
  return sum;
}

std::optional<double> CommissionEvaluator::MonthCharged(const CommissionFacts& facts,
                                                        std::string_view staff_id) {
  const auto [first, next] = QuotaMonthRange(facts.year, facts.month);
  const RowSet orders =
      data_.SelectRows("select HJJE,WXYID from wxsj where WGRQ>='" + first + "' and WGRQ<'" + next + "'", 0);
  if (!ReadOk()) return std::nullopt;
  double sum = 0;
  for (int i = 1; i <= orders.GetCount(); ++i) {
    const Row order = orders.GetItem(i);
    // WXYID lists staff IDs separated by blanks. Whole words are compared, so "1" does not match
    // "11", and each technician named is credited with the order's full amount: for "3 5" and 200,
    // both get 200.
    std::istringstream words(order.Get("WXYID"));
    for (std::string word; words >> word;) {
      if (word == staff_id) sum += FiniteLeadingNumber(order.Get("HJJE"));
    }
  }
  return sum;
}

// Changes the caller's formula in place, so after the call it holds the replaced text.
// ClearPlaceholders must come after all replacements, since it turns whatever is left into 0.
std::string CommissionEvaluator::Evaluate(std::string& formula, const CommissionFacts& facts,
                                          std::string_view staff_id) {
  if (!Contains(formula, "<" + std::string(kTechnicianMarker) + ">")) {
    return std::string(kNoStaffKindText) + formula;
  }
  // A placeholder named after one of the order's values acts as a switch: "<X>*50" becomes "1*50"
  // when the order has X, and otherwise "0*50" through ClearPlaceholders.
  for (const std::string& value : facts.order_values) {
    if (!value.empty()) formula = ReplacePlaceholder(formula, value, "1");
  }
  // Holds only for the exact number of technicians: with two rows "<协作人员:2>" becomes 1, while
  // "<协作人员:3>" is left to become 0.
  formula = ReplacePlaceholder(formula, "协作人员:" + std::to_string(facts.technician_rows), "1");
  formula = ReplacePlaceholder(formula, kTechnicianMarker, "1");
  // Money goes in as plain numbers in both modes, read as the save reads the typed field (a field
  // that is no number counts 0): a field's text never reaches the statement.
  const auto money = [&](std::string_view name, const std::optional<std::string>& value) {
    if (value) formula = ReplacePlaceholder(formula, name, FormatNumber(TypedAmountValue(*value)));
  };
  money("收费金额", facts.charged);
  money("检查费", facts.check_fee);
  money("材料费", facts.material_fee);

  if (Contains(formula, "<利润")) {
    const std::optional<double> profit = PartsProfit(facts);
    if (!profit) return {};
    formula = ReplacePlaceholder(formula, "利润", FormatNumber(*profit));
  }
  if (Contains(formula, "<服务提成")) {
    const std::optional<double> commission = ServiceCommission(facts);
    if (!commission) return {};
    formula = ReplacePlaceholder(formula, "服务提成", FormatFixed(*commission, 2));
  }
  if (Contains(formula, "<服务费用")) {
    double fees = 0;
    for (std::size_t r = 1; r < facts.services.size(); ++r) {
      if (!LastCell(facts.services[r]).empty()) fees += TypedAmountValue(CellOf(facts.services[r], 4));
    }
    formula = ReplacePlaceholder(formula, "服务费用", FormatFixed(fees, 2));
  }
  if (Contains(formula, kQuotaStart)) {
    const std::optional<double> charged = MonthCharged(facts, staff_id);
    if (!charged) return {};
    // The month's total must exceed the quota, not just reach it: with a quota of 5000, a total of
    // 5000 leaves the placeholder to become 0, and 5000.01 makes it 1.
    if (const auto quota = FindQuotaPlaceholder(formula); quota && *charged - quota->first > kTolerance) {
      formula = ReplacePlaceholder(formula, quota->second, "1");
    }
  }
  if (Contains(formula, "<直提金额")) formula = ReplacePlaceholder(formula, "直提金额", "1");
  formula = ClearPlaceholders(formula);

  // Only numbers and arithmetic are sent; anything else fails like a zero result.
  if (!IsArithmeticExpression(formula)) return "error:" + formula;
  const double value = FiniteLeadingNumber(EvaluateOnServer(gateway_, formula));
  if (std::fabs(value) > kTolerance) return FormatFixed(value, 2);
  return "error:" + formula;
}

}  // namespace vz
