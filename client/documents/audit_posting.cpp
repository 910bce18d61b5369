#include "client/documents/audit_posting.h"

#include <cmath>

#include "client/data/data_client.h"
#include "client/documents/posting_rows.h"
#include "common/part_line_rule.h"
#include "common/text.h"

namespace vz {
namespace {

// What leaves stock with an outgoing document: the cost of its lines as the host's audit reads it
// (AuditedPartsCost), booked as a minus on the stock account.
double OutgoingStockCost(const RowSet& lines, bool work_order) {
  std::vector<Row> rows;
  for (int i = 1; i <= lines.GetCount(); ++i) rows.push_back(lines.GetItem(i));
  return -AuditedPartsCost(rows, work_order);
}

// The partner's name as the window showed the head, for the refusal when it is gone; "" when the
// window showed none or the partner is another (the settling unit).
std::string ShownPartnerName(const AuditArguments& audit, std::string_view partner) {
  if (audit.shown == nullptr || LeadingInteger(audit.shown->Get("DWID")) != LeadingInteger(partner)) return {};
  const std::string name = Trim(audit.shown->Get("KHXM"));
  return name.empty() ? Trim(audit.shown->Get("DWMC")) : name;
}

void AddBalance(std::vector<std::string>& out, const AuditArguments& audit, std::string_view partner,
                double amount) {
  PostingRows::AppendPartnerBalanceUpdate(out, partner, amount, ShownPartnerName(audit, partner));
}

// The partner line's amount for a balance change: the balance counts receivables (19) up and
// payables (101) down, and the line keeps the sign that makes it move the balance by `change`, so
// that an un-audit, which reverses by the line, takes back exactly what the audit moved.
double PartnerLineAmount(bool incoming, double change) {
  return incoming ? -change : change;
}

// The statements of the audit, in the order they run.
std::vector<std::string> BuildAuditStatements(const DocumentService& service, const AuditArguments& audit) {
  std::vector<std::string> out;
  const std::string id = IdNumber(audit.document_id);
  // The postings and the audit date come from one reading of the clock.
  const std::string time = audit.time.empty() ? PostingTime() : audit.time;
  if (audit.options.GetPostFinance() == "1") {
    // Each figure in cents, as its line stores it: a partner line and the balance it moves stay equal.
    const double total = RoundToCents(FiniteLeadingNumber(audit.total));
    double paid = RoundToCents(FiniteLeadingNumber(audit.paid));  // P
    double discount = RoundToCents(FiniteLeadingNumber(audit.discount));
    const double unit_total = RoundToCents(FiniteLeadingNumber(audit.unit_total));
    const double unit_paid = RoundToCents(FiniteLeadingNumber(audit.unit_paid));
    double owed = RoundToCents(total - paid - discount);            // A
    double unit_owed = RoundToCents(unit_total - unit_paid);        // U
    const std::string direction = audit.options.GetStep1Direction().substr(0, 1);
    const bool incoming = direction == "i";
    std::string_view partner_account = kReceivablesAccount;
    if (incoming) {
      partner_account = kPayablesAccount;
      owed = -owed;
      unit_owed = -unit_owed;
      paid = -paid;
      discount = -discount;
    }
    const std::string_view type = incoming ? "出" : "进";
    PostingRows rows(service,
                     {id, audit.kind, audit.employee, audit.warehouse, service.GetOperator().store_id}, time);
    const bool has_account = HasMoneyAccount(audit.account);
    // Money booked on an account another desk deleted meanwhile would show on none.
    const long long account = LeadingInteger(IdNumber(audit.account));
    if (has_account && account > 0 &&
        (IsNonZero(FiniteLeadingNumber(audit.unit_paid)) || IsNonZero(paid)))
      out.push_back(
          ExistenceHoldStatement("kjkm", account, ReferenceGoneText(kMoneyAccountKind, {}, account)));

    if (has_account && IsNonZero(unit_paid)) {
      out.push_back(
          rows.MoneyLine(audit.account, audit.settling_unit, id, audit.kind, unit_paid, "", "1", type));
      out.push_back(rows.PostingLine(audit.account, audit.settling_unit, unit_paid));
    }
    if (IsNonZero(unit_owed)) {
      out.push_back(
          rows.PostingLine(partner_account, audit.settling_unit, PartnerLineAmount(incoming, unit_owed)));
      AddBalance(out, audit, audit.settling_unit, unit_owed);
    }
    if (has_account && IsNonZero(paid)) {
      out.push_back(rows.MoneyLine(audit.account, audit.partner, id, audit.kind, paid, "", "2", type));
      out.push_back(rows.PostingLine(audit.account, audit.partner, paid));
    }
    if (IsNonZero(discount)) out.push_back(rows.PostingLine(kDiscountAccount, audit.partner, discount));

    double stock = total;  // C
    if (direction == "o") {
      stock = OutgoingStockCost(audit.lines, LeadingInteger(audit.kind) == 1);
      const std::string nature = audit.options.GetStep1Nature();
      if (nature == "1") out.push_back(rows.PostingLine(kSalesIncomeAccount, audit.partner, total));
      if (nature == "5") {
        if (IsNonZero(unit_total))
          out.push_back(rows.PostingLine(kRepairIncomeAccount, audit.partner, unit_total));
        if (IsNonZero(total)) out.push_back(rows.PostingLine(kRepairIncomeAccount, audit.partner, total));
      }
    }
    if (IsNonZero(stock)) out.push_back(rows.PostingLine(kStockGoodsAccount, audit.partner, stock));

    if (IsNonZero(owed)) {
      out.push_back(rows.PostingLine(partner_account, audit.partner, PartnerLineAmount(incoming, owed)));
      AddBalance(out, audit, audit.partner, owed);
    }
  }
  std::string head = "update wxsj set SHYG='" + EscapeSqlText(service.GetOperator().name) + "',SHRQ='" +
                     time.substr(0, 10) + "',SH='3'";
  if (!Trim(audit.state).empty()) head += " ,HHZT = '" + EscapeSqlText(audit.state) + "'";
  out.push_back(head + " where ID='" + id + "'");
  return out;
}

}  // namespace

std::string AuditDocument(DocumentService& service, const AuditArguments& audit,
                          std::vector<std::string>* statements) {
  std::vector<std::string> built = BuildAuditStatements(service, audit);
  if (statements) {
    statements->insert(statements->end(), built.begin(), built.end());
    return {};
  }
  Row stored;
  const Row* shown = audit.shown;
  if (shown == nullptr) {
    stored = service.GetHeadById(IdNumber(audit.document_id));
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    if (stored.GetID() <= 0) return std::string(kRecordGoneText);
    shown = &stored;
  }
  // An audit posts once: the head shown audited already is not audited again, and the batch holds the
  // columns it writes at their shown values, first, so that a second audit meeting this one waits for it
  // and is then refused. (A caller showing nothing holds the head as stored now: the parts-status steps
  // audit their stored document again as they add to it.)
  if (audit.shown != nullptr && shown->Get("SH") == "3") return std::string(kAuditedElsewhereText);
  const long long id = LeadingInteger(IdNumber(audit.document_id));
  SaveBatch batch;
  batch.AddHeld({.table = "wxsj",
                 .id = id,
                 .shown = {{"SH", shown->Get("SH")}},
                 .moved_message = std::string(kAuditedElsewhereText)});
  HeldRow written{.table = "wxsj",
                  .id = id,
                  .shown = {{"SHYG", shown->Get("SHYG")}, {"SHRQ", shown->Get("SHRQ")}},
                  .moved_message = std::string(kAuditStateMovedText)};
  if (!Trim(audit.state).empty()) written.shown.push_back({"HHZT", shown->Get("HHZT")});
  batch.AddHeld(written);
  batch.Append(built);
  return service.SendBatch(batch).error;
}

}  // namespace vz
