#include "client/documents/money_documents.h"

#include <cmath>
#include <set>
#include <vector>

#include "client/data/data_client.h"
#include "client/documents/posting_rows.h"
#include "common/open_amount.h"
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
// The rows of each table the save replaces, as the delete of RemoveStoredRows finds them.
std::string ReplacedRowsCondition(std::string_view table, std::string_view id) {
  return "DJID ='" + std::string(id) + "'" + (table == "djfygl" ? OwnPostingsCondition() : std::string());
}

constexpr const char* kReplacedTables[] = {"sfkmx", "djfygl", "cg_sfkmx", "cg_djfygl"};

std::string RemoveStoredRows(DocumentService& service, MoneyKind kind, std::string_view id, bool audited,
                             const std::map<std::string, RowSet>& shown_rows, std::vector<std::string>& out) {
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
  // Each table's rows are held as the window showed them, before any of them goes. A carrier's charge
  // booked on the document is not the document's own posting: it stays.
  std::vector<std::string> holds;
  for (std::string_view start : deletes) {
    for (const char* table : kReplacedTables) {
      if (start.find(std::string("from ") + table + " ") == std::string_view::npos) continue;
      const auto shown = shown_rows.find(table);
      const std::vector<std::string> held =
          HoldRowsAsRead(table, shown == shown_rows.end() ? RowSet() : shown->second, {"ZHID", "DWID", "JE"},
                         ReplacedRowsCondition(table, id), kMoneyLinesMovedText);
      holds.insert(holds.end(), held.begin(), held.end());
    }
  }
  out.insert(out.begin(), holds.begin(), holds.end());
  for (std::string_view start : deletes) {
    const bool postings = start.find("from djfygl") != std::string_view::npos;
    out.push_back(std::string(start) + std::string(id) + "'" +
                  (postings ? OwnPostingsCondition() : std::string()));
  }
  return {};
}

// The holds of what the document names, in the form its balance update takes for the partner.
std::vector<std::string> NamedRecordHolds(const Row& head, const RowSet& lines,
                                          const ShownMoneyDocument& shown) {
  std::vector<std::string> holds;
  if (std::string hold = PostingRows::PartnerHold(head.Get("DWID"), head.Get("KHXM")); !hold.empty())
    holds.push_back(std::move(hold));
  std::set<long long> accounts;
  const auto hold_account = [&](std::string_view id_text) {
    const long long account = LeadingInteger(IdNumber(id_text));
    if (!HasMoneyAccount(id_text) || account <= 0 || !accounts.insert(account).second) return;
    const auto name = shown.account_names.find(account);
    holds.push_back(ExistenceHoldStatement(
        "kjkm", account,
        ReferenceGoneText(kMoneyAccountKind, name == shown.account_names.end() ? "" : name->second,
                          account)));
  };
  hold_account(head.Get("ZHID"));
  for (int i = 1; i <= lines.GetCount(); ++i) hold_account(lines.GetItem(i).Get("ZHID"));
  return holds;
}

void PostReceiptPayment(const PostingRows& rows, const Row& head, const RowSet& lines, bool incoming,
                        std::vector<std::string>& out) {
  // In cents, as the lines store them: the balance moves by exactly the partner line.
  const double total = RoundToCents(std::fabs(FiniteLeadingNumber(head.Get("HJJE"))));
  const double discount = RoundToCents(std::fabs(FiniteLeadingNumber(head.Get("YHJE"))));
  const double moved = RoundToCents(total + discount);  // T
  const std::string_view partner_account = incoming ? kPayablesAccount : kReceivablesAccount;
  const std::string partner = head.Get("DWID");
  if (IsNonZero(moved))
    PostingRows::AppendPartnerBalanceUpdate(out, partner, incoming ? moved : -moved, head.Get("KHXM"));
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
  const double total = sign * RoundToCents(FiniteLeadingNumber(head.Get("HJJE")));
  const double settled = sign * RoundToCents(FiniteLeadingNumber(head.Get("BCJS")));
  const double discount = RoundToCents(std::fabs(FiniteLeadingNumber(head.Get("YHJE"))));
  // Money into the account (s), the discount line (y) and the partner's balance change (p), all with
  // the sign of the account they move; money paid out is negative. In cents, as the lines store them.
  const double s = sign * settled;
  const double y = sign * discount;
  const double p = RoundToCents(sign * (total - (settled - discount)));
  const std::string_view partner_account = incoming ? kPayablesAccount : kReceivablesAccount;
  const std::string partner = head.Get("DWID");
  if (IsNonZero(p)) PostingRows::AppendPartnerBalanceUpdate(out, partner, p, head.Get("KHXM"));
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

// What a receipt or payment holds of the documents it settles: each one still audited and still owing
// what the window showed it owed (SFKDWJS; as the open-documents list reckons it: the partner's share of
// the total, less what the partner's receipts and payments other than this one settled and the
// discount). The read locks the document, so two desks settling it at once go one after the other and
// the second sees what the first stored.
// The grid shows amounts to four decimals: what it showed open may lie that much from what is stored.
constexpr double kShownAmountTolerance = 0.0001;

void HoldSettledDocuments(const RowSet& lines, const Row& head, std::string_view own, SaveBatch& batch) {
  const std::string partner = IdNumber(head.Get("DWID"));
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const std::string document = IdNumber(line.Get("SFKDID"));
    const double settled =
        std::fabs(FiniteLeadingNumber(line.Get("JE")) + FiniteLeadingNumber(line.Get("XJE")));
    const std::string shown_owed = Trim(line.Get("SFKDWJS"));
    if (LeadingInteger(document) <= 0 || !IsNonZero(settled) || shown_owed.empty()) continue;
    const std::string select =
        OpenAmountsQuery(LeadingInteger(partner), {LeadingInteger(document)}, LeadingInteger(own)) +
        " having ABS(owed - (" + PlainDecimal(FiniteLeadingNumber(shown_owed)) + ")) < " +
        PlainDecimal(kShownAmountTolerance) + " for update";
    const std::string number = line.Get("SFKDBH");
    batch.AddRefusal(select, false,
                     std::string(kSettledMeanwhileText) + (number.empty() ? document : number));
  }
}

}  // namespace

