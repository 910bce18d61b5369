/*
 * Holds the rules and database reads behind a work order: filters, captions and open requests as
 * plain text functions, the running totals of the grids, and the controller's lookups of orders,
 * partners, warehouses and other records. IDs arrive as text and go through PositiveId, so what
 * enters the SQL pieces built here is a number and not the caller's text. Grids are texts with the
 * title in row 0, and ComputeWorkOrderTotals turns them into amounts rounded line by line before
 * any sum is taken. LoadStoredOrder must read the plain child rows before the joined rows, because
 * the next save compares against the former.
 */
#include "client/workorders/work_order_controller.h"

#include <cmath>

#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/layout_text.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/shell/date_texts.h"
#include "client/workorders/work_order_saving.h"
#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {

namespace {

std::string Id(long long id) {
  return std::to_string(id);
}

std::string Cell(const GridTexts& grid, int row, int column) {
  if (row < 0 || row >= int(grid.size()) || column < 0 || column >= int(grid[row].size())) return {};
  return grid[row][column];
}

// Checks only the upper bound of the row; the loops here start at row 1. The last column holds the
// record ID, so an empty answer marks a line without a record.
std::string LastCell(const GridTexts& grid, int row) {
  return row < int(grid.size()) && !grid[row].empty() ? grid[row].back() : std::string();
}

std::string Money(double value) {
  return FormatFixed(value, 2);
}

// A computed amount as plain number text; differences of amounts read back without float noise.
std::string PlainNumber(double value) {
  // For example 0.3 - 0.1 is 0.19999999999999998 in binary; rounded to 8 places it reads 0.2.
  return FormatNumber(RoundHalfAway(value, 8));
}

}  // namespace

// One state for the whole process, created on the first call. It is handed out by reference, so a
// change made by one caller is seen by all others.
WorkOrderState& WorkOrderGlobals() {
  static WorkOrderState state;
  return state;
}

// Answers 0 for text whose leading number is not above the tolerance; several lookups below take 0
// as "no record" and return without asking the database. The comparison is negated so that a NaN
// would end up at 0 as well.
long long PositiveId(std::string_view text) {
  if (!(LeadingNumber(text) > kNumberTolerance)) return 0;
  return LeadingInteger(text);
}

// Kind "3", flag "1" and an operator bound to store "4" give " where KID ='3' and MDID ='4' and ZH
// ='1'". A store ID that is not positive adds no store condition, even with own_store_only set.
std::string NavigationFilter(std::string_view kind_id, std::string_view install_flag, bool own_store_only,
                             std::string_view store_id) {
  std::string filter = " where KID ='" + Id(PositiveId(kind_id)) + "'";
  // An operator bound to his store stays in it in installation mode too.
  if (own_store_only && PositiveId(store_id) > 0) filter += " and MDID ='" + Id(PositiveId(store_id)) + "'";
  if (install_flag == "1") filter += " and ZH ='1'";
  return filter;
}

// "返修wxsj_12" gives kRework with the argument "12". The argument is what follows the last
// underscore and stays empty without one; any other prefix leaves the default kind but still gets
// its argument.
OpenRequest ParseOpenRequest(std::string_view request) {
  OpenRequest result;
  const std::size_t last = request.rfind('_');
  if (last != std::string_view::npos) result.argument = std::string(request.substr(last + 1));
  if (request.starts_with("返修wxsj")) {
    result.kind = OpenRequest::kRework;
  } else if (request.starts_with("来电wxsj")) {
    result.kind = OpenRequest::kCall;
  }
  return result;
}

// Each key stands between commas, so a search for ",BX," does not hit BXKH. Where the keys of mode
// 1 are joined on, two commas meet, and splitting the text there would give an empty entry.
std::string CopiedOrderKeys(int mode) {
  std::string keys = ",DWID,KHXM,GDDH,YDDH,LXDZ,FWLX,XXLY,DJLX,KHLX,";
  if (mode == 1) keys += ",DQPP,PPID,DQLB,LBID,DQXH,JH1,CPBH,GMSD,GJRQ,FPHM,JH2,BX,BXKH,FJ,";
  return keys;
}

