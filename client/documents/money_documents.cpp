#include "client/documents/money_documents.h"

#include <cmath>
#include <vector>

#include "client/data/data_client.h"
#include "client/data/write_holds.h"
#include "client/documents/posting_rows.h"
#include "common/text.h"

namespace vz {
namespace {

using Table = DocumentService::Table;

enum class MoneyKind { kReceiptPayment, kIncomeExpense, kTransfer };

struct LineTables {
  Table final_table;
  Table draft_table;
  std::string_view final_insert;
  std::string_view draft_insert;
};

LineTables TablesOf(MoneyKind kind) {
  if (kind == MoneyKind::kReceiptPayment)
    return {Table::kSfkmx, Table::kCgSfkmx, " insert into sfkmx ", " insert into cg_sfkmx "};
  return {Table::kDjfygl, Table::kCgDjfygl, "insert into djfygl ", "insert into cg_djfygl "};
}

// The statements that remove the stored copy's rows before the new ones are written; an audited
// copy first has its partner balances taken back. `audited` is the state the window showed, which the
// batch holds, so the removal always matches what the batch finds stored.
std::string RemoveStoredRows(DocumentService& service, MoneyKind kind, std::string_view id, bool audited,
                             std::vector<std::string>& out) {
  if (audited && kind != MoneyKind::kTransfer) {
    const RowSet partner_lines = service.QueryPostingLines(PartnerLinesQuery(std::string(id)));
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    PostingRows::ReversePartnerBalances(partner_lines, out);
  }
  std::vector<std::string_view> deletes;
  switch (kind) {
    case MoneyKind::kReceiptPayment:
      if (audited)
        deletes = {" delete from sfkmx where DJID ='", " delete from djfygl where DJID ='"};
      else
        deletes = {" delete from cg_sfkmx where DJID ='"};
      break;
    case MoneyKind::kIncomeExpense:
      // An un-audit leaves copies in both draft tables; the re-save replaces them all.
      deletes = {"delete from djfygl where DJID ='", "delete from sfkmx where DJID ='",
                 "delete from cg_djfygl where DJID ='", "delete from cg_sfkmx where DJID ='"};
      break;
    case MoneyKind::kTransfer:
      if (audited)
        deletes = {"delete from djfygl where DJID ='", "delete from sfkmx where DJID ='"};
      else
        deletes = {"delete from cg_djfygl where DJID ='", "delete from cg_sfkmx where DJID ='"};
      break;
  }
  // A carrier's charge booked on the document is not the document's own posting: it stays.
  for (std::string_view start : deletes) {
    const bool postings = start.find("from djfygl") != std::string_view::npos;
    out.push_back(std::string(start) + std::string(id) + "'" +
                  (postings ? OwnPostingsCondition() : std::string()));
  }
  return {};
}

void PostReceiptPayment(const PostingRows& rows, const Row& head, const RowSet& lines, bool incoming,
                        std::vector<std::string>& out) {
  const double total = std::fabs(FiniteLeadingNumber(head.Get("HJJE")));
  const double discount = std::fabs(FiniteLeadingNumber(head.Get("YHJE")));
  const double moved = total + discount;  // T
  const std::string_view partner_account = incoming ? kPayablesAccount : kReceivablesAccount;
  const std::string partner = head.Get("DWID");
  if (IsNonZero(moved)) {
    std::string balance = PostingRows::MakePartnerBalanceUpdate(partner, incoming ? moved : -moved);
    if (!balance.empty()) out.push_back(std::move(balance));
  }
  // A payment's allocations are negative: what is left of it is negative too. Allocations carry the
  // money in JE and their share of the discount in XJE, and so does what is left.
  double allocated_cash = 0;
  double allocated_discount = 0;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    allocated_cash += FiniteLeadingNumber(lines.GetItem(i).Get("JE"));
    allocated_discount += FiniteLeadingNumber(lines.GetItem(i).Get("XJE"));
  }
  const double left = (incoming ? -moved : moved) - allocated_cash - allocated_discount;
  const std::string document =
      head.GetID() > 0 ? IdNumber(head.Get("ID")) : std::string(kInvoiceIdPlaceholder);
  if (IsNonZero(left)) {
    const double discount_left = (incoming ? -discount : discount) - allocated_discount;
    out.push_back(rows.MoneyLine(head.Get("ZHID"), partner, document, head.Get("KID"), left - discount_left,
                                 "", "1", incoming ? "出" : "进", discount_left));
  }
  // Money paid out leaves the account: a payment books its amount and discount negative.
  const double sign = incoming ? -1 : 1;
  if (HasMoneyAccount(head.Get("ZHID")) && IsNonZero(total))
    out.push_back(rows.PostingLine(head.Get("ZHID"), partner, sign * total));
  if (IsNonZero(discount)) out.push_back(rows.PostingLine(kDiscountAccount, partner, sign * discount));
  out.push_back(rows.PostingLine(partner_account, partner, -moved));
}

// The head keeps an expense's amounts negated; read back as typed, a refund (a negative total) brings
// money into the account and lowers what the partner is owed, and the posting keeps those signs.
void PostIncomeExpense(const PostingRows& rows, const Row& head, bool incoming,
                       std::vector<std::string>& out) {
  const double sign = incoming ? -1 : 1;
  const double total = sign * FiniteLeadingNumber(head.Get("HJJE"));
  const double settled = sign * FiniteLeadingNumber(head.Get("BCJS"));
  const double discount = std::fabs(FiniteLeadingNumber(head.Get("YHJE")));
  // Money into the account (s), the discount line (y) and the partner's balance change (p), all with
  // the sign of the account they move; money paid out is negative.
  const double s = sign * settled;
  const double y = sign * discount;
  const double p = sign * (total - (settled - discount));
  const std::string_view partner_account = incoming ? kPayablesAccount : kReceivablesAccount;
  const std::string partner = head.Get("DWID");
  if (IsNonZero(p)) {
    std::string balance = PostingRows::MakePartnerBalanceUpdate(partner, p);
    if (!balance.empty()) out.push_back(std::move(balance));
  }
  const std::string document =
      head.GetID() > 0 ? IdNumber(head.Get("ID")) : std::string(kInvoiceIdPlaceholder);
  if (HasMoneyAccount(head.Get("ZHID")) && IsNonZero(s)) {
    out.push_back(rows.PostingLine(head.Get("ZHID"), partner, s));
    out.push_back(rows.MoneyLine(head.Get("ZHID"), partner, document, head.Get("KID"), s, head.Get("BZ"), "1",
                                 incoming ? "出" : "进"));
  }
  if (IsNonZero(y)) out.push_back(rows.PostingLine(kDiscountAccount, partner, y));
  if (IsNonZero(p)) out.push_back(rows.PostingLine(partner_account, partner, sign * p));
}

std::string SaveMoneyDocument(DocumentService& service, MoneyKind kind, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft, std::string_view shown_state) {
  SaveBatch batch;
  std::string document;
  const bool is_new = head.GetID() < 1;
  if (is_new) {
    service.AddNumberedHead(batch, Table::kWxsj, kInvoiceIdPlaceholder, head);
    document = std::string(kInvoiceIdPlaceholder);
  } else {
    const Row stored = service.GetHeadById(head.Get("ID"));
    if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    if (stored.GetID() == 0) return std::string(kRecordGoneText);
    KeepStoredNumber(stored, head);
    document = IdNumber(head.Get("ID"));
    // First, so that it locks the head: another desk's audit, un-audit or delete since the window showed
    // the document ends the batch with its message, and nothing of this save is stored.
    batch.AddHeld({.table = "wxsj",
                   .id = head.GetID(),
                   .shown = {{"SH", std::string(shown_state)}},
                   .moved_message = std::string(kAuditStateMovedText)});
    std::vector<std::string> removal;
    if (std::string error = RemoveStoredRows(service, kind, document, shown_state == "3", removal);
        !error.empty())
      return error;
    batch.Append(removal);
    const std::string where = kind == MoneyKind::kIncomeExpense ? " where ID = '" : " where ID ='";
    // The print count stays as printing left it.
    batch.Add("update wxsj set " + service.value_builder().BuildWxsjHeadUpdateClause(head) + where +
              document + "'");
  }

  const bool incoming = options.GetStep1Direction().substr(0, 1) == "i";
  const LineTables tables = TablesOf(kind);
  // A voucher's lines belong to the voucher's store, which the store-bound lists filter on.
  const std::string head_store = IdNumber(head.Get("MDID"));
  const bool lines_of_head_store = kind == MoneyKind::kIncomeExpense && LeadingInteger(head_store) > 0;
  PostingRows rows(service, {document, head.Get("KID"), head.Get("YGID"), "",
                             lines_of_head_store ? head_store : service.GetOperator().store_id});
  for (int i = 1; i <= lines.GetCount(); ++i) {
    Row line = lines.GetItem(i);
    line.Set("DJID", document);
    line.SetID(0);
    if (lines_of_head_store) line.Set("MDID", head_store);
    const Table table = draft ? tables.draft_table : tables.final_table;
    batch.Add(std::string(draft ? tables.draft_insert : tables.final_insert) +
              service.BuildClause(table, line));
    if (kind == MoneyKind::kTransfer && !draft) {
      batch.Add(rows.MoneyLine(line.Get("ZHID"), head.Get("DWID"), document, head.Get("KID"),
                               FiniteLeadingNumber(line.Get("JE")), line.Get("BZ"), "1",
                               incoming ? "进" : "出"));
    }
  }
  if (!draft) {
    std::vector<std::string> postings;
    switch (kind) {
      case MoneyKind::kReceiptPayment:
        PostReceiptPayment(rows, head, lines, incoming, postings);
        break;
      case MoneyKind::kIncomeExpense:
        PostIncomeExpense(rows, head, incoming, postings);
        break;
      case MoneyKind::kTransfer: {
        const double total = FiniteLeadingNumber(head.Get("HJJE"));
        postings.push_back(rows.MoneyLine(head.Get("ZHID"), head.Get("DWID"), document, head.Get("KID"),
                                          total, head.Get("BZ"), "1", incoming ? "出" : "进"));
        postings.push_back(rows.PostingLine(head.Get("ZHID"), head.Get("DWID"), total));
        break;
      }
    }
    batch.Append(postings);
  }

  const UnheldWritesForNow unheld("receipts, payments, vouchers and their drafts: not yet held", "*");
  const SaveBatchResult result = service.SendBatch(batch);
  if (!result.ok()) return result.error;
  if (is_new) service.TakeNumberedHead(result, Table::kWxsj, kInvoiceIdPlaceholder, head);
  return {};
}

}  // namespace

std::string SaveReceiptPayment(DocumentService& service, Row& head, const RowSet& lines,
                               const DocumentTypeOptions& options, int draft, std::string_view shown_state) {
  return SaveMoneyDocument(service, MoneyKind::kReceiptPayment, head, lines, options, draft, shown_state);
}

std::string SaveIncomeExpense(DocumentService& service, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft, std::string_view shown_state) {
  return SaveMoneyDocument(service, MoneyKind::kIncomeExpense, head, lines, options, draft, shown_state);
}

std::string SaveTransfer(DocumentService& service, Row& head, const RowSet& lines,
                         const DocumentTypeOptions& options, int draft, std::string_view shown_state) {
  return SaveMoneyDocument(service, MoneyKind::kTransfer, head, lines, options, draft, shown_state);
}

}  // namespace vz