void HoldChangedHeadColumns(SaveBatch& batch, const Row& head, const Row& shown_head,
                            const std::vector<std::string>& columns) {
  for (const std::string& column : columns) {
    if (head.Get(column) == shown_head.Get(column) || column == "SH") continue;
    batch.AddHeld({.table = "wxsj",
                   .id = head.GetID(),
                   .shown = {{column, shown_head.Get(column)}},
                   .moved_message = MoneyFieldMovedText(MoneyFieldCaption(column))});
  }
}

std::string MoneyFieldCaption(const std::string& column) {
  static const std::map<std::string, std::string> kCaptions = {
      {"BH", "单号"},       {"RQ", "日期"},       {"DWID", "往来单位"}, {"KHXM", "往来单位"},
      {"YGID", "经手人"},   {"JSFS", "结算方式"}, {"ZHID", "帐户"},     {"HJJE", "金额"},
      {"BCJS", "本次结算"}, {"BZ", "备注"},       {"YHJE", "优惠"},     {"MDID", "门店"},
      {"SH", "审核状态"},   {"SHYG", "审核人"},   {"SHRQ", "审核日期"}, {"ZDYG", "制单人"},
      {"ZDRQ", "制单日期"}, {"KID", "单据类别"}};
  const auto found = kCaptions.find(column);
  return found == kCaptions.end() ? column : found->second;
}