std::vector<std::pair<std::string, std::string>> SplitParameterText(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (text.empty()) return pairs;
  const std::vector<std::string> pieces = SplitAtSeparator(std::string(text) + " ", "|");
  // Pieces are taken as name, value, name, value. The blank added above makes the last piece
  // non-empty even when its value is empty, and Trim removes it again: "A|1|B|" gives (A, 1) and
  // (B, ""). A last name without a separator after it, as in "A|1|B", is dropped.
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) pairs.emplace_back(pieces[i], Trim(pieces[i + 1]));
  return pairs;
}

std::string OrderCaption(std::string_view install_flag, std::string_view kind_name, std::string_view maker) {
  std::string caption = install_flag == "1" ? std::string("安装单") : std::string(kind_name);
  if (!maker.empty()) caption += "  制单:" + std::string(maker);
  return caption;
}

// Hiding sets "w" to the text "0" and leaves the field's entry in place; keys the layout lacks are
// skipped. Text that does not parse comes back unchanged, while a parsed layout is written anew
// even if no key matched.
std::string HideLayoutFields(std::string_view layout_text, std::string_view section,
                             const std::vector<std::string>& keys) {
  JsonObject layout;
  if (!ParseLayoutText(layout_text, layout)) return std::string(layout_text);
  for (const std::string& key : keys) {
    if (!layout.HasMember(LayoutPath({section, key}))) continue;
    layout.SetText(LayoutPath({section, key, "w"}), "0");
  }
  return layout.ToJson();
}

// The setting's key is the flag directly followed by the kind, so flag "1" and kind "3" read "13";
// without an entry the count is 5.
int HeadColumnCount(std::string_view sys_ini_path, std::string_view install_flag, std::string_view kind_id) {
  const std::string key = std::string(install_flag) + std::string(kind_id);
  return int(LeadingInteger(IniFile(std::string(sys_ini_path)).Read("单据头排列", key, "5")));
}

// Each piece starts with "and" and has no blank before it, so the caller's text must already hold
// a condition and end in a blank. Brand 2 and category 7 give "and PPID='2'and LBID='7'"; with
// nothing linked the answer is empty.
std::string FeedbackLookupCondition(bool brand_linked, std::string_view brand_id, bool category_linked,
                                    std::string_view category_id) {
  std::string condition;
  if (brand_linked && PositiveId(brand_id) > 0) condition += "and PPID='" + Id(PositiveId(brand_id)) + "'";
  if (category_linked && PositiveId(category_id) > 0) {
    condition += "and LBID='" + Id(PositiveId(category_id)) + "'";
  }
  return condition;
}

PartLineCharge ChargeOfPartRow(double amount, std::string_view payer, bool uncharged) {
  // The row as the rule reads a stored line: one piece of the amount shown, or no quantity at all.
  Row line;
  line.Set("SL", uncharged ? "0" : "1");
  line.Set("JE", FormatNumber(amount));
  line.Set("ZT", std::string(payer));
  return ChargeOfPartLine(line);
}

