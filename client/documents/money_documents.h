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

#include <string>
#include <string_view>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

// Each returns "" on success (a new document's head Row then holds its ID), else the error text.
// `draft` is 1 for a draft, 0 for a final document.
// Lines: the allocations, sfkmx rows prepared by the window.
std::string SaveReceiptPayment(DocumentService& service, Row& head, const RowSet& lines,
                               const DocumentTypeOptions& options, int draft, std::string_view shown_state);
// Lines: the income or expense categories, djfygl rows.
std::string SaveIncomeExpense(DocumentService& service, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft, std::string_view shown_state);
// Lines: the target accounts, djfygl rows.
std::string SaveTransfer(DocumentService& service, Row& head, const RowSet& lines,
                         const DocumentTypeOptions& options, int draft, std::string_view shown_state);

}  // namespace vz
