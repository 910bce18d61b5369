/*
 * Turns the chosen filter into one grouped query and its returned rows into finished grid texts.
 * The caller puts the query and a page size into the PageState first; loading then sets the page,
 * runs the query and formats row by row. The column aliases in the SELECT are the keys the
 * formatting reads, so both must change together.
 */
#include "client/reports/technician_stats_controller.h"

#include "client/data/data_service.h"
#include "client/reports/stat_report.h"
#include "client/shell/paging_footer.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {

namespace {

// Ends in "wxsj." so that the date column can follow directly. The join yields a row per
// technician of an order, so an order shared by two counts for both. TIMESTAMPDIFF drops part
// hours: 12 h 59 min is 12 and falls into fin12h, 13 h into fin1224h. Without a completion date
// the difference is NULL and no bucket counts the order.
constexpr std::string_view kTechnicianStatsHead =
    "SELECT ygsj.ID, ygsj.MC,SUM(wxyg.wxytc+wxyg.wxyqttc) as TC,COUNT(*) AS COUNT,SUM(CASE wxsj.hhzt='在修'  "
    "WHEN 1 THEN 1 ELSE '0' END) AS 在修量,SUM(CASE TIMESTAMPDIFF(HOUR,'2000-01-01',wxsj.WGRQ)>0  WHEN 1 THEN 1 "
    "ELSE '0' END) AS 修复量,SUM(CASE TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)<=12 WHEN 1 THEN 1 ELSE '0' END) AS "
    "fin12h ,SUM(CASE TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)>12 AND TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)<=24 "
    "WHEN 1 THEN 1 ELSE '0' END) AS fin1224h,SUM(CASE TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)>24 AND "
    "TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)<=48  WHEN 1 THEN 1 ELSE '0' END) AS fin2448h,SUM(CASE "
    "TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)>48 AND TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)<=72 WHEN 1 THEN 1 "
    "ELSE '0' END) AS fin4872h,SUM(CASE TIMESTAMPDIFF(HOUR,wxsj.PGRQ,wxsj.WGRQ)>72  WHEN 1 THEN 1 ELSE '0' END) "
    "AS fin72h FROM ((wxsj JOIN wxyg ON wxsj.id=wxyg.djid) JOIN ygsj ON ygsj.id=wxyg.ygid) WHERE wxsj.";

std::string Percent(double value) {
  return FormatFixed(value, 2) + "%";
}

}  // namespace

std::string TechnicianStatsSql(const TechnicianStatsFilter& filter) {
  // A column name cannot be quoted like a value, so anything but a plain name falls back to RQ.
  const std::string code = IsPlainColumnName(filter.date_field) ? filter.date_field : "RQ";
  std::string condition = " and KID ='1'";
  // The staff scope replaces the store: staff 8902 with store 8805 filters on YGID alone. With
  // neither above 0, no such condition is added.
  if (filter.own_staff_id > 0) {
    condition += " and wxyg.YGID='" + std::to_string(filter.own_staff_id) + "'";
  } else if (filter.store_id > 0) {
    condition += " and wxsj.MDID='" + std::to_string(filter.store_id) + "'";
  }
  // Ordered by the technician so that pages neither repeat nor skip one.
  return std::string(kTechnicianStatsHead) + code + " >='" + FormatDateText(filter.start, 0) + "' and  wxsj." + code +
         " <='" + FormatDateText(filter.end, 1) + "'" + condition + " GROUP BY wxyg.ygid ORDER BY wxyg.ygid";
}

// For 2 of 3 completed this gives "2(66.67%)"; the divisor of 1 turns 0 of 0 into "0(0.00%)"
// instead of a division by zero.
std::string TechnicianBucketCell(std::string_view count, double completed) {
  const double shown = FiniteLeadingNumber(count);
  return FormatNumber(shown) + "(" + Percent(shown * 100 / (completed == 0 ? 1 : completed)) + ")";
}

// The order of the cells must match the columns the window sets up, with the ID last.
std::vector<std::string> TechnicianStatsCells(const Row& row) {
  const double completed = FiniteLeadingNumber(row.Get("修复量"));
  const double orders = FiniteLeadingNumber(row.Get("COUNT"));
  std::vector<std::string> cells = {row.Get("MC"), row.Get("TC"), row.Get("COUNT"), row.Get("在修量"), row.Get("修复量")};
  for (const char* bucket : {"fin12h", "fin1224h", "fin2448h", "fin4872h", "fin72h"})
    cells.push_back(TechnicianBucketCell(row.Get(bucket), completed));
  // 6 completed of 7 orders give 85.71%.
  cells.push_back(Percent(completed * 100 / (orders == 0 ? 1 : orders)));
  cells.push_back(row.Get("ID"));
  return cells;
}

TechnicianStatsPage LoadTechnicianStatsPage(DataService& data, PageState& state, int page) {
  TechnicianStatsPage shown;
  state.SetPage(page);
  const Pager pager = data.QueryPage(state);
  // The footer is built even after an error, so the caller has one to show; only the rows stay
  // empty.
  shown.error = data.GetLastError();
  shown.footer_html = BuildPagerHtml(pager);
  if (!shown.error.empty()) return shown;
  const RowSet rows = pager.GetRows();
  // Items are counted from 1.
  for (int i = 1; i <= rows.GetCount(); ++i) shown.rows.push_back(TechnicianStatsCells(rows.GetItem(i)));
  return shown;
}

}  // namespace vz
