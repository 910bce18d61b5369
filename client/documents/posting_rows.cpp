/*
 * Turns a document's bookings into SQL text and holds the small helpers that format the amounts,
 * ids and numbers going into it. PostingRows carries one document and one time, and its line
 * builders pass column and value pairs through a shared insert builder. Partner balance changes
 * take another path: they are appended to a statement list the caller owns, as relative updates of
 * the stored balance. The remaining functions carry document numbers between stored and edited
 * heads, build query text for partner lines and read grid cells within bounds.
 */
#include "client/documents/posting_rows.h"

#include <chrono>
#include <cmath>

#include "client/documents/document_service.h"
#include "client/documents/save_batch.h"
#include "client/documents/stamp_clock.h"
#include "common/text.h"

namespace vz {

// NaN compares false here and so counts as zero, while an infinite amount counts as non-zero.
bool IsNonZero(double amount) {
  return std::fabs(amount) > kNumberTolerance;
}

std::string PostingAmount(double amount) {
  std::string text = FormatFixed(amount, 2);
  // A small negative such as -0.001 rounds to "-0.00"; dropping the sign gives zero one spelling.
  if (text == "-0.00") text = "0.00";
  return text;
}

double RoundToCents(double amount) {
  return RoundHalfAway(amount, 2);
}

// Reducing the id to its leading integer means that whatever text follows the number never reaches
// the SQL built from it.
std::string IdNumber(std::string_view id) {
  return std::to_string(LeadingInteger(id));
}

bool HasMoneyAccount(std::string_view account) {
  // Account -1 stands for no money account; account 0 still counts as one.
  return !NumbersEqual(FiniteLeadingNumber(account), -1);
}

std::string PostingTime() {
  return StampNow();
}

// The time is fixed at construction, so all rows built by one instance carry the same RQ.
PostingRows::PostingRows(const DocumentService& service, Document document, std::string time)
    : service_(service), document_(std::move(document)), time_(std::move(time)) {}

// Joins the pairs into a list such as DJID='7',JE='1.50' for the value builder. Values are
// escaped, but table and column names are inserted as given, so pass fixed identifiers.
std::string PostingRows::Insert(
    std::string_view table, const std::vector<std::pair<std::string_view, std::string>>& assignments) const {
  std::string text;
  for (const auto& [column, value] : assignments) {
    if (!text.empty()) text += ",";
    text += std::string(column) + "='" + EscapeSqlText(value) + "'";
  }
  return "insert into " + std::string(table) + " " +
         service_.value_builder().BuildInsertFromAssignments(text) + ";";
}

std::string PostingRows::PostingLine(std::string_view account, std::string_view partner, double amount,
                                     bool with_store) const {
  std::vector<std::pair<std::string_view, std::string>> row = {
      {"DJID", document_.id},
      {"ZHID", std::string(account)},
      {"DWID", std::string(partner)},
      {"YGID", document_.employee},
      {"KFID", document_.warehouse},
      {"KID", document_.kind},
      {"RQ", time_},
      {"JE", PostingAmount(amount)},
  };
  // Without the store the column is left out of the insert altogether, rather than written as an
  // empty value.
  if (with_store) row.emplace_back("MDID", document_.store);
  return Insert("djfygl", row);
}

std::string PostingRows::MoneyLine(std::string_view account, std::string_view partner,
                                   std::string_view settled_id, std::string_view settled_kind, double amount,
                                   std::string_view remark, std::string_view settled_by,
                                   std::string_view type, double non_cash) const {
  std::vector<std::pair<std::string_view, std::string>> row = {{"DJID", document_.id},
                                                               {"ZHID", std::string(account)},
                                                               {"DWID", std::string(partner)},
                                                               {"KID", document_.kind},
                                                               {"RQ", time_},
                                                               {"SFKDID", std::string(settled_id)},
                                                               {"SFKDKID", std::string(settled_kind)},
                                                               {"JE", PostingAmount(amount)},
                                                               {"BZ", std::string(remark)},
                                                               {"MDID", document_.store},
                                                               {"JSLB", std::string(settled_by)},
                                                               {"TYPE", std::string(type)}};
  if (IsNonZero(non_cash)) row.emplace_back("XJE", PostingAmount(non_cash));
  return Insert("sfkmx", row);
}

// Returns an empty string when the id is zero or negative, so callers must allow for there being
// no statement.
std::string PostingRows::PartnerHold(std::string_view partner_id, std::string_view partner_name) {
  const long long partner = LeadingInteger(IdNumber(partner_id));
  if (partner <= 0) return {};
  return HoldStatement(
      {.table = "khsj", .id = partner, .gone_message = ReferenceGoneText(kPartnerKind, partner_name, partner)});
}

void PostingRows::AppendPartnerBalanceUpdate(std::vector<std::string>& statements, std::string_view partner_id,
                                             double amount, std::string_view partner_name,
                                             std::string_view action) {
  // The negated comparison also turns away a NaN id, which a plain "less or equal" test would let
  // through.
  if (!(FiniteLeadingNumber(partner_id) > kNumberTolerance) || !std::isfinite(amount)) return;
  const long long partner = LeadingInteger(IdNumber(partner_id));
  // The change is glued directly behind YE, so a positive amount needs its own plus: 12.5 gives
  // YE+12.5, while -3 already brings its minus and gives YE-3.
  const std::string change = (amount > kNumberTolerance ? "+" : "") + PlainDecimal(amount);
  // Arithmetic on a null balance would stay null, so a null YE takes the change itself as its new
  // value.
  AppendRelativeUpdate(statements, "khsj", partner, "YE= if ( YE is null ," + change + ",ROUND(YE" + change + ",4))",
                       ReferenceGoneText(kPartnerKind, partner_name, partner, action));
}

// Undoes the balance effect of stored lines by appending one opposite change per line. Lines
// without a positive partner id or with a zero amount are skipped.
void PostingRows::ReversePartnerBalances(const RowSet& partner_lines, std::vector<std::string>& statements,
                                         const PartnerReversal& reversal) {
  const long long document_partner = LeadingInteger(IdNumber(reversal.partner_id));
  // RowSet items are numbered from 1, hence the inclusive upper bound.
  for (int i = 1; i <= partner_lines.GetCount(); ++i) {
    const Row line = partner_lines.GetItem(i);
    const double amount = FiniteLeadingNumber(line.Get("JE"));
    if (!(FiniteLeadingNumber(line.Get("DWID")) > 0) || !IsNonZero(amount)) continue;
    // The sign depends on the account: a line of 100 on the receivables account lowers the balance
    // by 100, and on any other account raises it by 100.
    const double change = Trim(line.Get("ZHID")) == kReceivablesAccount ? -amount : amount;
    // The supplied name belongs to the document's own partner, so lines for other partners pass an
    // empty name to the message instead of a wrong one.
    const bool documents_partner =
        document_partner > 0 && LeadingInteger(IdNumber(line.Get("DWID"))) == document_partner;
    AppendPartnerBalanceUpdate(statements, line.Get("DWID"), change,
                               documents_partner ? reversal.partner_name : std::string_view(), reversal.action);
  }
}

void TakeHostNumber(DocumentService& service, Row& head, std::string_view table) {
  const Row stored = service
                         .Query("select NO,BH from " + std::string(table) + " where ID='" +
                                std::to_string(head.GetID()) + "'")
                         .GetItem(1);
  // With no stored number the head keeps both its fields; otherwise NO and BH are replaced
  // together so they stay a pair.
  if (stored.GetBH().empty()) return;
  head.Set("NO", stored.Get("NO"));
  head.SetBH(stored.GetBH());
}

// A number typed by the user wins; the stored BH is used only when the head's is blank or still
// the automatic placeholder. NO is decided separately, and is filled when it reads as 0 and a
// stored value exists.
void KeepStoredNumber(const Row& stored, Row& head) {
  const std::string number = Trim(head.GetBH());
  if (number.empty() || number == kAutoNumberText) head.SetBH(stored.GetBH());
  if (LeadingInteger(head.Get("NO")) == 0 && !stored.Get("NO").empty()) head.Set("NO", stored.Get("NO"));
}

std::string OwnPostingsCondition() {
  // In SQL a null FYLX compared with <> is not true, so the explicit null test keeps those rows.
  // The leading "and" requires an existing where clause.
  return " and (FYLX is null or FYLX<>'" + std::string(kLogisticsFeeKind) + "')";
}

std::string PartnerLinesQuery(std::string_view document_id, bool with_charges) {
  // The parentheses around the two accounts keep the "or" from reaching past the document filter
  // and the appended condition.
  return " select * from djfygl where DJID ='" + IdNumber(document_id) + "' and (ZHID ='19' or ZHID ='101')" +
         (with_charges ? std::string() : OwnPostingsCondition());
}

// A position outside the grid reads as empty text, so rows of unequal length need no check by the
// caller.
std::string GridCell(const TextGrid& grid, std::size_t row, std::size_t column) {
  if (row >= grid.size() || column >= grid[row].size()) return {};
  return grid[row][column];
}

// Takes the end of this particular row, so the column it comes from can differ between rows.
std::string GridLastCell(const TextGrid& grid, std::size_t row) {
  if (row >= grid.size() || grid[row].empty()) return {};
  return grid[row].back();
}

}  // namespace vz
