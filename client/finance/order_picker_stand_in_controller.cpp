/*
 * Builds the select for the order list and turns the listed rows back into one ID string. Both
 * functions work only from their arguments and keep no state.
 */
#include "client/finance/order_picker_stand_in_controller.h"

#include "common/text.h"

namespace vz {

std::string OrderPickerStandInQuery(std::string_view partner_id, std::string_view condition) {
  std::string sql = "select * from wxsj where KID='1' and (HHZT is null or HHZT<> '取消')";
  if (const long long partner = LeadingInteger(partner_id); partner > 0)
    sql += " and JSDWID = '" + std::to_string(partner) + "'";
  return sql + std::string(condition) + " order by ID desc limit 0," + std::to_string(kOrderPickerStandInRows);
}

std::string PickedOrderIds(const std::vector<PickerRow>& rows, int cursor_row) {
  std::string picked;
  for (const PickerRow& row : rows) {
    if (!row.ticked || LeadingInteger(row.id) <= 0) continue;
    picked += (picked.empty() ? "" : "#") + std::to_string(LeadingInteger(row.id));
  }
  // Nothing usable was ticked. Grid row 0 holds the titles, so cursor_row 3 means rows[2]; a
  // cursor outside the orders leaves the answer empty.
  if (picked.empty() && cursor_row >= 1 && cursor_row <= int(rows.size())) {
    const long long id = LeadingInteger(rows[std::size_t(cursor_row - 1)].id);
    if (id > 0) picked = std::to_string(id);
  }
  return picked;
}

}  // namespace vz