// Answers nothing for audit state "3", which a caller can tell from totals that are zero.
// Otherwise the services, parts and fees are summed first, since the charge or check fee and both
// shares are formed from those sums.
std::optional<TotalsResult> ComputeWorkOrderTotals(const TotalsInput& in) {
  if (in.audit_state == "3") return std::nullopt;
  TotalsResult out;
  // Every typed cell is read as its save reads it; one that is no number counts nothing and is named.
  const auto read = [&](UnreadCell::Grid grid, const GridTexts& texts, int row, int column, bool& unread) {
    const std::optional<double> value = ReadTypedAmount(Cell(texts, row, column));
    if (value) return *value;
    unread = true;
    out.not_numbers.push_back({grid, row, column});
    return 0.0;
  };

  double services = 0;
  double services_customer = 0;
  for (int row = 1; row < int(in.services.size()); ++row) {
    // A line without an item ID is skipped before its cells are read, so text typed there is not
    // reported in not_numbers.
    if (LastCell(in.services, row).empty()) continue;
    bool unread = false;
    // Each service in cents, as its line stores it.
    const double amount = RoundHalfAway(read(UnreadCell::kServices, in.services, row, 4, unread), 2);
    // Only the manufacturer's settlement text takes a service off the customer; an empty or
    // different text leaves it with him. The manufacturer's part is later the total less this sum.
    if (Cell(in.services, row, 3) != kManufacturerSettles) services_customer += amount;
    services += amount;
  }
  out.services_total = Money(services);

  // part_keys[0] belongs to grid column 1, hence the + 1. 0 says that the grid has no such key,
  // which the test of sl and dj below relies on.
  const auto column_of = [&](std::string_view key) {
    for (std::size_t j = 0; j < in.part_keys.size(); ++j) {
      if (in.part_keys[j] == key) return int(j) + 1;
    }
    return 0;
  };
  const int je = column_of("JE");
  const int sl = column_of("SL");
  const int dj = column_of("DJ");
  const int zt = column_of("ZT");
  double parts_customer = 0;
  double parts_manufacturer = 0;
  for (int row = 1; row < int(in.parts.size()); ++row) {
    if (LastCell(in.parts, row).empty()) continue;
    // Starts afresh for each row, because read only ever sets the flag and one bad cell must not
    // void the rows after it.
    bool unread = false;
    double amount = 0;
    // With both quantity and price present the amount is their product and the amount cell is not
    // read: 7 at 1.234 is 8.638 and counts 8.64. Both cells are always read, so two bad ones are
    // both named, though the language does not fix in which order.
    if (sl > 0 && dj > 0) {
      const double product = read(UnreadCell::kParts, in.parts, row, sl, unread) *
                             read(UnreadCell::kParts, in.parts, row, dj, unread);
      // The line's amount is the one shown, in cents.
      amount = unread ? 0 : RoundHalfAway(product, 2);
      // An unreadable row gets an empty amount text instead of "0.00", so it does not look like a
      // computed zero.
      out.part_amounts.emplace_back(row, unread ? std::string() : Money(amount));
    } else {
      amount = RoundHalfAway(read(UnreadCell::kParts, in.parts, row, je, unread), 2);
    }
    // An unreadable row is passed as uncharged, like the stored lines that add nothing. The rule's
    // answer picks the sum, and the amount added is the rule's, not the one worked out above.
    const PartLineCharge charge =
        ChargeOfPartRow(amount, Cell(in.parts, row, zt), in.uncharged_part_rows.contains(row) || unread);
    (charge.manufacturer ? parts_manufacturer : parts_customer) += charge.amount;
  }
  out.parts_total = Money(parts_customer + parts_manufacturer);

  // Plain sum of every row below the title; unlike services and parts, no row is skipped for
  // lacking an ID. It serves fees_total only, as the shares take their fees from SummariseFees.
  double every_fee = 0;
  for (int row = 1; row < int(in.fees.size()); ++row) {
    bool unread = false;
    every_fee += RoundHalfAway(read(UnreadCell::kFees, in.fees, row, 2, unread), 2);
  }

  if (in.has_check_fee) {
    // The field the other is worked out from, as its save reads it: one that is no number gives no
    // figure (the save refuses it naming the field).
    const std::optional<double> typed = ReadTypedAmount(in.charge_in_feedback ? in.charged : in.check_fee);
    if (typed) {
      // The charge, the check fee and the shares as billsave forms them from what the save stores: the
      // fees as their summary (HJFXX) says, the typed figure in cents.
      WorkOrderMoneyParts parts{.services_customer = services_customer,
                                .services_manufacturer = services - services_customer,
                                .parts = {.parts = RoundHalfAway(parts_customer + parts_manufacturer, 2),
                                          .customer = RoundHalfAway(parts_customer, 2),
                                          .manufacturer = RoundHalfAway(parts_manufacturer, 2)},
                                .fees = SummariseFees(in.fees).text,
                                .charged = RoundHalfAway(*typed, 2),
                                .check_fee = RoundHalfAway(*typed, 2),
                                .charge_in_feedback = in.charge_in_feedback,
                                .manufacturer_pays_check_fee = in.manufacturer_pays_check_fee};
      const WorkOrderMoney money = FormWorkOrderMoney(parts);
      // Only the field that was not typed gets a figure, so the user's own entry is never
      // overwritten. When the typed one is no number, neither field nor the shares are set, while
      // the other totals still are.
      if (in.charge_in_feedback) {
        out.check_fee = PlainNumber(money.check_fee);
      } else {
        out.charged = PlainNumber(money.charged);
      }
      out.customer_share = Money(money.customer);
      out.manufacturer_share = Money(money.manufacturer);
    }
  }
  out.fees_total = Money(every_fee);
  return out;
}