namespace {

// Whether a draft saved again would write exactly the draft lines it showed: the draft table's rows as
// shown match the lines one for one (account, amount, remark, settled document), no other table holds a
// row, and the head columns the lines carry are as shown.
bool SameDraftLines(MoneyKind kind, const Row& head, const Row& shown_head, const RowSet& lines,
                    const std::map<std::string, RowSet>& replaced) {
  const std::string draft_table = kind == MoneyKind::kReceiptPayment ? "cg_sfkmx" : "cg_djfygl";
  for (const auto& [table, rows] : replaced) {
    if (table != draft_table && rows.GetCount() > 0) return false;
  }
  for (const char* key : {"DWID", "YGID", "KID", "MDID"}) {
    if (LeadingInteger(head.Get(key)) != LeadingInteger(shown_head.Get(key))) return false;
  }
  if (head.Get("RQ").substr(0, 10) != shown_head.Get("RQ").substr(0, 10)) return false;
  const auto found = replaced.find(draft_table);
  const RowSet shown_lines = found == replaced.end() ? RowSet() : found->second;
  if (shown_lines.GetCount() != lines.GetCount()) return false;
  for (int i = 1; i <= lines.GetCount(); ++i) {
    const Row line = lines.GetItem(i);
    const Row before = shown_lines.GetItem(i);
    if (LeadingInteger(line.Get("ZHID")) != LeadingInteger(before.Get("ZHID")) ||
        LeadingInteger(line.Get("SFKDID")) != LeadingInteger(before.Get("SFKDID")) ||
        IsNonZero(FiniteLeadingNumber(line.Get("JE")) - FiniteLeadingNumber(before.Get("JE"))) ||
        line.Get("BZ") != before.Get("BZ"))
      return false;
  }
  return true;
}

std::string SaveMoneyDocument(DocumentService& service, MoneyKind kind, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft,
                              const ShownMoneyDocument& shown) {
  const std::string_view shown_state = shown.state;
  // A draft saved again with the lines it showed keeps their rows, so that another desk's save of what
  // this one leaves alone still goes through.
  bool keeps_lines = false;
  SaveBatch batch;
  std::string document;
  const bool is_new = head.GetID() < 1;
  const bool settles = kind == MoneyKind::kReceiptPayment && !draft;
  if (is_new) {
    if (settles) HoldSettledDocuments(lines, head, "", batch);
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
    if (settles) HoldSettledDocuments(lines, head, document, batch);
    std::map<std::string, RowSet> stored_rows;
    if (shown.rows == nullptr) {
      stored_rows = LoadReplacedMoneyRows(service, document);
      if (std::string error = service.client().GetLastError(); !error.empty()) return error;
    }
    const std::map<std::string, RowSet>& replaced = shown.rows != nullptr ? *shown.rows : stored_rows;
    // Only the head columns that differ from the head shown are written, each held at its shown value;
    // the print count stays as printing left it. A day left as shown keeps the stored time of day.
    const Row& shown_head = shown.head != nullptr ? *shown.head : stored;
    if (head.Get("RQ").substr(0, 10) == shown_head.Get("RQ").substr(0, 10))
      head.Set("RQ", shown_head.Get("RQ"));
    keeps_lines = draft && shown_state != "3" && SameDraftLines(kind, head, shown_head, lines, replaced);
    std::vector<std::string> removal;
    if (!keeps_lines) {
      if (std::string error =
              RemoveStoredRows(service, kind, document, shown_state == "3", replaced, removal);
          !error.empty())
        return error;
    }
    const std::vector<std::string> columns =
        service.value_builder().ClauseColumns(&SqlValueBuilder::BuildWxsjHeadUpdateClause);
    HoldChangedHeadColumns(batch, head, shown_head, columns);
    batch.Append(removal);
    const std::string assignments = service.value_builder().BuildChangedClause(head, shown_head, columns);
    const std::string where = kind == MoneyKind::kIncomeExpense ? " where ID = '" : " where ID ='";
    if (!assignments.empty()) batch.Add("update wxsj set " + assignments + where + document + "'");
  }

  const bool incoming = options.GetStep1Direction().substr(0, 1) == "i";
  const LineTables tables = TablesOf(kind);
  // A voucher's lines belong to the voucher's store, which the store-bound lists filter on.
  const std::string head_store = IdNumber(head.Get("MDID"));
  const bool lines_of_head_store = kind == MoneyKind::kIncomeExpense && LeadingInteger(head_store) > 0;
  PostingRows rows(service, {document, head.Get("KID"), head.Get("YGID"), "",
                             lines_of_head_store ? head_store : service.GetOperator().store_id});
  for (int i = 1; !keeps_lines && i <= lines.GetCount(); ++i) {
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
  // The partner's hold goes with the postings, so its balance update does not hold it again.
  std::vector<std::string> postings = NamedRecordHolds(head, lines, shown);
  if (!draft) {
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
  }
  batch.Append(postings);

  const SaveBatchResult result = service.SendBatch(batch);
  if (!result.ok()) return result.error;
  if (is_new) service.TakeNumberedHead(result, Table::kWxsj, kInvoiceIdPlaceholder, head);
  return {};
}

}  // namespace

std::string MoneyFieldMovedText(std::string_view caption) {
  return "此单据的【" + std::string(caption) + "】已被他人更改，不能保存！";
}

std::map<std::string, RowSet> LoadReplacedMoneyRows(DocumentService& service, std::string_view id) {
  std::map<std::string, RowSet> rows;
  const std::string document = IdNumber(std::string(id));
  if (LeadingInteger(document) <= 0) return rows;
  for (const char* table : kReplacedTables)
    rows[table] = service.QueryRows("select * from " + std::string(table) + " where " +
                                    ReplacedRowsCondition(table, document) + " order by ID");
  return rows;
}

std::string SaveReceiptPayment(DocumentService& service, Row& head, const RowSet& lines,
                               const DocumentTypeOptions& options, int draft,
                               const ShownMoneyDocument& shown) {
  return SaveMoneyDocument(service, MoneyKind::kReceiptPayment, head, lines, options, draft, shown);
}

std::string SaveIncomeExpense(DocumentService& service, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft,
                              const ShownMoneyDocument& shown) {
  return SaveMoneyDocument(service, MoneyKind::kIncomeExpense, head, lines, options, draft, shown);
}

std::string SaveTransfer(DocumentService& service, Row& head, const RowSet& lines,
                         const DocumentTypeOptions& options, int draft, const ShownMoneyDocument& shown) {
  return SaveMoneyDocument(service, MoneyKind::kTransfer, head, lines, options, draft, shown);
}

}  // namespace vz
