// The saves of the money documents: receipts and payments allocated to the documents they settle,
// daily income and expense vouchers, and transfers between accounts. A draft keeps its lines in the
// draft tables and posts nothing; a final document (already marked audited in its head) writes its
// lines and its postings in the same batch. Re-saving a document shown audited first takes back what
// the stored copy posted.
//
// A stored document is saved only while it is as the window showed it: the save holds, in its own batch,
// that the head still exists and still has the audit state SH the window showed (`shown_state`; ignored
// for a new document). A document deleted meanwhile is refused with kRecordGoneText, one audited or
// taken back meanwhile with kAuditStateMovedText; either way nothing is stored. The head's print count
// DYCS is never written: only printing raises it.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

// Leads the number of a document a receipt or payment would settle beyond what it still owes: another
// desk settled it (or took its audit back) after this desk listed it.
inline constexpr std::string_view kSettledMeanwhileText =
    "以下单据的未结算金额已被他人结算或更改，不能保存：";

// A save refused because another desk changed a head field it writes: the field's caption in it.
std::string MoneyFieldMovedText(std::string_view caption);
// The caption of a money document's head column in such a refusal ("BZ": 备注).
std::string MoneyFieldCaption(const std::string& column);
// Holds, in `batch`, each of `columns` (but the audit state) whose value in `head` differs from
// `shown_head` at its shown value, refusing with MoneyFieldMovedText naming the field.
void HoldChangedHeadColumns(SaveBatch& batch, const Row& head, const Row& shown_head,
                            const std::vector<std::string>& columns);
// A save refused because another desk changed the lines or postings it replaces.
inline constexpr std::string_view kMoneyLinesMovedText = "此单据的明细已被他人更改，不能保存！";

// The rows a save of the stored money document replaces, by table (sfkmx, djfygl, cg_sfkmx,
// cg_djfygl), as stored now: what the window holds as loaded.
std::map<std::string, RowSet> LoadReplacedMoneyRows(DocumentService& service, std::string_view id);

// What the window showed of a stored money document (ignored for a new one).
struct ShownMoneyDocument {
  // A state alone: the head and the rows as stored when the save starts.
  ShownMoneyDocument(std::string_view shown_state = {}) : state(shown_state) {}  // NOLINT
  ShownMoneyDocument(const char* shown_state) : state(shown_state) {}            // NOLINT
  ShownMoneyDocument(const std::string& shown_state) : state(shown_state) {}     // NOLINT
  std::string state;                                                             // SH as shown
  // The head as loaded or last saved: the save writes only the head columns that differ from it, each
  // held at its shown value (refused with MoneyFieldMovedText naming the field when another desk
  // changed it). None: the head as stored when the save starts.
  const Row* head = nullptr;
  // The rows the save replaces as loaded (LoadReplacedMoneyRows), held: refused with
  // kMoneyLinesMovedText when another desk added, removed or changed one. None: as stored when the save
  // starts.
  const std::map<std::string, RowSet>* rows = nullptr;
  // The names the window showed of the money accounts it picked (the head's and the lines'), by ID:
  // a save holds each account it books on, and names it when another desk deleted it meanwhile.
  std::map<long long, std::string> account_names;
};

// Every save, draft or final, holds the records the document names: its partner (DWID, named by KHXM)
// and the money accounts of its head and lines (ZHID); one another desk deleted meanwhile ends the batch
// with ReferenceGoneText, and nothing is stored.
// Each returns "" on success (a new document's head Row then holds its ID), else the error text.
// `draft` is 1 for a draft, 0 for a final document.
// Lines: the allocations, sfkmx rows prepared by the window (SFKDBH, when given, the settled document's
// number for the refusal; SFKDWJS what the window showed it still owed). Each settled document shown
// owing is held: it still stands audited and owes what was shown, counting what every other receipt or
// payment of the partner settled on it; otherwise the save is refused with kSettledMeanwhileText and
// the document's number.
std::string SaveReceiptPayment(DocumentService& service, Row& head, const RowSet& lines,
                               const DocumentTypeOptions& options, int draft,
                               const ShownMoneyDocument& shown);
// Lines: the income or expense categories, djfygl rows.
std::string SaveIncomeExpense(DocumentService& service, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft, const ShownMoneyDocument& shown);
// Lines: the target accounts, djfygl rows.
std::string SaveTransfer(DocumentService& service, Row& head, const RowSet& lines,
                         const DocumentTypeOptions& options, int draft, const ShownMoneyDocument& shown);

}  // namespace vz
