// The texts behind the three work-order lists without widgets: the list's select with its conditions
// (kind, date range, store or own orders, settlement unit, ticked states, keyword or advanced fields),
// its ordering, the elapsed-time column, the money totals of the whole selection and the page marker
// of the footer. Every typed value is escaped where it is spliced; IDs are spliced as numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

struct DateTime;

inline constexpr std::string_view kKeywordPrompt = "输入搜索内容...";
inline constexpr std::string_view kSelectAllCaption = "全选";
inline constexpr std::string_view kDateBoxTag = "选日期";
inline constexpr std::string_view kElapsedColumnCaption = "处理";

// "安装" for the installation list (kind "1"), "维修" for every other kind.
std::string OrderListWord(std::string_view kind);

// One field of a search panel as the query reads it.
struct SearchFieldValue {
  std::string key;
  std::string value;  // as typed
  std::string data;   // the hidden value (a picked record's ID)
};

struct OrderQueryInput {
  std::string kind;
  // The search panel's first four fields: date from, date to, store, settlement unit. Fewer than four
  // fields add none of their conditions.
  std::vector<SearchFieldValue> search_fields;
  bool date_range_on = true;
  std::string date_key = "RQ";  // sys.ini "查询日期" / "维修查询日期"
  // Right 90010: without a chosen store the operator sees only the orders that name him.
  bool own_orders_only = false;
  std::string operator_name;
  std::vector<std::string> checked_states;  // captions of the ticked state boxes, in strip order
  bool keyword_mode = true;                 // the keyword box shows, else the advanced head
  std::string keyword;
  std::vector<SearchFieldValue> advanced_fields;
  std::vector<std::string> column_keys;  // LM of the list's column descriptors, in order
};

// The list's select without ordering: "select " + columns + " from wxsj left join ygsj on ... where ...".
std::string BuildOrderListQuery(const OrderQueryInput& input);

// " order by wxsj.id", " order by wxsj.WXYXM, wxsj.id desc" or " order by wxsj.id desc".
std::string OrderListOrdering(bool ascending, bool by_technician);

// One page of the list (a select of BuildOrderListQuery and its ordering): the page's IDs found by the
// list's condition and ordering first, with the list's row count (kPageTotalColumn, last on each row),
// then only those orders read and joined with their technician.
// The same rows in the same order as the select + ordering + " limit offset,count".
std::string OrderListPageQuery(std::string_view list, std::string_view ordering, int offset, int count);

// The column a search field's key stands for: "DWID" means the customer's name "KHXM".
std::string SearchColumnOf(std::string_view key);

// Column 0 of a row: (whole hours / 24, rounded) + "/" + whole hours + "小时", counted from the intake
// date to the completion date, or to now while the order is open; empty for a cancelled order or an
// intake date that is no date.
std::string ElapsedTimeText(std::string_view intake, std::string_view completed, std::string_view cancelled,
                            const DateTime& now);

// The SQL from the first " where " on (conditions and ordering); empty when there is none.
std::string ConditionTail(std::string_view sql);

// The sums of the selection. Orders without technician rows count with a commission of 0.
std::string OrderTotalsQuery(std::string_view tail);
// The footer with the totals' cells put before the "</tr></table>" that closes it.
std::string FooterWithTotals(std::string_view footer, const Row& totals);

// The footer with " #" after the page indicator "当前第[" + page + "]页": where the parts panel shows
// the current row.
std::string MarkFooterRow(std::string_view footer, int page);

// A value of a reply row by its column name in any of its spellings (as given, upper or lower case).
std::string RowField(const Row& row, std::string_view name);

}  // namespace vz
