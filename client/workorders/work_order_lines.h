// The editor's part, service and technician lines without widgets: the conditions and statements of
// the part lookup, the warehouse list, the service pick and the staff chooser, the defaults a linked
// stock document starts from, and the reads behind them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

inline constexpr std::string_view kChooseWarehouseText = "请选择库房!";
inline constexpr std::string_view kStaffChooserCaption = "员工选择";
inline constexpr std::string_view kLendKindId = "15";
inline constexpr std::string_view kReturnKindId = "16";
inline constexpr std::string_view kMissingPartKindId = "31";
// Where the goods document window finds the defaults of a document linked to a work order.
inline constexpr std::string_view kLinkedDocumentDefaultsParam = "g_goodsDocumentPrefill";

// The settlement side an inserted line takes from the order's warranty state.
std::string SettlementForWarranty(std::string_view warranty_state);

// " where " + key + " ='" + the typed code + "'" for the code keys BH and PJCB; "" for any other key.
std::string PartCodeCondition(std::string_view key, std::string_view typed);

// The warehouses the technicians may draw from: their own staff warehouses, plus the one chosen
// before. "" when no technician ID is a number above 0 (the list stays empty).
std::string WarehouseListCondition(const std::vector<std::string>& staff_ids, std::string_view remembered_id);

// " where ID ='a'" for one ID, " where ID ='a' or ID ='b'" for several ("|"-separated); "" for none.
std::string IdListCondition(std::string_view ids);

// What a lend, return or missing-part document linked to the order starts from.
struct LinkedDocumentInput {
  std::string order_id;
  std::string order_number;
  std::string first_staff_id;  // the first technician row's staff ID
  std::string warehouse_id;    // given only when it is to go into TOKFID
  std::vector<std::string> part_ids;
};
// The JSON object text GDID, GDBH, YJYGID, TOKFID, PJIDS (each only as it applies).
std::string LinkedDocumentDefaults(const LinkedDocumentInput& input);

// The staff chooser's query: staff who may be dispatched, not out of use, whose code, name or pinyin
// initials contain the typed text (taken literally), without the technicians already on the order and,
// for an operator tied to his store, of his store only; with their open-order counts when asked.
struct StaffSearch {
  std::string text;
  std::vector<std::string> excluded_ids;
  std::string store_id;
  bool own_store_only = false;  // the operator lacks the right to see other stores' staff
  bool with_load = false;       // count each one's orders in state 在修
};
std::string StaffSearchQuery(const StaffSearch& search);

class WorkOrderLinesController {
 public:
  WorkOrderLinesController(DataService& data, TableGateway& gateway);

  // The part whose code key holds the typed code (ID 0 when none; errors shown).
  Row FindPartByCode(std::string_view key, std::string_view typed);
  // The warehouse list for the technicians (empty without any).
  RowSet Warehouses(const std::vector<std::string>& staff_ids, std::string_view remembered_id);
  // True when the warehouse is a staff warehouse (kfsj SX1 = 1).
  bool IsStaffWarehouse(std::string_view warehouse_id);
  // The ID of the document of that kind linked to the order; "" when there is none.
  std::string LinkedDocumentId(std::string_view order_id, std::string_view kind_id);
  // The parts of the order's unsettled lend lines, "|"-separated; "" when none or the read failed.
  std::string LentPartIds(std::string_view order_id);
  // The service items of the IDs ("|"-separated), in the order the server returns them.
  RowSet ServiceItems(std::string_view ids);
  RowSet SearchStaff(const StaffSearch& search);

 private:
  DataService& data_;
  TableGateway& gateway_;
};

}  // namespace vz
