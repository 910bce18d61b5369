// The work-order editor's reads and rules without widgets: the state that openers share with the one
// editor, the new order's defaults, a stored order with its lines, the navigation filter, the open
// requests of the call and rework windows, the list texts of the head record and the money totals.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/documents/parts_status.h"   // kNoStepText
#include "client/shell/order_field_texts.h"  // FeeLine, DateFieldText
#include "common/part_line_rule.h"
#include "common/row.h"

namespace vz {

class DataService;
class DocumentService;
class TableGateway;
struct DateTime;

// The one editor's state, set by its openers and read by the editor (only one editor exists at a
// time). The router's window parameters become id, install flag and open request when it is made.
struct WorkOrderState {
  std::string id;              // g_workOrderId: not a number above 0 means a new order
  std::string install_flag;    // g_workOrderInstallFlag: "1" installation order
  std::string audit_state;     // g_workOrderAuditState: SH of the loaded order, "3" audited
  int charge_in_feedback = 0;  // g_workOrderChargeInFeedback: 收费金额 and 检查费 on the feedback panel
  std::string layout_text;     // g_workOrderLayoutText
  std::string navigation_filter;  // g_workOrderNavigationFilter
  std::string open_request;  // g_workOrderOpenRequest: "返修wxsj_" + ID or "来电wxsj_" + ID / "-" + phone
  std::string rework_remark;    // g_reworkRemark
  long long last_saved_id = 0;  // g_lastSavedWorkOrderId
};
WorkOrderState& WorkOrderGlobals();

// The work-order kind's ID: the editor always serves kind 1.
inline constexpr std::string_view kWorkOrderKindId = "1";
inline constexpr std::string_view kNoSuchKindText = "无此类单据";
inline constexpr std::string_view kManufacturerSettles = "厂家结算";

// The whole number an ID text reads as when it is above 0, else 0 (IDs are spliced only as numbers).
long long PositiveId(std::string_view text);

// The condition of previous/next: the kind, the operator's store when the operator may see only his
// store's orders (right 90011), and the installation flag in installation mode.
std::string NavigationFilter(std::string_view kind_id, std::string_view install_flag, bool own_store_only,
                             std::string_view store_id);

// What the opener asked for.
struct OpenRequest {
  enum Kind { kNone, kRework, kCall } kind = kNone;
  std::string argument;  // the text after the last "_"
};
OpenRequest ParseOpenRequest(std::string_view request);

// The head keys CopyOrderFieldsToHead copies: customer fields (mode 0), with the appliance (mode 1).
std::string CopiedOrderKeys(int mode);

// The appliance parameters of DQCS: name and value pairs (the value trimmed); an odd last piece drops.
std::vector<std::pair<std::string, std::string>> SplitParameterText(std::string_view text);

// "安装单" for an installation order, else the kind's name; "  制单:" + the maker when there is one.
std::string OrderCaption(std::string_view install_flag, std::string_view kind_name, std::string_view maker);

// The layout with the widths of the named fields of a section set to "0".
std::string HideLayoutFields(std::string_view layout_text, std::string_view section,
                             const std::vector<std::string>& keys);
// The head panel's columns per row: sys.ini "单据头排列", key install flag + kind ID, default 5.
int HeadColumnCount(std::string_view sys_ini_path, std::string_view install_flag, std::string_view kind_id);

// The condition a CLJG/WXCS/GZYY lookup gets from the head's brand and category (each when its link
// setting is on and its ID is known), the pieces without a blank between them.
std::string FeedbackLookupCondition(bool brand_linked, std::string_view brand_id, bool category_linked,
                                    std::string_view category_id);

// ---- totals

// A grid's texts as the window reads them: rows[0] the title row, each row every column.
using GridTexts = std::vector<std::vector<std::string>>;

struct TotalsInput {
  std::string audit_state;
  GridTexts services;                  // column 3 settlement, 4 amount, last the service item ID
  GridTexts parts;                     // columns by part_keys, last the part ID
  std::vector<std::string> part_keys;  // part_keys[j - 1]: the key of grid column j
  std::set<int> uncharged_part_rows;   // parts rows of stored lines that add nothing as they stand
  GridTexts fees;                      // column 1 name, 2 amount, 3 settlement
  bool charge_in_feedback = false;
  bool has_check_fee = false;  // the panel of the mode holds JCF
  std::string check_fee;       // JCF of that panel
  std::string charged;         // HJJE of the feedback panel (charged-amount mode)
  bool manufacturer_pays_check_fee = false;
};

// A typed cell the totals could not read as a number: it counts nothing and the window marks it.
struct UnreadCell {
  enum Grid { kServices, kParts, kFees } grid;
  int row = 0;
  int column = 0;
  bool operator==(const UnreadCell&) const = default;
};

struct TotalsResult {
  std::string services_total;
  std::string parts_total;
  std::string fees_total;                                 // every fee amount, named or not
  std::vector<std::pair<int, std::string>> part_amounts;  // parts rows whose JE becomes SL × DJ ("" where
                                                          // either is no number)
  std::vector<UnreadCell> not_numbers;                    // typed cells that are no number
  // Written only when the typed field they are worked out from is a number (or empty).
  std::optional<std::string> charged;    // HJJE to write (check-fee mode)
  std::optional<std::string> check_fee;  // JCF to write (charged-amount mode)
  std::optional<std::string> customer_share;
  std::optional<std::string> manufacturer_share;
};

// Nothing for an audited order: it keeps its stored amounts.
std::optional<TotalsResult> ComputeWorkOrderTotals(const TotalsInput& input);

// What a row of the parts grid adds and for whom, by the part line's rule: its amount as shown and its
// payer (ZT); a row of a stored line that adds nothing as it stands (`uncharged`: a request still
// waiting for its part, a line whose new part was given back) adds nothing whatever its cells show.
// The totals and the technicians' commissions read a row alike through it.
PartLineCharge ChargeOfPartRow(double amount, std::string_view payer, bool uncharged);

// ---- reads

// A stored order as the editor shows it.
// An order's child rows as stored, their own columns only: what a save of the order holds as loaded.
struct OrderChildRows {
  RowSet staff;     // wxyg
  RowSet lines;     // wxmx
  RowSet services;  // wxfwxm
};

struct StoredWorkOrder {
  Row head;
  RowSet staff;     // wxyg joined with ygsj
  RowSet lines;     // wxmx joined with pjsj; MXID is the line's own ID
  RowSet services;  // wxfwxm joined with fwxm
  OrderChildRows rows;
};

class WorkOrderController {
 public:
  WorkOrderController(DataService& data, DocumentService& documents, TableGateway& gateway);

