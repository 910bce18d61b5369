/*
 * Turns a comma-joined settings text into four limits and back, and builds the two statistics
 * statements that use them. A window loads the limits into a Row and later hands the same Row back
 * to save its pair, so that Row carries both the row's ID and the values the window showed. The
 * statement builders only return text: the caller puts it into a PageState, and LoadAssessmentPage
 * runs it and turns each row into cells through the matching cells function. Data errors are read
 * from GetLastError right after the call they belong to.
 */
#include "client/staff/assessment_controller.h"

#include <cmath>

#include "client/data/data_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"
#include "client/shell/paging_footer.h"
#include "common/text.h"

namespace vz {

namespace {

// The order is that of the parts in SZ: the informants' pair at 0 and 1, the technicians' at 2 and
// 3.
constexpr const char* kLimitNames[] = {"csl1", "csl2", "csl3", "csl4"};

// Empty parts are kept, so the result has one part more than there are commas: "5,,7" gives "5",
// "", "7", and an empty text gives one empty part.
std::vector<std::string> SplitLimits(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// A text without exactly four parts leaves the row as it was, so a damaged SZ sets no csl field at
// all.
void SetLimits(Row& row, std::string_view text) {
  const std::vector<std::string> parts = SplitLimits(text);
  if (parts.size() != 4) return;
  for (std::size_t i = 0; i < 4; ++i) row.Set(kLimitNames[i], parts[i]);
}

// The store or own-row condition both statements end with.
std::string ScopeCondition(const AssessmentScope& scope, std::string_view staff_column) {
  // The staff condition replaces the store condition. The column is passed in because the
  // informant stands on the order itself, while technicians are linked through wxyg.
  if (scope.own_staff_id > 0)
    return " and " + std::string(staff_column) + "='" + std::to_string(scope.own_staff_id) + "'";
  if (scope.store_id > 0) return " and wxsj.MDID='" + std::to_string(scope.store_id) + "'";
  return {};
}

// An order still in repair carries no completion or the zero date, both of which read as texts before
// any day: only completed orders are assessed.
constexpr std::string_view kCompleted = " AND wxsj.WGRQ >='1900-01-01'";

// The start bounds the chosen date but the end bounds the completion: with May as the period, an
// order dispatched on April 30 and completed on May 2 is left out.
std::string Period(const AssessmentScope& scope, std::string_view start_column) {
  return " WHERE wxsj." + std::string(start_column) + " >='" + FormatDateText(scope.start, 0) +
         "' AND  wxsj.WGRQ <='" + FormatDateText(scope.end, 1) + "'" + std::string(kCompleted);
}

}  // namespace

Row LoadAssessmentThresholds(DataService& data, TableGateway& gateway, std::string_view key, std::string& error) {
  const std::string escaped = EscapeSqlText(key);
  Row row = data.SelectRow("select ID,SZ from sysinfo where BH ='" + escaped + "'");
  error = data.GetLastError();
  if (!error.empty()) return Row();
  if (row.GetID() >= 1) {
    SetLimits(row, row.Get("SZ"));
    return row;
  }
  const std::string id = gateway.InsertConfigRowFromText(" BH = '" + escaped + "',SZ = '" +
                                                         std::string(kDefaultThresholds) + "'");
  error = data.GetLastError();
  if (!error.empty()) return Row();
  // If the insert gives back no usable ID and no error either, the row returned has no ID, and a
  // later save from it answers kThresholdRowMissingText.
  if (LeadingNumber(id) > kNumberTolerance) {
    row.SetID(LeadingInteger(id));
    row.Set("SZ", kDefaultThresholds);
    SetLimits(row, kDefaultThresholds);
  }
  return row;
}

std::optional<long long> ThresholdValue(std::string_view text) {
  // Read as every typed whole number is (full-width digits as ASCII): a count from 0 to 999999999.
  const std::optional<long long> value = WholeTypedInteger(text);
  if (!value || *value < 0 || *value > 999999999) return std::nullopt;
  return value;
}

// Missing rows and bad input are refused before the database is touched, and `thresholds` changes
// only after a successful write, so a refused save leaves it as the window showed it.
std::string SaveAssessmentThresholds(DataService& data, TableGateway& gateway, Row& thresholds, ThresholdPair pair,
                                     std::string_view first, std::string_view second) {
  if (thresholds.GetID() < 1) return std::string(kThresholdRowMissingText);
  const std::optional<long long> a = ThresholdValue(first);
  const std::optional<long long> b = ThresholdValue(second);
  if (!a || !b) return std::string(kThresholdInvalidText);
  const std::string id = std::to_string(thresholds.GetID());
  const std::size_t own = pair == ThresholdPair::kInformant ? 0 : 2;
  // Formatted from the parsed number, not copied from the input: " 7" becomes "7" and full-width
  // "１２" becomes "12", so only digits are joined into the statement.
  const std::string typed[] = {std::to_string(*a), std::to_string(*b)};
  // The other window may have saved its pair since this one opened: the text is written as stored when
  // the save runs, held so, with this window's pair put in, each limit held as the window showed it.
  std::string text;
  const std::string error = SaveWhileStoredTextMoves([&]() -> std::string {
    // The hash is read together with the text, so the hold in the batch below refers to the very
    // text the new limits are built from.
    Row stored = data.SelectRow("select ID,SZ," + StoredTextSha256("SZ") + " as SZSHA256 from sysinfo where ID ='" +
                                id + "'");
    if (std::string error = data.GetLastError(); !error.empty()) return error;
    if (stored.GetID() < 1) return std::string(kThresholdRowMissingText);
    SetLimits(stored, stored.Get("SZ"));
    std::vector<std::string> limits;
    for (const char* name : kLimitNames) {
      // When the stored text did not split into four parts its limits are empty, and the values
      // this window loaded stand in.
      const std::string value = stored.Get(name).empty() ? thresholds.Get(name) : stored.Get(name);
      // A stored limit that is no number cannot stay: it would break the other window's statistics.
      const std::optional<long long> limit = ThresholdValue(value);
      limits.push_back(limit ? std::to_string(*limit) : "5");
    }
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string shown = Trim(thresholds.Get(kLimitNames[own + i]));
      if (typed[i] != shown && limits[own + i] != shown) return std::string(kThresholdChangedText);
      limits[own + i] = typed[i];
    }
    text = limits[0] + "," + limits[1] + "," + limits[2] + "," + limits[3];
    (void)data.ExecuteBatch({StoredTextHold("sysinfo", stored.GetID(), "SZ", stored.Get("SZSHA256")),
                             "update sysinfo set SZ = '" + text + "' where ID ='" + id + "'"});
    // The batch's own result is dropped, so this text alone tells whether the limits were stored.
    return data.GetLastError();
  });
  if (!error.empty()) return error;
  thresholds.Set("SZ", text);
  thresholds.Set(kLimitNames[own], typed[0]);
  thresholds.Set(kLimitNames[own + 1], typed[1]);
  return {};
}

// The share is no true percentage when the count is not part of the base: 5 over 4 gives
// "5(125.00%)".
std::string AssessmentRateCell(std::string_view count, std::string_view base) {
  const double shown = FiniteLeadingNumber(count);
  const double of = FiniteLeadingNumber(base);
  return FormatNumber(shown) + "(" + FormatFixed(shown * 100 / (of == 0 ? 1 : of), 2) + "%)";
}

// TIMESTAMPDIFF counts whole units and the test is a strict ">": with a limit of 5 hours, 5:59 is
// not overdue and 6:01 is. Cancelled orders are left out of the valid and late counts, but their
// YZBM still adds to the points.
std::string InformantAssessmentSql(const InformantAssessmentFilter& filter) {
  // Any other value falls back to WXYGH, so the column name joined into the statement is one of
  // these two literals.
  const std::string f = filter.date_field == "PGRQ" ? "PGRQ" : "WXYGH";
  const std::string t1 = std::to_string(filter.overtime_minutes);
  const std::string t2 = std::to_string(filter.overdue_hours);
  // Ordered by the informant so that pages neither repeat nor skip one.
  return "SELECT ygsj.ID, ygsj.MC,SUM(YZBM) AS 积分,SUM(CASE wxsj.hhzt<>'取消'  WHEN 1 THEN 1 ELSE 0 END) AS "
         "有效单,SUM(CASE TIMESTAMPDIFF(MINUTE,wxsj." +
         f + ",wxsj.WGRQ) > " + t1 +
         " and wxsj.hhzt<>'取消'  WHEN 1 THEN 1 ELSE 0 END) AS 超时率,SUM(CASE TIMESTAMPDIFF(HOUR,wxsj." + f +
         ",wxsj.WGRQ)> " + t2 +
         " and wxsj.hhzt<>'取消' WHEN 1 THEN 1 ELSE 0 END) AS 超期率  FROM (wxsj JOIN ygsj ON ygsj.id=wxsj.ygid)" +
         Period(filter.scope, f) + " AND KID ='1'" + ScopeCondition(filter.scope, "wxsj.YGID") +
         " GROUP BY wxsj.YGID ORDER BY wxsj.YGID";
}

std::vector<std::string> InformantAssessmentCells(const Row& row) {
  const std::string valid = row.Get("有效单");
  return {"",
          row.Get("MC"),
          row.Get("积分"),
          FormatNumber(FiniteLeadingNumber(valid)),
          AssessmentRateCell(row.Get("超时率"), valid),
          AssessmentRateCell(row.Get("超期率"), valid),
          row.Get("ID")};
}

// The join through wxyg yields one row for each technician on an order, so an order worked on by
// two counts in full for both.
std::string TechnicianAssessmentSql(const TechnicianAssessmentFilter& filter) {
  std::string condition = " and KID ='1'" + ScopeCondition(filter.scope, "wxyg.YGID");
  if (const std::string name = Trim(filter.name); !name.empty())
    condition += " and ygsj.MC like '%" + EscapeSqlLike(name) + "%'";
  // These columns exist only when a state or brands are chosen. The state count includes cancelled
  // orders, the brand count does not.
  std::string extra;
  if (!filter.state.empty())
    extra += " , SUM(CASE wxsj.KHLX = '" + EscapeSqlText(filter.state) + "'  WHEN 1 THEN 1 ELSE 0 END) AS 录单状态";
  if (!filter.brands.empty()) {
    std::string test;
    for (const std::string& brand : filter.brands) test += "or wxsj.DQPP = '" + EscapeSqlText(brand) + "'";
    // substr(2) drops the first "or". The brackets are needed because "and" binds tighter than
    // "or": without them only the last brand would leave out cancelled orders.
    extra += " , SUM(CASE (" + test.substr(2) + ") and wxsj.hhzt<>'取消'  WHEN 1 THEN 1 ELSE 0 END) AS 品牌";
  }
  const std::string t3 = std::to_string(filter.first_hours);
  const std::string t4 = std::to_string(filter.second_hours);
  return "SELECT ygsj.ID, ygsj.MC,SUM(CASE wxsj.hhzt<>'取消'  WHEN 1 THEN 1 ELSE 0 END) AS 有效单,SUM(CASE "
         "TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ) > " +
         t3 +
         " and wxsj.hhzt<>'取消' WHEN 1 THEN 1 ELSE 0 END) AS 超期1,SUM(CASE TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ) > " +
         t4 + " and wxsj.hhzt<>'取消' WHEN 1 THEN 1 ELSE 0 END) AS 超期2 " + extra +
         "  FROM ((wxsj JOIN wxyg ON wxsj.id=wxyg.djid) JOIN ygsj ON ygsj.id=wxyg.ygid) WHERE wxsj.PGRQ >='" +
         FormatDateText(filter.scope.start, 0) + "' and  wxsj.WGRQ <='" + FormatDateText(filter.scope.end, 1) + "'" +
         std::string(kCompleted) + condition + " GROUP BY wxyg.ygid ORDER BY wxyg.ygid";
}

std::string TechnicianStateCaption(const TechnicianAssessmentFilter& filter) {
  return filter.state.empty() ? "录单状态" : filter.state;
}

std::string TechnicianBrandCaption(const TechnicianAssessmentFilter& filter) {
  if (filter.brands.empty()) return "品牌";
  std::string caption;
  for (const std::string& brand : filter.brands) caption += "," + brand;
  return caption;
}

// The state's share is taken of the brand count, while the two overdue shares are taken of the
// valid orders.
std::vector<std::string> TechnicianAssessmentCells(const Row& row) {
  const std::string valid = row.Get("有效单");
  return {"",
          row.Get("MC"),
          FormatNumber(FiniteLeadingNumber(valid)),
          AssessmentRateCell(row.Get("录单状态"), row.Get("品牌")),
          AssessmentRateCell(row.Get("超期1"), valid),
          AssessmentRateCell(row.Get("超期2"), valid),
          row.Get("品牌"),
          row.Get("ID")};
}

// `state` must already hold the statement and page size; it keeps the new page number even when
// the query fails. On an error neither rows nor footer are filled.
AssessmentPage LoadAssessmentPage(DataService& data, PageState& state, int page, const AssessmentCells& cells) {
  AssessmentPage shown;
  state.SetPage(page);
  const Pager pager = data.QueryPage(state);
  shown.error = data.GetLastError();
  if (!shown.error.empty()) return shown;
  shown.footer_html = BuildPagerHtml(pager);
  const RowSet rows = pager.GetRows();
  // Items of a RowSet are counted from 1.
  for (int i = 1; i <= rows.GetCount(); ++i) shown.rows.push_back(cells(rows.GetItem(i)));
  return shown;
}

}  // namespace vz
