// What a document still owes a partner (its open amount), as receipts and payments reckon it: the
// partner's share of the document's total (its customer's YHHJ or its settling unit's CJHJ where that is
// above nothing, else the charged total HJJE), less what the partner's money lines settled on it (sfkmx
// JE + XJE) and the document's own discount (YHJE), each in size. Only an audited document owes: one not
// audited posted nothing to settle. The desk's allocation list and its hold and the host's billsave all
// read it here, in C++ over the rows they read or as the SQL beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz {

// The open amount of a document whose partner share, settled sum and discount are these (any sign).
double OpenAmount(double share, double settled, double discount);
// Whether a document is open at all: what it owes is at least a cent. One settled in full, or beyond a
// total lowered after it was settled, is not offered and takes no allocation.
bool IsOpenAmount(double open);

// The partner's share of a wxsj row as an SQL expression over the table `wxsj`, for partner `partner`.
std::string PartnerShareSql(long long partner);
// One row for each audited document of `documents` (wxsj IDs): its ID and its open amount for
// `partner` as `owed`, the money lines of `voucher` (a receipt or payment saved again, whose lines the
// save replaces; 0 for none) left out. Grouped by the document: a caller may add a HAVING and a lock.
std::string OpenAmountsQuery(long long partner, const std::vector<long long>& documents, long long voucher);

}  // namespace vz