  Row KindRow();
  // The defaults of a new order; the operator's staff row gives the salesman when it is one and shown.
  Row NewOrderHead(const DateTime& now, std::string_view store_id, const Row& operator_staff);
  StoredWorkOrder LoadStoredOrder(std::string_view id);
  OrderChildRows ChildRows(std::string_view id);
  Row OrderHead(std::string_view id);

  // Names of the records a head names; "" when the ID is not above 0 or nothing is found.
  std::string WarehouseName(std::string_view id);
  std::string StaffName(std::string_view id);
  std::string AccountName(std::string_view id);
  std::string PartnerName(std::string_view id);
  std::string StoreName(std::string_view id);
  // The warehouse of a KFID as (ID, MC); ID 0 when there is none.
  Row Warehouse(std::string_view id);

  std::vector<std::string> FeeNames();
  // The company's old-parts warehouses (ID, MC) for the old-parts combo.
  RowSet OldPartsWarehouses();
  RowSet PrintTemplates();
  // A customer's record (ID 0 when the ID is not above 0 or none is found).
  Row Customer(std::string_view id);
  // The parameter names of an appliance category; empty when there is none.
  std::vector<std::string> CategoryParameters(std::string_view category_id);
  // A model with its brand (PPMC, PPID) and category (LBMC, LBID); empty when there is none.
  Row ModelBrandAndCategory(std::string_view model_id);

 private:
  DataService& data_;
  DocumentService& documents_;
  TableGateway& gateway_;
};

}  // namespace vz
