// What a document still owes a partner (its open amount), as receipts and payments reckon it: the
// partner's share of the document's total (on a document with payers' shares, its customer's YHHJ and
// its settling unit's CJHJ; on one without, the total HJJE, its customer's alone), less what the
// partner's money lines settled on it (sfkmx JE + XJE) and the document's own discount (YHJE), each in
// size. Only an audited document owes: one not audited posted nothing to settle. The desk's allocation
// list and its hold and the host's billsave all read it here, in C++ over the rows they read or as the
// SQL beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"

namespace vz {

// The open amount of a document whose partner share, settled sum and discount are these (any sign).
double OpenAmount(double share, double settled, double discount);
// Whether a document is open at all: what it owes is at least a cent. One settled in full, or beyond a
// total lowered after it was settled, is not offered and takes no allocation.
bool IsOpenAmount(double open);

// Whether `document` (a wxsj row with DWID and JSDWID) is the partner's to settle: its customer or its
// settling unit. A receipt or payment settles no other partner's document.
bool IsPartnerOfDocument(const Row& document, long long partner);
// The partner's share of a wxsj row as an SQL expression over the table `wxsj`, for partner `partner`.
std::string PartnerShareSql(long long partner);
// One row for each audited document of `documents` (wxsj IDs): its ID and its open amount for
// `partner` as `owed`, the money lines of `voucher` (a receipt or payment saved again, whose lines the
// save replaces; 0 for none) left out. Grouped by the document: a caller may add a HAVING and a lock.
std::string OpenAmountsQuery(long long partner, const std::vector<long long>& documents, long long voucher);

}  // namespace vz
