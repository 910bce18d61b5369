/*
 * Selects the work orders of a period, fetches them a page at a time and sums four amounts over
 * the page. Run builds the select and keeps it with the page size in state_; ShowPage then queries
 * one page from that state, so Run has to come first.
 */
#include "client/finance/repair_receipt_statement_controller.h"

#include <algorithm>

#include "client/data/data_service.h"
#include "client/shell/desk_session.h"
#include "common/text.h"

namespace vz {

namespace {

// The statement lists work orders only, so every row's kind is this one.
constexpr std::string_view kRepairReceiptOrderKind = "1";

}  // namespace

// The match is exact and case-sensitive, because the code goes into the select unquoted as a
// column name.
bool IsRepairReceiptDateField(std::string_view code) {
  static constexpr std::string_view kFields[] = {"RQ", "PGRQ", "WGRQ", "SHRQ"};
  return std::find(std::begin(kFields), std::end(kFields), code) != std::end(kFields);
}

std::string RepairReceiptStatementQuery(const RepairReceiptFilter& filter) {
  const std::string field(IsRepairReceiptDateField(filter.date_field) ? std::string_view(filter.date_field)
                                                                       : kRepairReceiptDefaultDateField);
  // Both ends are inclusive. KID is not selected, so the '1' here has to agree with
  // kRepairReceiptOrderKind, which fills the row keys.
  std::string where = " where wxsj." + field + ">= '" + EscapeSqlText(filter.start) + "' and wxsj." + field +
                      "<= '" + EscapeSqlText(filter.end) + "' and KID='1'";
  if (filter.store_id > 0) where += " and wxsj.MDID ='" + std::to_string(filter.store_id) + "'";
  if (const std::string type = Trim(filter.service_type); !type.empty())
    where += " and wxsj.DJLX like'%" + EscapeSqlLike(type) + "%'";
  // Ordered by ID, so that pages neither repeat nor skip rows.
  return "select ID,DJLX,BH,RQ,WGRQ,KHXM,CJHJ,BCJS,YHHJ,YHJS,BZ from wxsj " + where + " order by ID";
}

void FillRepairReceiptPage(const RowSet& rows, RepairReceiptPage& page) {
  static constexpr const char* kSummed[] = {"CJHJ", "BCJS", "YHHJ", "YHJS"};
  for (int i = 1; i <= rows.GetCount(); ++i) {
    const Row row = rows.GetItem(i);
    // Adds to what the page already holds, so the page must come in fresh. The order of kSummed is
    // the order RepairReceiptTotalsLine reads the sums in.
    for (int sum = 0; sum < 4; ++sum) page.totals[sum] += FiniteLeadingNumber(row.Get(kSummed[sum]));
    // Filled by position: a change in the order of RepairReceiptLine's fields would shift texts
    // silently, as all are strings. Order 9201 gets the key "9201|1".
    page.lines.push_back({std::to_string(i), row.Get("DJLX"), row.GetBH(), row.Get("RQ"), row.Get("WGRQ"),
                          row.Get("KHXM"), row.Get("CJHJ"), row.Get("BCJS"), row.Get("YHHJ"), row.Get("YHJS"),
                          row.Get("BZ"), row.Get("ID") + "|" + std::string(kRepairReceiptOrderKind)});
  }
}

RepairReceiptLine RepairReceiptTotalsLine(const RepairReceiptPage& page) {
  RepairReceiptLine line;
  line.service_type = "合计";
  line.warranty_total = FormatFixed(page.totals[0], 2);
  line.warranty_received = FormatFixed(page.totals[1], 2);
  line.paid_total = FormatFixed(page.totals[2], 2);
  line.paid_received = FormatFixed(page.totals[3], 2);
  return line;
}

void RepairReceiptStatementController::Run(const RepairReceiptFilter& filter) {
  state_.SetPageSize(std::max(1, session_.main_values.list_page_size));
  state_.SetSql(RepairReceiptStatementQuery(filter));
}

RepairReceiptPage RepairReceiptStatementController::ShowPage(int page) {
  RepairReceiptPage shown;
  // Before the first Run there is no select, and the page comes back empty without an error.
  if (state_.GetSql().empty()) return shown;
  state_.SetPage(page);
  shown.pager = session_.data_service().QueryPage(state_);
  shown.error = session_.data_service().GetLastError();
  if (shown.error.empty()) FillRepairReceiptPage(shown.pager.GetRows(), shown);
  return shown;
}

}  // namespace vz
