// Undoing an audit and deleting a document: the un-audit takes back the money lines, posting lines and
// partner balances of an audited document and sets it back to not audited; the delete removes a
// document for good, un-auditing it, giving back the stock its lines moved and the quantities they took
// over from earlier documents, and freeing the orders it settled. Both refuse a document that a
// manufacturer settlement, a later settlement or a wage sheet already depends on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/document_service.h"
#include "client/documents/posting_rows.h"

namespace vz {

// A document another desk changed (audited, un-audited, settled, its lines or postings) between the
// read that computed a reversal and the reversal's batch.
inline constexpr std::string_view kDocumentMovedText = "此单据已被他人更改，请刷新后再操作！";

// Both hold the head and the rows their reversal was computed from inside their batch: what another
// desk changed meanwhile refuses the batch with kDocumentMovedText (kRecordGoneText when deleted); a
// money document another desk settled against this one meanwhile refuses it as the read before does,
// naming that document.
// "" on success, "取消" when the operator declined the question, else the refusal or error text.
// `ask` is asked the confirmation unless `without_asking` is set; no `ask` counts as No.
std::string UnauditDocument(DocumentService& service, std::string_view document_id, bool without_asking,
                            const Confirmation& ask = {});

// What a document's delete does with the records that name it, for the delete's own batch: first the
// refusals of the records that keep it (a complaint, a picture), then the deletes of the rows that go
// with it (its reminders, follow-up answers and rewards, contact cards with their reminders). Every
// delete of a document puts these into its batch.
std::vector<std::string> DocumentDependentStatements(std::string_view document_id);

// "" on success, else the refusal or error text. An audited document is un-audited in the same batch
// as its delete, so a delete that fails leaves the document as it was. `statements` receives the
// batch whenever it is built.
std::string DeleteDocument(DocumentService& service, std::string_view document_id,
                           std::vector<std::string>& statements);

}  // namespace vz
