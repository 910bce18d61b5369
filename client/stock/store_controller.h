// The company's stores (mdxx) behind "门店" and "门店编辑": every store listed at once, out-of-use ones
// only when asked; a store that documents, lines, money lines or opening balances still name cannot
// be deleted.
#pragma once

#include <string>
#include <string_view>

#include "client/stock/catalog_pattern.h"
#include "common/row.h"

namespace vz {

class DataService;
class TableGateway;

CatalogColumnSet StoreColumns();

// The stores in ID order; out-of-use ones only with with_out_of_use.
RowSet ListStores(TableGateway& gateway, bool with_out_of_use);
// After the in-use guard (which shows its own message): "" and true when deleted; false when the guard
// kept it or the delete failed (then error holds the text to show).
bool DeleteStore(TableGateway& gateway, std::string_view id, std::string& error);
Row StartStore(TableGateway& gateway, std::string_view id);
// A new record is inserted; a stored one is written as what differs from `shown` and then re-read
// into both.
std::string SaveStore(TableGateway& gateway, Row& record, Row& shown);

}  // namespace vz
