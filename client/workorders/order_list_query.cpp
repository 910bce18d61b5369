#include "client/workorders/order_list_query.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>

#include "client/data/page_state.h"
#include "client/shell/date_texts.h"
#include "common/text.h"

namespace vz {
namespace {

// Keys come from stored layouts: only plain identifiers become column names.
bool IsPlainIdentifier(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string IdText(std::string_view text) {
  return std::to_string(std::max(0LL, LeadingInteger(text)));
}

bool IsPositiveId(std::string_view text) {
  return LeadingNumber(text) > 1e-7;
}

std::string Like(std::string_view value) {
  return "'%" + EscapeSqlLike(value) + "%'";
}

constexpr std::string_view kDateKeys[] = {"PGRQ", "WGRQ", "FJRQ", "GJRQ", "YYRQ", "QJRQ", "WXYGH", "SHRQ"};

std::string DateColumn(std::string_view stored) {
  const std::string upper = Upper(stored);
  for (std::string_view key : kDateKeys) {
    if (upper == key) return std::string(stored);
  }
  return "RQ";
}

std::string PanelConditions(const OrderQueryInput& input) {
  const auto& fields = input.search_fields;
  if (fields.size() < 4) return {};
  std::string w;
  if (input.date_range_on) {
    const std::string column = "wxsj." + DateColumn(input.date_key);
    w += " and " + column + ">= '" + EscapeSqlText(fields[0].value) + "' and " + column + "<= '" +
         EscapeSqlText(fields[1].value) + " 23:59'";
  }
  if (IsPositiveId(fields[2].data)) {
    w += " and wxsj.MDID = '" + IdText(fields[2].data) + "'";
  } else if (input.own_orders_only) {
    // The technicians' names are one blank-separated list: the operator's name must be a whole item
    // of it, so that a technician never sees the orders of another whose name contains his.
    w += " and concat(' ', WXYXM, ' ') like '% " + EscapeSqlLike(input.operator_name) + " %'";
  }
  if (IsPositiveId(fields[3].data)) w += " and wxsj.JSDWID = '" + IdText(fields[3].data) + "'";
  return w;
}

std::string StateConditions(const std::vector<std::string>& states) {
  std::string s;
  for (const std::string& state : states) {
    s += (s.empty() ? "HHZT = '" : " or HHZT = '") + EscapeSqlText(state) + "'";
  }
  return s.empty() ? std::string() : " and (" + s + ")";
}

std::string KeywordConditions(const OrderQueryInput& input) {
  if (input.keyword.empty() || input.keyword == kKeywordPrompt) return {};
  std::string k;
  for (const SearchFieldValue& field : input.advanced_fields) {
    if (!IsPlainIdentifier(field.key)) continue;
    k += (k.empty() ? "wxsj." : " or wxsj.") + SearchColumnOf(field.key) + " like " + Like(input.keyword);
  }
  return k.empty() ? std::string() : " and (" + k + ")";
}

std::string AdvancedConditions(const OrderQueryInput& input) {
  std::string w;
  for (const SearchFieldValue& field : input.advanced_fields) {
    if (Trim(field.value).empty() || !IsPlainIdentifier(field.key)) continue;
    if (field.key == "GDDH") {
      w += " and (GDDH like " + Like(field.value) + " or YDDH like " + Like(field.value) + ")";
    } else if (field.key == "YGID") {
      w += " and wxsj.YGID = '" + IdText(field.data) + "'";
    } else {
      w += " and wxsj." + SearchColumnOf(field.key) + " like " + Like(field.value);
    }
  }
  return w;
}

// Whether the advanced search holds a phone or a technician: few orders match either, and the list's
// index (wxsj_list) holds both. The server then finds those orders in the index's range of the list's
// dates and counts them in the same pass, where walking the orders by ID would read all of them; for
// other searches and the plain list the server keeps its own choice.
constexpr std::string_view kFindsFewFrom = " from wxsj ignore index (PRIMARY)";

bool FindsFewByIndex(const OrderQueryInput& input) {
  if (input.keyword_mode) return false;
  return std::any_of(input.advanced_fields.begin(), input.advanced_fields.end(),
                     [](const SearchFieldValue& f) {
                       return (f.key == "GDDH" || f.key == "YGID") && !Trim(f.value).empty();
                     });
}

std::optional<long long> MinutesOf(std::string_view text) {
  const std::optional<DateTime> date = ParseDateTime(text);
  if (!date || date->IsEmpty()) return std::nullopt;
  using namespace std::chrono;
  const year_month_day day{year{date->year}, month{static_cast<unsigned>(date->month)},
                           std::chrono::day{static_cast<unsigned>(date->day)}};
  return static_cast<long long>(sys_days(day).time_since_epoch().count()) * 1440 + date->hour * 60 +
         date->minute;
}

// Whether the condition reads a column that the list's index lacks (a keyword, a brand, a number or an
// address, the operator's own orders by WXYXM) over a long range or none. Through the index the server
// then reads each order of the range one by one to check it; reading the whole table in the order it
// is stored costs about a quarter of that per order, so past a quarter or so of the table the walk is
// the cheaper path. The date range stands for that share: a few months of a company's orders are read
// quicker through the index, five months and more by the walk (measured on two years of orders).
bool ReadsLongRangeBeyondIndex(const OrderQueryInput& input) {
  const bool own_orders =
      input.search_fields.size() >= 4 && !IsPositiveId(input.search_fields[2].data) && input.own_orders_only;
  bool beyond = own_orders;
  if (input.keyword_mode) {
    beyond = beyond || !KeywordConditions(input).empty();
  } else {
    beyond = beyond || std::any_of(input.advanced_fields.begin(), input.advanced_fields.end(),
                                   [](const SearchFieldValue& f) {
                                     return f.key != "GDDH" && f.key != "YGID" && !Trim(f.value).empty() &&
                                            IsPlainIdentifier(f.key);
                                   });
  }
  if (!beyond) return false;
  if (input.search_fields.size() < 4 || !input.date_range_on || DateColumn(input.date_key) != "RQ")
    return true;
  const std::optional<long long> from = MinutesOf(input.search_fields[0].value);
  const std::optional<long long> to = MinutesOf(input.search_fields[1].value);
  constexpr long long kLongRangeMinutes = 150LL * 24 * 60;
  return !from || !to || *to - *from >= kLongRangeMinutes;
}

std::string Columns(const std::vector<std::string>& keys) {
  std::string c = "ygsj.MC as ygmc";
  std::vector<std::string> selected;
  for (const std::string& key : keys) {
    if (!IsPlainIdentifier(key)) continue;
    c += ",wxsj." + SearchColumnOf(key);
    selected.push_back(Upper(key));
  }
  const auto has = [&](std::string_view key) {
    return std::find(selected.begin(), selected.end(), key) != selected.end();
  };
  if (!has("RQ")) c += ",RQ";
  if (!has("WGRQ")) c += ",WGRQ";
  if (!has("QJRQ")) c += ",QJRQ";
  if (!has("ID")) c += ",wxsj.ID as wxid";
  if (!has("HHZT")) c += ",HHZT";
  return c;
}

std::string Money(const Row& row, std::string_view name) {
  return FormatFixed(LeadingNumber(row.Get(name)), 2);
}

}  // namespace

std::string OrderListWord(std::string_view kind) {
  return kind == "1" ? "安装" : "维修";
}

std::string SearchColumnOf(std::string_view key) {
  return key == "DWID" ? "KHXM" : std::string(key);
}

std::string BuildOrderListQuery(const OrderQueryInput& input) {
  std::string w = " where KID ='1'";
  w += input.kind == "1" ? " and ZH ='1'" : " and (ZH is null or ZH<>'1')";
  w += PanelConditions(input);
  w += StateConditions(input.checked_states);
  w += input.keyword_mode ? KeywordConditions(input) : AdvancedConditions(input);
  // A hint changes the server's way to the rows, never the rows: the ordering by ID stays explicit. Both
  // name the key every table has, so that a database without the list's index still answers.
  const std::string_view from = FindsFewByIndex(input)             ? kFindsFewFrom
                                : ReadsLongRangeBeyondIndex(input) ? " from wxsj use index (PRIMARY)"
                                                                   : " from wxsj";
  return "select " + Columns(input.column_keys) + std::string(from) +
         " left join ygsj on wxsj.YGID = ygsj.ID " + w;
}

std::string OrderListOrdering(bool ascending, bool by_technician) {
  if (ascending) return " order by wxsj.id";
  // A technician's orders newest first, as the list shows them otherwise: with the ID as the last key
  // the pages neither repeat nor skip the orders of one technician.
  if (by_technician) return " order by wxsj.WXYXM, wxsj.id desc";
  return " order by wxsj.id desc";
}

std::string OrderListPageQuery(std::string_view list, std::string_view ordering, int offset, int count) {
  const std::string limit = " limit " + std::to_string(offset) + "," + std::to_string(count);
  // The select list is plain names and the tables follow it: the first " from " is the list's own.
  const std::size_t from = list.find(" from ");
  if (from == std::string_view::npos) return std::string(list) + std::string(ordering) + limit;
  const std::string_view columns = list.substr(0, from);
  const std::string_view tables = list.substr(from);
  // The page's IDs come from the list's own condition and ordering: the server finds and sorts them in
  // the list's index where it can, and reads only the page's orders in full after. The same pass counts
  // the list, so that no second statement reads its rows again.
  const std::string ids = "select wxsj.ID as page_id,count(*) over () as " + std::string(kPageTotalColumn) +
                          std::string(tables) + std::string(ordering) + limit;
  const std::string_view select = "select ";
  const std::string_view items = columns.starts_with(select) ? columns.substr(select.size()) : columns;
  return "select straight_join " + std::string(items) + ",page." + std::string(kPageTotalColumn) + " from (" +
         ids + ") as page join wxsj on wxsj.ID = page.page_id left join ygsj on wxsj.YGID = ygsj.ID" +
         std::string(ordering);
}

std::string ElapsedTimeText(std::string_view intake, std::string_view completed, std::string_view cancelled,
                            const DateTime& now) {
  if (MinutesOf(cancelled)) return {};
  const std::optional<long long> start = MinutesOf(intake);
  if (!start) return {};
  std::optional<long long> end = MinutesOf(completed);
  if (!end) end = MinutesOf(FormatDateText(now, 3));
  if (!end) return {};
  const long long hours = (*end - *start) / 60;
  const long long days = std::llround(static_cast<double>(hours) / 24.0);
  return std::to_string(days) + "/" + std::to_string(hours) + "小时";
}

std::string ConditionTail(std::string_view sql) {
  const std::size_t at = sql.find(" where ");
  return at == std::string_view::npos ? std::string() : std::string(sql.substr(at));
}

std::string OrderTotalsQuery(std::string_view tail) {
  // The text DJID meets the numeric ID as a number either way; handing the number out of the derived
  // table lets the server look each order's technicians up by key instead of comparing every order
  // with every group, which at 100,000 orders never ends. The groups stay those of the stored text.
  return "SELECT SUM(wxsj.JCF) AS jcf ,SUM(wxsj.CLF) AS clf  ,SUM(wxsj.QTF) AS qtf ,SUM(wxsj.HJJE) AS hjf "
         ",SUM(ifnull(b1.tc,0)) AS wxtc ,SUM(ifnull(b1.qttc,0)) AS wxqttc FROM wxsj  LEFT JOIN (SELECT "
         "djid+0 AS djid,SUM(wxytc) AS tc,SUM(wxyqttc) AS qttc FROM wxyg GROUP BY wxyg.djid) AS b1 ON "
         "wxsj.id=b1.djid " +
         std::string(tail);
}

std::string FooterWithTotals(std::string_view footer, const Row& totals) {
  const double net = LeadingNumber(totals.Get("hjf")) - LeadingNumber(totals.Get("wxtc")) -
                     LeadingNumber(totals.Get("wxqttc"));
  const std::string cells = "<td>                    </td><td> 检查费：" + Money(totals, "jcf") +
                            "</td><td> 材料费：" + Money(totals, "clf") + "</td><td> 其它费：" +
                            Money(totals, "qtf") + "</td><td> 合计费：" + Money(totals, "hjf") +
                            "</td><td> 去提成费：" + FormatFixed(net, 2) + "</td></tr></table>";
  constexpr std::string_view kClose = "</tr></table>";
  std::string html(footer);
  const std::size_t at = html.rfind(kClose);
  if (at == std::string::npos) return html + cells;
  return html.replace(at, kClose.size(), cells);
}

std::string MarkFooterRow(std::string_view footer, int page) {
  const std::string indicator = "当前第[" + std::to_string(page) + "]页";
  std::string html(footer);
  const std::size_t at = html.find(indicator);
  if (at == std::string::npos) return html;
  return html.insert(at + indicator.size(), " #");
}

std::string RowField(const Row& row, std::string_view name) {
  for (const std::string& spelling : {std::string(name), Upper(name), Lower(name)}) {
    const std::string value = row.Get(spelling);
    if (!value.empty()) return value;
  }
  return {};
}

}  // namespace vz
