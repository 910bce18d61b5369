// Auditing a saved document (a work order or a goods document): its money lines, posting lines and
// partner-balance changes, and the head marked audited, all in one save batch. Stock is not touched:
// it moved when the document was saved.
#pragma once

#include <string>
#include <vector>

#include "client/documents/document_service.h"
#include "common/row.h"

namespace vz {

struct AuditArguments {
  RowSet lines;  // the document's lines with CBDJ (unit cost) and SL (signed stock change)
  std::string document_id;
  std::string kind;            // KID
  std::string partner;         // DWID
  std::string employee;        // YGID
  std::string account = "-1";  // ZHID, "-1" when none was chosen
  std::string warehouse;       // KFID
  std::string total;           // what the partner owes for the document
  std::string paid;            // what the partner pays now
  std::string discount;
  DocumentTypeOptions options;  // ip, S1_d, S1_a
  std::string settling_unit;    // the manufacturer that pays part of a work order
  std::string unit_paid;        // what the settling unit pays now
  std::string unit_total;       // the settling unit's total
  std::string state;            // the order's new HHZT; blank leaves it
  // The audit's one reading of the clock ("YYYY-MM-DD HH:MM") for its postings and audit date; empty:
  // the audit reads it.
  std::string time;
  // The head as the window showed it (its SH, SHYG, SHRQ and HHZT); none: as stored when the audit
  // starts.
  const Row* shown = nullptr;
};

// "" on success, else the error text. The batch holds the head at the audit columns it writes, as
// shown: a document shown audited already, or audited, taken back or deleted on another desk meanwhile,
// posts nothing (kAuditedElsewhereText, kAuditStateMovedText, kRecordGoneText). With `statements` given
// nothing is sent: the statements are copied into it in order and the result is "" (the caller's
// batch holds the rows it lists).
std::string AuditDocument(DocumentService& service, const AuditArguments& audit,
                          std::vector<std::string>* statements = nullptr);

}  // namespace vz
