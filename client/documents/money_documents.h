// The saves of the money documents: receipts and payments allocated to the documents they settle,
// daily income and expense vouchers, and transfers between accounts. A draft keeps its lines in the
// draft tables and posts nothing; a final document (already marked audited in its head) writes its
// lines and its postings in the same batch. Re-saving a document whose stored copy is audited first
// takes back what the stored copy posted.
#pragma once

#include <string>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

inline constexpr std::string_view kStoredCopyMissingText = "更新数据时获取原数据失败！";

// Each returns "" on success (a new document's head Row then holds its ID), else the error text.
// `draft` is 1 for a draft, 0 for a final document.
// Lines: the allocations, sfkmx rows prepared by the window.
std::string SaveReceiptPayment(DocumentService& service, Row& head, const RowSet& lines,
                               const DocumentTypeOptions& options, int draft);
// Lines: the income or expense categories, djfygl rows.
std::string SaveIncomeExpense(DocumentService& service, Row& head, const RowSet& lines,
                              const DocumentTypeOptions& options, int draft);
// Lines: the target accounts, djfygl rows.
std::string SaveTransfer(DocumentService& service, Row& head, const RowSet& lines,
                         const DocumentTypeOptions& options, int draft);

}  // namespace vz
