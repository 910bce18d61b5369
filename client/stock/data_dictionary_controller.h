// The data dictionary (jcxx): the short value lists of input fields, one group per LBBM code. Entries
// are listed in ID order, added and renamed by their text only (a rename keeps the entry's other
// columns) and deleted by ID.
#pragma once

#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

class TableGateway;

RowSet ListDictionaryEntries(TableGateway& gateway, std::string_view group_code);
// "" when stored, else the message to show.
std::string AddDictionaryEntry(TableGateway& gateway, std::string_view group_code, std::string_view text);
std::string RenameDictionaryEntry(TableGateway& gateway, std::string_view id, std::string_view group_code,
                                  std::string_view text);
// The data service's error text; "" when deleted.
std::string DeleteDictionaryEntry(TableGateway& gateway, std::string_view id);

}  // namespace vz