WorkOrderController::WorkOrderController(DataService& data, DocumentService& documents, TableGateway& gateway)
    : data_(data), documents_(documents), gateway_(gateway) {}

Row WorkOrderController::KindRow() {
  return gateway_.GetDocumentKindById(kWorkOrderKindId);
}

// Builds the head in memory and stores nothing; the one database read is for the default customer,
// the first by ID in its class.
Row WorkOrderController::NewOrderHead(const DateTime& now, std::string_view store_id,
                                      const Row& operator_staff) {
  Row head;
  head.Set("BH", "[自动]");
  head.Set("NO", "0");
  head.Set("RQ", FormatDateText(now, 3));
  head.Set("KID", "1");
  head.Set("HHZT", "待修");
  const Row customer = gateway_.FindPartner(" where LBBM ='-10000000' order by ID LIMIT 0,1");
  head.Set("DWID", customer.Get("ID"));
  head.Set("KHXM", customer.Get("MC"));
  head.Set("FJRQ", kEmptyDateTimeText);
  head.Set("WGRQ", kEmptyDateTimeText);
  head.Set("JCF", "0");
  head.Set("YHHJ", "0.00");
  head.Set("CJHJ", "0.00");
  head.Set("MDID", store_id);
  // The operator is preset as the order's staff member only when marked YWY and not marked XS;
  // otherwise the field is set to empty text.
  const bool shown_salesman = operator_staff.Get("YWY") == "真" && operator_staff.Get("XS") != "真";
  head.Set("YGID", shown_salesman ? operator_staff.Get("ID") : std::string());
  return head;
}

Row WorkOrderController::OrderHead(std::string_view id) {
  return documents_.GetHeadById(Id(PositiveId(id)));
}

StoredWorkOrder WorkOrderController::LoadStoredOrder(std::string_view id) {
  StoredWorkOrder order;
  const std::string number = Id(PositiveId(id));
  order.head = documents_.GetHeadById(number);
  // The rows the next save holds are read before the rows shown: another desk's commit between the two
  // reads then leaves the holds older than what is shown, so the next save is refused as moved instead
  // of writing the shown rows over a change the holds took as read.
  order.rows = ChildRows(number);
  // The three reads from here on use inner joins, so a line whose staff, part or service record is
  // gone is absent from these lists but still present in order.rows.
  order.staff = documents_.QueryStaffLines(
      "select wxyg.*,ygsj.* from wxyg join ygsj ON wxyg.ygid=ygsj.id  where DJID ='" + number + "'");
  // Both tables have an ID column, so the line's own ID is selected once more as MXID to stay
  // readable beside the part's.
  order.lines = documents_.QueryLines(
      "select pjsj.BH as BH,wxmx.*,pjsj.*,wxmx.ID as MXID from wxmx join pjsj ON wxmx.pjid=pjsj.id  where "
      "DJID ='" +
      number + "'");
  order.services = documents_.QueryServiceItems(
      "select wxfwxm.*,fwxm.* from wxfwxm join fwxm ON wxfwxm.FWID=fwxm.id  where DJID ='" + number + "'");
  return order;
}

