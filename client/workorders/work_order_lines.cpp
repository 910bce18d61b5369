/*
 * Turns the editor's IDs and typed texts into SQL conditions, statements and JSON defaults, and
 * runs the lookups that need them. The free functions only build text and keep no state; the
 * controller's methods pass that text to the gateway or the data service and hold nothing but
 * references, so both objects must outlive the controller. An empty condition means there is
 * nothing to look up, and the methods then return an empty result without asking the server.
 * Values are made harmless before they are joined in: IDs mostly as the number they read as, typed
 * texts by escaping.
 */
#include "client/workorders/work_order_lines.h"

#include <cstdio>

#include "client/data/data_service.h"
#include "client/documents/customer_fields.h"
#include "client/documents/table_gateway.h"
#include "client/workorders/work_order_controller.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

std::string IdText(long long id) {
  return std::to_string(id);
}

// Empty pieces are skipped, so "|7|9||" gives 7 and 9. Once the last piece is taken, start lies
// beyond the end and the loop stops.
std::vector<std::string> SplitIds(std::string_view ids) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= ids.size()) {
    std::size_t end = ids.find('|', start);
    if (end == std::string_view::npos) end = ids.size();
    if (end > start) pieces.emplace_back(ids.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// A JSON string literal of a text.
std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Six characters and the closing zero fit into the eight bytes. The casts to unsigned char
      // matter: where char is signed, the bytes of Chinese text are negative and would otherwise
      // be taken for control characters.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

std::string SettlementForWarranty(std::string_view warranty_state) {
  return std::string(SettlementOfNewLine(warranty_state));
}

std::string PartCodeCondition(std::string_view key, std::string_view typed) {
  // The key goes into the statement unescaped as a column name, so only these two fixed names may
  // pass.
  if (key != "BH" && key != "PJCB") return {};
  return " where " + std::string(key) + " ='" + EscapeSqlText(typed) + "'";
}

std::string WarehouseListCondition(const std::vector<std::string>& staff_ids,
                                   std::string_view remembered_id) {
  std::string technicians;
  for (const std::string& id : staff_ids) {
    if (PositiveId(id) > 0) technicians += " or SXYGID ='" + IdText(PositiveId(id)) + "'";
  }
  // This check must come before the remembered warehouse is added, or that one alone would make a
  // list for an order without technicians.
  if (technicians.empty()) return {};
  // Replaces the first " or ", four characters long, by the opening bracket: " or SXYGID ='3'"
  // becomes " and (SXYGID ='3'". The bracket keeps the alternatives under the SX2 and XS
  // conditions, as AND binds tighter than OR.
  technicians.replace(0, 4, " and (");
  if (PositiveId(remembered_id) > 0) technicians += " or ID ='" + IdText(PositiveId(remembered_id)) + "'";
  return " where SX2 ='0' and XS <> '真'" + technicians + ")";
}

std::string IdListCondition(std::string_view ids) {
  std::string condition;
  for (const std::string& id : SplitIds(ids)) {
    // A piece that is no positive number becomes ID ='0' and is not left out, so a non-empty pick
    // never ends up as an empty condition.
    condition += (condition.empty() ? " where ID ='" : " or ID ='") + IdText(PositiveId(id)) + "'";
  }
  return condition;
}

std::string LinkedDocumentDefaults(const LinkedDocumentInput& input) {
  std::string json = "{\"GDID\":" + JsonText(input.order_id) + ",\"GDBH\":" + JsonText(input.order_number);
  // The optional keys are left out altogether when their ID is not above 0, so the reader finds no
  // key instead of a zero.
  if (PositiveId(input.first_staff_id) > 0) json += ",\"YJYGID\":" + JsonText(input.first_staff_id);
  if (PositiveId(input.warehouse_id) > 0) json += ",\"TOKFID\":" + JsonText(input.warehouse_id);
  std::string parts;
  for (const std::string& id : input.part_ids) {
    // Each ID brings its own comma in front, so 12 and 40 give ",12,40"; the leading comma belongs
    // to the value.
    if (PositiveId(id) > 0) parts += "," + IdText(PositiveId(id));
  }
  if (!parts.empty()) json += ",\"PJIDS\":" + JsonText(parts);
  return json + "}";
}

std::string StaffSearchQuery(const StaffSearch& search) {
  std::string excluded;
  // These IDs are escaped as text and not read as numbers, so a blank one only adds the condition
  // ID<>''.
  for (const std::string& id : search.excluded_ids) {
    excluded += " and ygsj.ID<>'" + EscapeSqlText(id) + "'";
  }
  if (search.own_store_only && PositiveId(search.store_id) > 0) {
    excluded += StoreOrSharedCondition("ygsj.MDID", PositiveId(search.store_id));
  }
  // The LIKE escaping also covers the wildcards, so a typed % or _ matches itself.
  const std::string text = EscapeSqlLike(search.text);
  if (search.with_load) {
    // Both halves of the union use this one text, so they filter the staff alike. The columns
    // carry their table name because the first half joins three tables.
    const std::string where = " WHERE QXZID='真' AND  ygsj.XS<>'真' AND ( ygsj.BH LIKE '%" + text +
                              "%' OR  ygsj.MC LIKE '%" + text + "%' OR  ygsj.SPYM LIKE '%" + text + "%') " +
                              excluded;
    // The joins of the first half drop staff without an order in state 在修; the second half brings
    // them in with a count of '0', and the outer grouping leaves one row per person.
    return "SELECT * FROM ((SELECT  COUNT(wxsj.id) AS count,ygsj.MC,ygsj.BH,ygsj.ID FROM ((ygsj JOIN wxyg ON "
           "ygsj.id = wxyg.ygid) JOIN wxsj ON wxsj.id = wxyg.djid AND  HHZT='在修')  " +
           where + " GROUP BY ygsj.id) UNION (SELECT '0',ygsj.MC,ygsj.BH,ygsj.ID FROM ygsj " + where +
           ")) T GROUP BY T.ID ORDER BY T.MC";
  }
  return "select * from ygsj where QXZID='真' and XS<>'真' and (BH like '%" + text + "%' or MC like '%" +
         text + "%' or SPYM like '%" + text + "%')" + excluded + " order by MC";
}

WorkOrderLinesController::WorkOrderLinesController(DataService& data, TableGateway& gateway)
    : data_(data), gateway_(gateway) {}

Row WorkOrderLinesController::FindPartByCode(std::string_view key, std::string_view typed) {
  const std::string condition = PartCodeCondition(key, typed);
  if (condition.empty()) return {};
  return gateway_.FindPart(condition);
}

RowSet WorkOrderLinesController::Warehouses(const std::vector<std::string>& staff_ids,
                                            std::string_view remembered_id) {
  const std::string condition = WarehouseListCondition(staff_ids, remembered_id);
  if (condition.empty()) return {};
  return gateway_.ListWarehouses(condition);
}

bool WorkOrderLinesController::IsStaffWarehouse(std::string_view warehouse_id) {
  std::string condition = "ID = '" + IdText(PositiveId(warehouse_id)) + "'";
  return data_.LookupValue("kfsj", "SX1", condition) == "1";
}

std::string WorkOrderLinesController::LinkedDocumentId(std::string_view order_id, std::string_view kind_id) {
  std::string condition =
      "GDID = '" + IdText(PositiveId(order_id)) + "' and KID = '" + IdText(PositiveId(kind_id)) + "'";
  return data_.LookupValue("wxsj", "ID", condition);
}

std::string WorkOrderLinesController::LentPartIds(std::string_view order_id) {
  const RowSet lines = data_.SelectRows(
      "select * from wxmx where GDID = '" + IdText(PositiveId(order_id)) + "' AND KID = '15' AND ZT =''", 0);
  // A failed read gives the same empty text as an order without such lines, so callers cannot tell
  // the two apart from the result.
  if (!data_.GetLastError().empty()) return {};
  std::string ids;
  // RowSet items are counted from 1, so the last index is GetCount() itself.
  for (int i = 1; i <= lines.GetCount(); ++i) {
    ids += (ids.empty() ? "" : "|") + lines.GetItem(i).Get("PJID");
  }
  return ids;
}

RowSet WorkOrderLinesController::ServiceItems(std::string_view ids) {
  const std::string condition = IdListCondition(ids);
  if (condition.empty()) return {};
  return gateway_.ListServiceItems(condition);
}

RowSet WorkOrderLinesController::SearchStaff(const StaffSearch& search) {
  return gateway_.QueryEmployees(StaffSearchQuery(search));
}

}  // namespace vz
