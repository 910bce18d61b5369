// The host's side of the peer member declaration (common/peer_members.h): the members of a verb's head
// or of one list item, checked against what is stored before anything is written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/row.h"
#include "server/transactions/document_header.h"

namespace vz {

// A stored value and a value a peer sent for it (or read of it): the same text, the same number ("2" and
// "2.00"), the same date and time without zero seconds, or blank and zero for a number.
bool SameStoredValue(const std::string& stored, const std::string& sent);

// The members of `list` ("H" or a list's name) sent to `verb` for a document of `kind`: "" when each is a
// member of the declaration and each host's member carries the value `stored` holds (a row of the list's
// table; none for a new document or item, where a host's member may only be blank or zero); else the
// refusal naming the first that is not (after `where`, the item's place, when given). Formed members are
// left to the saver, which forms them.
std::string HostMembersRefusal(std::string_view verb, std::string_view kind, std::string_view list,
                               const std::vector<std::pair<std::string, std::string>>& members,
                               const Row* stored, std::string_view where = {});

// The header with each member renamed as the declaration spells it (names match in any letter case, as
// MariaDB matches column names), so that a saver reading "YHHJ" finds a "yhhj" sent; members the
// declaration lacks keep their names. "" or the refusal of a member sent twice under two spellings.
std::string SpellAsDeclared(std::string_view verb, std::string_view list, DocumentHeader& header);

}  // namespace vz
