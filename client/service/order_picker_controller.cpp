/*
 * Turns the picker's search fields into one select on wxsj, and the grid's rows into the text the
 * opener receives. It holds no state, so equal input gives equal text.
 */
#include "client/service/order_picker_controller.h"

#include "common/text.h"

namespace vz {

namespace {

// An empty field still gives like '%%', which every non-null text meets.
std::string Contains(std::string_view column, std::string_view typed) {
  return " and " + std::string(column) + " like '%" + EscapeSqlLike(typed) + "%'";
}

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

}  // namespace

std::string OrderPickerDateField(std::string_view stored) {
  return UpperAscii(stored) == "FJRQ" ? "FJRQ" : "WGRQ";
}

std::string OrderPickerDateLabel(std::string_view stored) {
  return OrderPickerDateField(stored) == "FJRQ" ? "发件日期" : "完工日期";
}

std::string OrderPickerQuery(const OrderPickerSearch& s) {
  std::string sql = " select * from wxsj where KHXM like '%" + EscapeSqlLike(s.customer) + "%'";
  sql += Contains("DQPP", s.brand) + Contains("DQLB", s.category) + Contains("DQXH", s.model) +
         Contains("BH", s.number) + Contains("CPBH", s.factory_number) + Contains("WXYXM", s.technician) +
         Contains("BX", s.warranty) + Contains("DJLX", s.order_type) + Contains("HHZT", s.status) +
         Contains("GMSD", s.store);
  sql += " and HHZT<> '取消'" + s.opener_condition;
  if (s.partner_id > 0) sql += " and JSDWID = '" + std::to_string(s.partner_id) + "'";
  const std::string field = OrderPickerDateField(s.stored_date_field);
  // The dates are compared with a time appended to the end day, so an order finished at 15:30 on
  // that day is still found.
  sql += " and " + field + ">= '" + EscapeSqlText(s.start) + "' and " + field + "<= '" + EscapeSqlText(s.end) +
         " 23:59'";
  return sql + " order by ID";
}

std::string OrderPickerAnswer(const std::vector<OrderPickerRow>& rows, int cursor_row) {
  std::string picked;
  for (const OrderPickerRow& row : rows) {
    const long long id = LeadingInteger(row.id);
    // An unreadable or non-positive ID is skipped even when ticked.
    if (!row.ticked || id <= 0) continue;
    picked += (picked.empty() ? "" : "#") + std::to_string(id);
  }
  // Grid row 1 is rows[0]; the title row 0 and -1 pick nothing.
  if (picked.empty() && cursor_row >= 1 && cursor_row <= int(rows.size())) {
    const long long id = LeadingInteger(rows[std::size_t(cursor_row - 1)].id);
    if (id > 0) picked = std::to_string(id);
  }
  return picked;
}

}  // namespace vz
