/*
 * Computes a staff member's formula commission for a month and test-evaluates formulas for the
 * scheme window. ComputeFormulaCommissions looks up the scheme on the staff record, builds one
 * MonthReader that carries staff ID and month bounds into the queries, and hands each formula to a
 * branch by its marker. The repair-intake branch writes sums into the formula text and lets the
 * database server do the arithmetic; the sales branch reads the formula as terms and adds them up
 * here. A failed read travels outward as nullopt and ends as an empty text, which keeps it apart
 * from a commission of 0.
 */
#include "client/staff/commission_formula.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "client/data/data_client.h"
#include "client/documents/record_helpers.h"
#include "client/documents/table_gateway.h"
#include "client/staff/staff_sql.h"
#include "client/workorders/work_order_commission.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Keeps empty parts, so there is at least one part and parts[0] exists even for an empty text:
// "a++b" split on "+" gives "a", "" and "b". The step is separator.size() because "×" takes more
// than one byte. The separator must not be empty, or the search would stay in place.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos;
       from = at + separator.size())
    parts.emplace_back(text.substr(from, at - from));
  parts.emplace_back(text.substr(from));
  return parts;
}

// The month's bounds as the formula counts them: the whole calendar month, whatever the wage
// settlement day ("-31" also closes shorter months, the date columns comparing as text).
struct MonthBounds {
  std::string start;
  std::string end;
};

// Zero padding makes text order equal date order. March 2024 runs from "2024-03-01 00:00" to
// "2024-03-31 23:59", so "2024-04-01 00:00" sorts behind the end and stays out.
MonthBounds Month(int year, int month) {
  char start[32];
  char end[32];
  std::snprintf(start, sizeof start, "%04d-%02d-01 00:00", year, month);
  std::snprintf(end, sizeof end, "%04d-%02d-31 23:59", year, month);
  return {start, end};
}

// The column name is joined into the statement unquoted, so only these exact names pass.
bool IsDateField(std::string_view field) {
  return field == "RQ" || field == "FJRQ" || field == "SHRQ" || field == "WGRQ";
}

// Reads through the gateway; a failed read shows its error once and answers nothing.
class MonthReader {
 public:
  // The gateway is held by reference and must outlive the reader. The staff ID goes between quotes
  // unchanged, so the caller prepares it with SqlIdText first.
  MonthReader(TableGateway& gateway, std::string staff_id, MonthBounds month)
      : gateway_(gateway), staff_id_(std::move(staff_id)), month_(std::move(month)) {}

  std::optional<RowSet> Rows(const std::string& sql) {
    RowSet rows = gateway_.runner().SelectRows(sql);
    // SelectRows hands back a RowSet either way; the client's last error is what tells a failed
    // read from a month without rows.
    if (std::string error = gateway_.client().GetLastError(); !error.empty()) {
      gateway_.ShowMessage(error);
      return std::nullopt;
    }
    return rows;
  }

  // The documents of kind `kind` whose date column lies in the month and whose YGID is the staff
  // member, narrowed by `condition`.
  std::optional<RowSet> Documents(std::string_view date_field, std::string_view kind,
                                  std::string_view condition = {}) {
    // `condition` is appended unchanged, so it has to start with its own " and", as the text of
    // NotSettledByAnotherSheet does.
    const std::string field(date_field);
    return Rows("select * from wxsj where " + field + ">='" + month_.start + "' and " + field + "<='" +
                month_.end + "' and YGID = '" + staff_id_ + "' and KID = '" + std::string(kind) + "'" +
                std::string(condition));
  }

  // The parts profit of the staff member's lines of the kind: per line with a cost price, the unit
  // price less the cost price times the quantity without its sign. A work order's line counts the
  // pieces it charges the order: none for a request still waiting for its part or a new part given back.
  std::optional<double> PartsProfit(std::string_view kind, std::string_view condition = {}) {
    const auto lines =
        Rows("select * from wxmx where RQ>='" + month_.start + "' and RQ<='" + month_.end + "' and YGID='" +
             staff_id_ + "' and KID='" + std::string(kind) + "'" + std::string(condition));
    if (!lines) return std::nullopt;
    double profit = 0;
    for (int i = 1; i <= lines->GetCount(); ++i) {
      const Row line = lines->GetItem(i);
      const double cost = FiniteLeadingNumber(line.Get("CBDJ"));
      // Without this skip a line with cost price 0 would count its whole selling price as profit:
      // DJ 500 would add 500 per piece.
      if (IsZeroNumber(cost)) continue;
      const double pieces =
          kind == "1" ? PartLineChargedQuantity(line) : std::fabs(FiniteLeadingNumber(line.Get("SL")));
      // A price below cost lowers the sum: DJ 80 with CBDJ 100 and one piece adds -20.
      profit += (FiniteLeadingNumber(line.Get("DJ")) - cost) * pieces;
    }
    return profit;
  }

