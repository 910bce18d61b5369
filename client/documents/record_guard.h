// The guard that keeps a master record (part, partner, warehouse, account, staff member, store, appliance
// brand or category) from being deleted, or given an opening balance, while documents, lines, postings,
// stock or other records still refer to it.
#pragma once

#include <string_view>

namespace vz {

class TableGateway;

inline constexpr std::string_view kRecordInUseText = "此记录还有相关数据，不能删除或设置期初！";

// True when no table refers to the record through the field (PJID, DWID, KFID, ZHID, YGID, MDID, PPID or
// LBID; a partner also counts as used as a document's settlement partner JSDWID or carrier BFHR, a
// brand's maker or a sub-card's parent; a part or warehouse in an open stock-take and a store that staff
// or partners name count as used too; a staff member named by clock-ins, rewards, wage lines, messages,
// contact cards or complaints; a brand or category named by models, repair items or service items). Otherwise
// false after the in-use message; also false, after showing the error, when a look-up got no answer or the
// field is none of these (then nothing is sent).
bool EnsureRecordUnused(TableGateway& gateway, std::string_view field, std::string_view id);

}  // namespace vz