// Reads the stored rows without joins, so no column of another table can cover theirs.
// LoadStoredOrder uses it for what the next save holds.
OrderChildRows WorkOrderController::ChildRows(std::string_view id) {
  const std::string number = Id(PositiveId(id));
  OrderChildRows rows;
  rows.staff = documents_.QueryStaffLines("select * from wxyg where DJID ='" + number + "'");
  rows.lines = documents_.QueryLines("select * from wxmx where DJID ='" + number + "'");
  rows.services = documents_.QueryServiceItems("select * from wxfwxm where DJID ='" + number + "'");
  return rows;
}

Row WorkOrderController::Warehouse(std::string_view id) {
  if (PositiveId(id) == 0) return {};
  return gateway_.GetWarehouseById(Id(PositiveId(id)));
}

std::string WorkOrderController::WarehouseName(std::string_view id) {
  return Warehouse(id).Get("MC");
}

std::string WorkOrderController::StaffName(std::string_view id) {
  // No staff record has an id below 1 (an order taken by nobody yet): nothing to ask.
  if (PositiveId(id) == 0) return {};
  return data_.SelectRow("select ID,MC from ygsj where ID ='" + Id(LeadingInteger(id)) + "'").Get("MC");
}

std::string WorkOrderController::AccountName(std::string_view id) {
  if (PositiveId(id) == 0) return {};
  return gateway_.GetAccountById(Id(PositiveId(id))).Get("MC");
}

std::string WorkOrderController::PartnerName(std::string_view id) {
  return Customer(id).Get("MC");
}

std::string WorkOrderController::StoreName(std::string_view id) {
  if (PositiveId(id) == 0) return {};
  std::string condition = "ID ='" + Id(PositiveId(id)) + "'";
  return data_.LookupValue("mdxx", "MC", condition);
}

std::vector<std::string> WorkOrderController::FeeNames() {
  std::vector<std::string> names;
  const RowSet rows = gateway_.ListDictionaryEntries(" where LBBM = '2030'");
  // Items of a RowSet count from 1 up to and including GetCount().
  for (int i = 1; i <= rows.GetCount(); ++i) names.push_back(rows.GetItem(i).Get("MC"));
  return names;
}

RowSet WorkOrderController::OldPartsWarehouses() {
  return gateway_.ListWarehouses(" where SX1 ='0' and SX2 ='1' and XS <> '真' order by SX2 desc");
}

RowSet WorkOrderController::PrintTemplates() {
  return gateway_.ListPrintTemplates(" where KID = '" + std::string(kWorkOrderKindId) + "' and LBBM = '110'");
}

Row WorkOrderController::Customer(std::string_view id) {
  if (PositiveId(id) == 0) return {};
  return gateway_.GetPartnerById(Id(PositiveId(id)));
}

std::vector<std::string> WorkOrderController::CategoryParameters(std::string_view category_id) {
  std::vector<std::string> names;
  if (PositiveId(category_id) == 0) return names;
  const Row category = gateway_.GetApplianceCategoryById(Id(PositiveId(category_id)));
  // A category that was not found has no positive ID. Leaving here gives an empty list instead of
  // whatever splitting an empty text would yield.
  if (!(LeadingNumber(category.Get("ID")) > 0)) return names;
  return SplitAtSeparator(category.Get("DQCS"), "|");
}

// Left joins keep the model's row even when its brand or category record does not exist; the IDs
// PPID and LBID come from the model itself.
Row WorkOrderController::ModelBrandAndCategory(std::string_view model_id) {
  if (PositiveId(model_id) == 0) return {};
  return data_.SelectRow(
      "SELECT dqxh.ID,dqxh.BH,dqpp.MC AS PPMC,dqxh.PPID,dqlb.MC AS LBMC,dqxh.LBID FROM ((dqxh LEFT JOIN dqpp "
      "ON "
      "dqxh.ppid = dqpp.id) LEFT JOIN dqlb ON dqxh.lbid = dqlb.id) where dqxh.ID ='" +
      Id(PositiveId(model_id)) + "'");
}

}  // namespace vz
