// The guard that keeps a master record (part, partner, warehouse, account, staff member, store, appliance
// brand or category) from being deleted, or given an opening balance, while documents, lines, postings,
// stock or other records still refer to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/documents/save_batch.h"
#include "client/documents/table_gateway.h"

namespace vz {

class TableGateway;

inline constexpr std::string_view kRecordInUseText = "此记录还有相关数据，不能删除或设置期初！";

// True when no table refers to the record through the field (PJID, DWID, KFID, ZHID, YGID, MDID, PPID,
// LBID or XHID; a partner also counts as used as a document's settlement partner JSDWID or carrier BFHR, a
// brand's maker or a sub-card's parent; a part or warehouse in an open stock-take and a store that staff
// or partners name count as used too; a staff member named by clock-ins, rewards, wage lines, messages,
// contact cards or complaints; a brand or category named by models, repair items, service items or orders; a
// model by orders). Otherwise false after the in-use message; also false, after showing the error, when a
// look-up got no answer or the field is none of these (then nothing is sent).
bool EnsureRecordUnused(TableGateway& gateway, std::string_view field, std::string_view id);

// The same guard as statements of a delete's own batch: each ends the batch with kRecordInUseText when
// its table still names the record. They read under lock, so a save naming the record that was stored
// while the delete's question was open is seen, and one that comes later waits for the delete and then
// finds its record gone. Empty for a field the guard does not know.
std::vector<std::string> RecordInUseRefusals(std::string_view field, long long id);

// Deletes a master record in one batch: holds the row (and the shown values, refused with
// `moved_message` when another desk changed one), refuses while it is in use (RecordInUseRefusals)
// and deletes it. "" on success, else the message (kRecordDeletedText for a record already gone).
std::string DeleteUnusedRecord(TableGateway& gateway, GatewayTable table, std::string_view field,
                               long long id, const std::vector<ShownValue>& shown = {},
                               std::string_view moved_message = {});

}  // namespace vz
