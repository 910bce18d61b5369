/*
 * Turns the ledger's inputs into one SQL select and two heading texts, then delivers the result
 * page by page as display strings. Open must run before LoadPage: it puts the page size and the
 * SQL into page_, and LoadPage only changes the page number there. The cells of a row are in the
 * grid's column order, and the last one is a link text that LedgerDocumentLink takes apart again.
 */
#include "client/stock/stock_ledger_controller.h"

#include <cmath>

#include "client/data/data_service.h"
#include "client/documents/table_gateway.h"
#include "client/shell/paging_footer.h"
#include "client/stock/stock_list_query.h"
#include "common/line_stock_movement.h"
#include "common/text.h"

namespace vz {
namespace {

// Compares with the tolerance instead of 0, so a tiny rounding remainder does not count as an ID.
bool Positive(std::string_view text) {
  return LeadingNumber(text) > kNumberTolerance;
}

// Goes through an integer, so only a number's text is put into the SQL, whatever else the input
// held.
std::string IdText(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

// Each result starts with " and " because it is appended to an existing where clause. Kind 3 and
// every unlisted number share the last case, which does not test SX1.
std::string KindCondition(int kind) {
  if (kind == kLedgerCompanyNewParts) return " and kfsj.SX1 = '0' and kfsj.SX2 = '0'";
  if (kind == kLedgerStaffNewParts) return " and kfsj.SX1 = '1' and kfsj.SX2 = '0'";
  return " and kfsj.SX2 ='1'";
}

// Cuts the five characters of "23:59": "YYYY-MM-DD 23:59" becomes the day and its trailing space.
// The length test keeps the unsigned subtraction from wrapping on a short text.
std::string WithoutTime(const std::string& end) {
  return end.size() > 5 ? end.substr(0, end.size() - 5) : std::string();
}

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
  if (const std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

std::string BuildStockLedgerQuery(const StockLedgerInputs& inputs) {
  std::string extra;
  if (Positive(inputs.warehouse_id)) extra = " and KFID= '" + IdText(inputs.warehouse_id) + "'";
  extra += KindCondition(inputs.stock_kind);
  // One expression serves as the SL column and as the filter, so the rows left out are exactly
  // those that would show 0. The partner table is joined with a left join, which keeps movements
  // without a partner.
  const std::string moved = LineStockMovementSql("wxmx");
  return "select wxmx.KID as KID,kfsj.MC as kfsjmc," + moved +
         " as SL,wxmx.rq as RQ ,wxmx.ID AS ID,wxmx.DJID as "
         "djid,wxmx.DWID AS DWID,wxmx.TYGID AS TYGID ,wxmx.SM,klb.MC as kmc,khsj.MC as khmc from (((wxmx "
         "join "
         "kfsj on wxmx.KFID = kfsj.ID) join klb on wxmx.KID=klb.ID) left join khsj on wxmx.DWID=khsj.ID) "
         "where "
         "wxmx.RQ >= '" +
         EscapeSqlText(inputs.start) + "' and wxmx.RQ <= '" + EscapeSqlText(inputs.end) + "' and PJID= '" +
         IdText(inputs.part_id) + "' and " + moved + " <> 0" + extra + " order by wxmx.RQ,wxmx.ID desc";
}

std::optional<std::pair<std::string, std::string>> LedgerDocumentLink(std::string_view cell) {
  const std::size_t bar = cell.find('|');
  // A second bar makes the cell invalid. The order is turned round on return: "120|5" gives kind
  // "5" first and document "120" second.
  if (bar == std::string_view::npos || cell.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
  return std::make_pair(std::string(cell.substr(bar + 1)), std::string(cell.substr(0, bar)));
}

// Stores references only, so both objects must outlive the controller.
StockLedgerController::StockLedgerController(DataService& data, TableGateway& gateway)
    : data_(data), gateway_(gateway) {}

void StockLedgerController::Open(const StockLedgerInputs& inputs, int page_size) {
  caption_ = std::string(kLedgerCaption);
  if (Positive(inputs.part_id)) {
    const Row part = gateway_.GetPartById(IdText(inputs.part_id));
    caption_ = "库存流水帐：   " + part.Get("MC") + " " + part.Get("XH");
  }
  description_ = "查询日期：" + inputs.start + "至" + WithoutTime(inputs.end);
  if (Positive(inputs.warehouse_id)) {
    description_ += "         仓  库：" + gateway_.GetWarehouseById(IdText(inputs.warehouse_id)).Get("MC");
  } else {
    description_ += "         仓  库：所有仓库";
  }
  // The text searched for ends in a colon, which the caption has only after a part was read;
  // without a part the plain caption stays. The staff kind matches neither test and keeps the
  // general wording.
  if (inputs.stock_kind == kLedgerCompanyNewParts)
    ReplaceFirst(caption_, "库存流水帐：", "新件库存数量明细：");
  if (inputs.stock_kind != kLedgerCompanyNewParts && inputs.stock_kind != kLedgerStaffNewParts) {
    ReplaceFirst(caption_, "库存流水帐：", "旧件库存明细：");
  }
  page_.SetPageSize(page_size);
  page_.SetSql(BuildStockLedgerQuery(inputs));
}

StockLedgerController::Page StockLedgerController::LoadPage(int page) {
  page_.SetPage(page);
  const Pager pager = data_.QueryPage(page_);
  const RowSet rows = pager.GetRows();
  Page result;
  double total = 0;
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    const double quantity = LeadingNumber(row.Get("SL"));
    const std::string amount = FormatNumber(std::fabs(quantity));
    // A quantity within the tolerance of 0 counts as an increase. Quantities 5 and -2 show 5 among
    // the increases and 2, without its sign, among the decreases, and the footer total is 3.00.
    const bool increase = quantity >= -kNumberTolerance;
    total += increase ? std::fabs(quantity) : -std::fabs(quantity);
    const std::string kind = row.Get("kmc");
    const std::string date = row.Get("RQ").substr(0, 10);
    // A movement without a partner ID shows the warehouse name in the partner column.
    const std::string partner = row.Get("DWID").empty() ? row.Get("kfsjmc") : row.Get("khmc");
    result.rows.push_back({std::to_string(i), row.Get("kfsjmc"), increase ? kind : "", increase ? amount : "",
                           increase ? "" : kind, increase ? "" : amount, date, partner, row.Get("SM"),
                           row.Get("djid") + "|" + row.Get("KID")});
  }
  result.footer_html = WithCellsEndingRows(BuildPagerHtml(pager),
                                           "<td>     </td><td>新件合计：" + FormatFixed(total, 2) + "</td>");
  return result;
}

}  // namespace vz