 private:
  TableGateway& gateway_;
  std::string staff_id_;
  MonthBounds month_;
};

// RowSet items count from 1. No rows give 0, so an empty month still yields a formula that can be
// evaluated.
double Sum(const RowSet& rows, std::string_view column) {
  double sum = 0;
  for (int i = 1; i <= rows.GetCount(); ++i) sum += FiniteLeadingNumber(rows.GetItem(i).Get(column));
  return sum;
}

// Replaces the placeholders in the text one after another and sends the result as arithmetic: with
// charges of 1000, "<人员类别:受理员_维修>*<收费金额>*0.02" becomes "1*1000*0.02", which is 20.
std::string RepairIntakeCommission(TableGateway& gateway, MonthReader& reader, std::string formula,
                                   std::string_view date_field, int year, int month) {
  const auto orders = reader.Documents(date_field, "1", NotSettledByAnotherSheet("wxsj.JSID", year, month));
  if (!orders) return {};
  const double charged = Sum(*orders, "HJJE");
  formula = ReplacePlaceholder(formula, "人员类别:受理员_维修", "1");
  formula = ReplacePlaceholder(formula, "收费金额", FormatNumber(charged));
  formula = ReplacePlaceholder(formula, "检查费", FormatNumber(Sum(*orders, "JCF")));
  formula = ReplacePlaceholder(formula, "材料费", FormatNumber(Sum(*orders, "CLF")));
  // The part lines are read only when the formula asks for the profit, which saves a query
  // otherwise.
  if (Contains(formula, "<利润")) {
    // The settlement mark sits on the order, so the condition reaches it from the part line
    // through DJID. Lines of an order settled elsewhere thus drop out together with the order.
    const auto profit = reader.PartsProfit(
        "1",
        NotSettledByAnotherSheet(
            "(select wage_order.JSID from wxsj wage_order where wage_order.ID = wxmx.DJID)", year, month));
    if (!profit) return {};
    formula = ReplacePlaceholder(formula, "利润", FormatNumber(*profit));
  }
  // The fixed amount counts once for the month, whatever the number of orders: "1*1*15" is 15.
  if (Contains(formula, "<直提金额")) formula = ReplacePlaceholder(formula, "直提金额", "1");
  // The quota counts only when the month's charges exceed it.
  if (const auto quota = FindQuotaPlaceholder(formula); quota && charged - quota->first > kNumberTolerance)
    formula = ReplacePlaceholder(formula, quota->second, "1");
  // Clearing has to come last. What is still in angle brackets here, such as a quota of 5000 with
  // charges of exactly 5000 or a technician token, counts 0.
  return EvaluateOnServer(gateway, ClearPlaceholders(formula));
}

// A percentage term's number: "5%" is 5; a value without the percent sign keeps all its digits.
double Percentage(std::string value) {
  value = Trim(value);
  if (!value.empty() && value.back() == '%') value.pop_back();
  return FiniteLeadingNumber(value);
}

// Splits at "+" into terms and each term at "×" into token and value; a term without "×", such as
// the staff class, is skipped. Terms act from left to right, and a quota not passed or a fixed
// amount ends the reading at once, so their place in the formula matters.
std::string SalesCommission(MonthReader& reader, std::string_view formula) {
  const auto sales = reader.Documents("RQ", "3");
  if (!sales) return {};
  const double total = Sum(*sales, "HJJE");
  double result = 0;
  for (const std::string& term : Split(formula, "+")) {
    const std::vector<std::string> parts = Split(term, "×");
    if (parts.size() < 2) continue;
    const std::string& token = parts[0];
    const std::string& value = parts[1];
    // Sales equal to the quota do not pass it either, and whatever earlier terms added is dropped.
    if (Contains(token, "<维修定额>") && total - FiniteLeadingNumber(value) <= kNumberTolerance) return "0";
    // The value is returned as typed, not added: sales of 50000 with "<直提金额>×200+<收用户费>×3%" give
    // "200", not 1700.
    if (Contains(token, "<直提金额>")) return value;
    if (Contains(token, "<收用户费>")) result += total * Percentage(value) / 100;
    if (Contains(token, "<配件利润>")) {
      const auto profit = reader.PartsProfit("3");
      if (!profit) return {};
      result += *profit * Percentage(value) / 100;
    }
  }
  return FormatFixed(result, 2);
}

}  // namespace

