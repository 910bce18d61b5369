/*
 * Turns the texts a money voucher window holds into query conditions, line rows and held updates,
 * and passes them to the document service and the table gateway. IDs set into SQL text here go
 * through IdNumberText first, and typed amounts through VoucherAmount, so later steps work on
 * whole numbers and cents. Stepping is done in two parts: VoucherNavigationCondition gives the
 * fixed filter, and Step adds position and order to it. The controller keeps only its two
 * references, so the voucher ID, its state and its remark come in with each call.
 */
#include "client/finance/voucher_controller.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/data/data_service.h"
#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"
#include "client/documents/table_gateway.h"
#include "client/documents/typed_numbers.h"
#include "client/documents/unaudit_delete.h"
#include "client/shell/permission.h"
#include "common/text.h"

namespace vz {

// Only the number at the front counts: "7' or 1=1" gives "7", while "-1" and an empty text both
// give "0".
std::string IdNumberText(std::string_view id) {
  const long long number = LeadingInteger(id);
  return std::to_string(number > 0 ? number : 0);
}

std::string VoucherPrintRight(std::string_view kind_id) {
  return KindRight(kind_id, KindAction::kPrint);
}

std::string VoucherDesignRight(std::string_view kind_id) {
  return KindRight(kind_id, KindAction::kDesign);
}

// Only the first letter of the direction decides: "i,o" negates, "o,i" does not.
bool StoresNegated(const DocumentTypeOptions& options) {
  return options.GetStep1Direction().starts_with("i");
}

std::string ShownVoucherAmount(std::string_view stored) {
  if (Trim(stored).empty()) return "0";
  return FormatNumber(std::fabs(FiniteLeadingNumber(stored)));
}

std::string VoucherAmountText(double value) {
  return FormatFixed(value, 2);
}

double VoucherAmount(std::string_view typed) {
  return RoundToCents(TypedAmountValue(typed));
}

std::string VoucherNavigationCondition(std::string_view kind_id, bool own_store_only,
                                       std::string_view store_id) {
  // Opens with " where", so whatever is added later must begin with " and".
  std::string condition = " where wxsj.KID='" + IdNumberText(kind_id) + "'";
  // Both are needed: with the flag set but store "0", the store clause is left out and the kind
  // alone filters.
  if (own_store_only && LeadingInteger(store_id) > 0)
    condition += " and wxsj.MDID ='" + IdNumberText(store_id) + "'";
  return condition;
}

// Among IDs 5, 9 and 12, going back from 12 needs the descending order to reach 9; ascending would
// give 5. An empty ID counts as 0, so next then finds the kind's lowest ID.
std::string VoucherStepCondition(std::string_view navigation, std::string_view voucher_id, bool next) {
  const std::string id = IdNumberText(voucher_id);
  if (next) return std::string(navigation) + " and wxsj.ID>'" + id + "' ORDER BY wxsj.ID limit 0,1";
  return std::string(navigation) + " and wxsj.ID<'" + id + "' ORDER BY wxsj.ID desc limit 0,1";
}

bool VoucherLine::HasId() const {
  return !Trim(id).empty();
}

// The amount keeps its own sign here; StoresNegated is not applied to lines.
Row VoucherLineRow(const VoucherLine& line, const VoucherLineHead& head) {
  Row row;
  row.Set("JE", FormatNumber(VoucherAmount(line.amount)));
  row.Set("DJID", IdNumberText(head.voucher_id));
  row.Set("RQ", head.date);
  if (!head.partner_id.empty()) row.Set("DWID", IdNumberText(head.partner_id));
  row.Set("KID", IdNumberText(head.kind_id));
  row.Set("YGID", IdNumberText(head.staff_id));
  row.Set("ZHID", IdNumberText(line.id));
  row.Set("BZ", line.remark);
  return row;
}

double SumOfVoucherLines(const std::vector<VoucherLine>& lines, bool only_with_id) {
  double sum = 0;
  for (const VoucherLine& line : lines) {
    // A row with an amount but no account is left out only when the caller asks for it.
    if (only_with_id && !line.HasId()) continue;
    // Each amount is rounded before it is added: three lines of 0.004 sum to 0, not to 0.01.
    sum += VoucherAmount(line.amount);
  }
  // Without the binary remainder of the additions.
  return RoundToCents(sum);
}

// Fills a row in memory only and asks no service, so BH holds the placeholder and not a real
// number.
Row VoucherController::NewHead(std::string_view kind_id, std::string_view now, std::string_view store_id) {
  Row head;
  head.Set("BH", kVoucherAutoNumber);
  head.Set("NO", "0");
  head.Set("RQ", now);
  head.Set("KID", IdNumberText(kind_id));
  head.Set("MDID", store_id);
  return head;
}

Row VoucherController::KindRow(std::string_view kind_id) {
  return gateway_.GetDocumentKindById(IdNumberText(kind_id));
}

Row VoucherController::LoadHead(std::string_view voucher_id) {
  return documents_.GetHeadById(IdNumberText(voucher_id));
}

Row VoucherController::Step(std::string_view navigation, std::string_view voucher_id, bool next) {
  return documents_.GetHeadWhere(VoucherStepCondition(navigation, voucher_id, next));
}

RowSet VoucherController::LoadLines(std::string_view voucher_id, bool audited,
                                    const std::vector<std::string>& prefixes, std::string_view extra) {
  // The same name goes into the columns, the join and the condition, and must agree with the query
  // method chosen at the end.
  const std::string table = audited ? "djfygl" : "cg_djfygl";
  std::string accounts;
  // Prefixes 64 and 66 become two "like" tests joined by "or". At least one prefix is needed, as
  // the brackets around them must not be empty.
  for (const std::string& prefix : prefixes) {
    accounts += (accounts.empty() ? "" : " or ") + std::string(" kjkm.BH like '") + prefix + "%'";
  }
  // The brackets keep the "or" tests together; without them "and" would bind first and lines of
  // other vouchers would match. The extra condition follows the closing bracket, so it has to
  // bring its own " and ".
  const std::string sql = " select kjkm.id as ID," + table +
                          ".*,kjkm.bh as kjkmbh,kjkm.MC as kjkmmc,kjkm.id as kjkmid from " + table +
                          " join kjkm on " + table + ".zhid = kjkm.id where " + table + ".DJID = '" +
                          IdNumberText(voucher_id) + "' and (" + accounts + ")" + std::string(extra) +
                          " order by " + table + ".ID";
  return audited ? documents_.QueryPostingLines(sql) : documents_.QueryDraftPostingLines(sql);
}

std::string VoucherController::SaveRemark(std::string_view voucher_id, std::string_view remark,
                                          std::string_view shown_state, std::string_view shown_remark) {
  const std::string id = IdNumberText(voucher_id);
  SaveBatch batch;
  // The same record is held twice, once for SH and once for BZ, so that each mismatch has its own
  // message.
  batch.AddHeld({.table = "wxsj",
                 .id = LeadingInteger(id),
                 .shown = {{"SH", std::string(shown_state)}},
                 .moved_message = std::string(kAuditStateMovedText)});
  batch.AddHeld({.table = "wxsj",
                 .id = LeadingInteger(id),
                 .shown = {{"BZ", std::string(shown_remark)}},
                 .moved_message = MoneyFieldMovedText("备注")});
  batch.Add("update wxsj set BZ='" + EscapeSqlText(remark) + "' where ID='" + id + "'");
  return documents_.SendBatch(batch).error;
}

ShownMoneyDocument ShownOf(const VoucherHeadInput& input) {
  ShownMoneyDocument shown(input.shown_state);
  shown.head = input.shown_head;
  shown.rows = input.shown_rows;
  // With no account chosen there is no name to keep; account "284" is filed under 284.
  if (const long long account = LeadingInteger(input.account_id); account > 0)
    shown.account_names[account] = input.account_name;
  return shown;
}

std::map<std::string, RowSet> VoucherController::LoadReplacedRows(std::string_view voucher_id) {
  return LoadReplacedMoneyRows(documents_, IdNumberText(voucher_id));
}

std::string VoucherController::Unaudit(std::string_view voucher_id, const Confirmation& ask) {
  return UnauditDocument(documents_, IdNumberText(voucher_id), false, ask);
}

// The voucher's own ID goes along with the number; for a new voucher it is "0".
bool VoucherController::NumberTaken(DataService& data, std::string_view kind_id, std::string_view number,
                                    std::string_view voucher_id) {
  return data.CheckDocumentNumberTaken(IdNumberText(kind_id), "BH", number, IdNumberText(voucher_id));
}

}  // namespace vz
