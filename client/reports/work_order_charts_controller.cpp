/*
 * Builds two grouped queries over wxsj and turns their rows into chart bars and grid cells, and
 * separately renders the HTML of the choice balloon. Both queries take their conditions from
 * RangeAndStore, so the same filter selects the same range and store in each; the category query
 * then narrows the orders further through its join. Each Run function builds its SQL, selects,
 * fetches the error text straight afterwards and only then walks the rows, which are counted from
 * 1.
 */
#include "client/reports/work_order_charts_controller.h"

#include "client/data/data_service.h"
#include "client/reports/stat_report.h"
#include "common/row.h"
#include "common/text.h"

namespace vz {

namespace {

// Lowest top of the status chart's scale: a total of 3 is still drawn against 10, a total of 25
// against 25.
constexpr int kChartMinimumTop = 10;

// The column name goes into the SQL unquoted, so a name that is not a plain column name is
// replaced by RQ. The text ends without a space; what follows must bring its own.
std::string RangeAndStore(const WorkOrderStatsFilter& filter) {
  const std::string date_field = IsPlainColumnName(filter.date_field) ? filter.date_field : "RQ";
  return StatDateRangeCondition(date_field, filter.start, filter.end) + " and KID ='1'" +
         StatStoreCondition(filter.store_id);
}

std::string Amount(double value) {
  return FormatFixed(value, 2);
}

}  // namespace

// The wxyg rows are summed per DJID before the join, so each order meets one row at most. Joined
// directly, an order with HJJE 100 and two technicians would count as 2 orders and 200. The inner
// join is also what leaves out orders without a wxyg row.
std::string CategoryAnalysisSql(const WorkOrderStatsFilter& filter, std::string_view group_column) {
  const std::string g = IsPlainColumnName(group_column) ? std::string(group_column) : "DQPP";
  return "SELECT " + g +
         ",COUNT(*) AS COUNT,SUM(HJJE) AS HJJE,SUM(YHHJ) AS YHHJ,SUM(CJHJ) AS CJHJ,SUM(CLF) AS CLF,SUM(QTF) AS "
         "QTF,SUM(yg.TC) AS TC,SUM(yg.QTTC) AS QTTC FROM wxsj JOIN (SELECT DJID, SUM(wxyg.WXYTC) AS "
         "TC,sum(wxyg.WXYQTTC) AS QTTC  FROM wxyg GROUP BY DJID)  AS yg ON wxsj.id=yg.djid where  " +
         RangeAndStore(filter) + " GROUP BY " + g + " order by " + g + " desc";
}

CategoryAnalysisResult RunCategoryAnalysis(DataService& data, const WorkOrderStatsFilter& filter,
                                           std::string_view group_column) {
  CategoryAnalysisResult result;
  result.chart.title = "维修分类统计";
  // Must fall back just as CategoryAnalysisSql does, because g is also the key under which each
  // row's group value is read.
  const std::string g = IsPlainColumnName(group_column) ? std::string(group_column) : "DQPP";
  const RowSet rows = data.SelectRows(CategoryAnalysisSql(filter, g), 0);
  result.error = data.GetLastError();
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const long long count = static_cast<long long>(FiniteLeadingNumber(row.Get("COUNT")));
    result.chart.bars.push_back({row.Get(g), double(count)});
    // The maximum starts at StatChart's default of 10, so it only grows once a group has more than
    // 10 orders.
    if (count > result.chart.maximum) result.chart.maximum = int(count);
    const double total = FiniteLeadingNumber(row.Get("HJJE"));
    const double parts = FiniteLeadingNumber(row.Get("CLF"));
    const double other = FiniteLeadingNumber(row.Get("QTF"));
    const double commission = FiniteLeadingNumber(row.Get("TC")) + FiniteLeadingNumber(row.Get("QTTC"));
    // Stored amounts are passed on as text; only the derived ones are formatted. With HJJE 100,
    // CLF 30, QTF 10 and commission 10, the last three cells are 10.00, 60.00 and 50.00.
    result.rows.push_back({std::to_string(i), row.Get(g), std::to_string(count), row.Get("CJHJ"), row.Get("YHHJ"),
                           row.Get("HJJE"), row.Get("CLF"), row.Get("QTF"), Amount(commission),
                           Amount(total - parts - other), Amount(total - parts - other - commission)});
  }
  return result;
}

// No join here, so orders without technicians are counted too.
std::string StatusStatsSql(const WorkOrderStatsFilter& filter) {
  return "select count(*) as sl ,HHZT from wxsj where  " + RangeAndStore(filter) +
         " group by HHZT order by HHZT desc";
}

StatusStatsResult RunStatusStats(DataService& data, const WorkOrderStatsFilter& filter) {
  StatusStatsResult result;
  result.chart.title = "维修月盘点";
  const RowSet rows = data.SelectRows(StatusStatsSql(filter), 0);
  result.error = data.GetLastError();
  long long total = 0;
  // Holds the first place for the total, which is known only after the loop; without rows it stays
  // the single bar, at 0.
  result.chart.bars.push_back({"总数", 0});
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const long long count = static_cast<long long>(FiniteLeadingNumber(row.Get("sl")));
    total += count;
    result.chart.bars.push_back({row.Get("HHZT"), double(count)});
  }
  result.chart.bars.front().value = double(total);
  result.chart.maximum = total > kChartMinimumTop ? int(total) : kChartMinimumTop;
  return result;
}

std::string ChoiceBalloonHtml(const std::vector<std::string>& items, int columns, bool column_flag) {
  const int count = int(items.size());
  if (count == 0) return "<table border=1><tr><td>无可显示内容</td></tr></table>";
  // Integer division: 9 items give one column, 25 give two, 30 give three.
  if (columns == 0 || !column_flag) columns = count >= 10 ? count / 10 : 1;
  // Catches a negative column count handed in with the flag set.
  if (columns < 1) columns = 1;
  std::string cells;
  for (int i = 1; i <= count; ++i) {
    const std::string& item = items[std::size_t(i - 1)];
    const std::size_t first = item.find('\'');
    const std::string caption = item.substr(0, first);
    std::string code;
    if (first != std::string::npos) {
      const std::size_t second = item.find('\'', first + 1);
      code = item.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    // An item without quotes, or with nothing between them, serves as its own code.
    if (code.empty()) code = caption;
    const std::string shown = " " + caption + " ";
    // Must be tested before the code: a bare "-" has also become its own code and would otherwise
    // turn into a grey cell.
    if (caption == "-") {
      cells += "<td bgcolor=16777215><font size=9pt>-------------</font></td>";
    } else if (code == "-") {
      cells += "<td bgcolor=16777215><font size=11pt color = 12632256>" + shown +
               "</font><br><font size=9pt  color=15527148>-------------------------</font></td>";
    } else {
      cells += "<td bgcolor=16777215><a event=" + code + "><font size=11pt>" + shown +
               "</font></a><br><font size=9pt  color=12632256>-------------------------</font></td>";
    }
    // No break after the last item, so four items in two columns give two rows and no empty third.
    if (i % columns == 0 && i < count) cells += "</tr><tr>";
  }
  for (int filled = count; filled % columns != 0; ++filled) cells += "<td></td>";
  return "<table border=0><tr>" + cells + "</tr></table>";
}

std::string DateChoiceCaption(std::string_view code) {
  if (code == "RQ" || code == "PGRQ" || code == "WGRQ" || code == "FJRQ") return GetDateFieldCaption(code);
  return {};
}

}  // namespace vz