std::string ComputeFormulaCommissions(TableGateway& gateway, std::string_view staff_id,
                                      std::string_view date_field, int year, int month) {
  const std::string id = SqlIdText(staff_id);
  // The ranges keep the bounds at four year digits and two month digits, which their comparison as
  // text relies on.
  if (!IsDateField(date_field) || month < 1 || month > 12 || year < 1 || year > 9999) return {};
  const Row staff = gateway.runner().SelectRow("select TCID from ygsj where ID='" + id + "'");
  const std::string scheme = staff.Get("TCID");
  if (FiniteLeadingNumber(scheme) <= kNumberTolerance) return {};

  MonthReader reader(gateway, id, Month(year, month));
  const auto schemes =
      reader.Rows("select * from tcgs where  ID ='" + SqlIdText(scheme) + "' and BH <>'0' ORDER BY ID");
  if (!schemes) return {};
  std::string result;
  for (int i = 1; i <= schemes->GetCount(); ++i) {
    const std::string formula = schemes->GetItem(i).Get("GSMX");
    // Tested first, so a formula holding both markers is read as repair intake. Should several
    // schemes come back, a later intake result replaces an earlier one, while the first sales
    // formula ends the loop.
    if (Contains(formula, kRepairIntakeMarker)) {
      result = RepairIntakeCommission(gateway, reader, formula, date_field, year, month);
    } else if (Contains(formula, kSalesMarker)) {
      return SalesCommission(reader, formula);
    }
  }
  return result;
}

std::string WageSheetNumber(int year, int month) {
  char number[16];
  std::snprintf(number, sizeof number, "%d%02d", year, month);
  return number;
}

// The inner table has its own alias so that "wxsj.JSID" in `mark` still means the outer order. An
// order without a mark, or whose sheet no longer exists, finds no row and stays in. So does one
// settled by this month's own sheet, which lets the month be computed again.
std::string NotSettledByAnotherSheet(std::string_view mark, int year, int month) {
  return " and not exists (select 1 from wxsj wage_sheet where wage_sheet.ID = " + std::string(mark) +
         " and wage_sheet.KID = '39' and wage_sheet.BH <> '" + WageSheetNumber(year, month) + "')";
}

// The search goes on behind the inserted text, so a `to` that contains `from` cannot loop. `from`
// must not be empty.
std::string ReplaceEvery(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Blanks have to go before CheckCommissionFormula looks at neighbouring characters: in "<保内> *
// <安装>" the blank after ">" would count as a missing operator.
std::string NormaliseCommissionFormula(std::string_view formula) {
  std::string text = ReplaceEvery(std::string(formula), " ", "");
  text = ReplaceEvery(text, "\u3000", "");
  text = ReplaceEvery(text, "\t", "");
  text = ReplaceEvery(text, "（", "(");
  return ReplaceEvery(text, "）", ")");
}

std::string CheckCommissionFormula(TableGateway& gateway, std::string_view formula,
                                   const std::function<void(const std::string&)>& show) {
  if (!Contains(formula, "<人员类别")) {
    show(std::string(kNoStaffClassText));
    return {};
  }
  // Parentheses are dropped so that the operators stand directly beside the angle brackets: ")*"
  // behind a placeholder becomes "*".
  std::string text = ReplaceEvery(ReplaceEvery(std::string(formula), "(", ""), ")", "");
  const auto is_operator = [](char c) { return c == '*' || c == '/' || c == '+' || c == '-'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Either end of the text needs no operator, but "<保内><安装>" is refused. Comparing single bytes
    // works because the bytes of a multi-byte UTF-8 character are never ASCII.
    const bool bad_after = text[i] == '>' && i + 1 < text.size() && !is_operator(text[i + 1]);
    const bool bad_before = text[i] == '<' && i > 0 && !is_operator(text[i - 1]);
    if (bad_after || bad_before) {
      show(std::string(kMissingOperatorText));
      return {};
    }
  }
  for (std::string_view name : {"收费金额", "检查费", "材料费", "利润"})
    text = ReplacePlaceholder(text, name, "1");
  // All the text between the brackets is the name, so "<维修定额*5000>" becomes 1 as a whole. A "<"
  // without its ">" ends the loop and stays in the text that goes to EvaluateOnServer.
  for (std::size_t open; (open = text.find('<')) != std::string::npos;) {
    const std::size_t close = text.find('>', open);
    if (close == std::string::npos) break;
    text = ReplacePlaceholder(text, text.substr(open + 1, close - open - 1), "1");
  }
  std::string value = EvaluateOnServer(gateway, text);
  if (value.empty()) show(std::string(kCannotEvaluateText));
  return value;
}

}  // namespace vz
