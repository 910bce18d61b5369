// The operators' rights: every right is a PermissionCode (a text of digits, "1101"), and an operator's
// grants are one RightsText kept in the staff row (QX of ygsj), written as items "#code=1" or "#code=0"
// with a default item "#0000=1" for every code without an item of its own. CheckPermission answers
// for every guarded window, menu item, button and combo row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/row.h"

namespace vz {

using PermissionCode = std::string;
using RightsText = std::string;

// Never stored: it stands for the rights of the built-in administrator (staff ID 1).
inline constexpr std::string_view kAllRightsMarker = "{\"$\":1,";
inline constexpr std::string_view kNoPermissionText = "您无权操作此模块！";

// The rights that count for a staff row: the all-rights marker for the administrator, else its QX.
RightsText RightsOf(const Row& staff);

// Whether the rights grant the code (bare, "1101", or with its leading "#"). Items match whole, so
// "3101" never finds "#913101=1"; the all-rights marker grants everything but the view scopes 90010
// and 90011 and the flags 21017 and 21024; an empty text refuses everything.
bool RightsGrant(std::string_view code, std::string_view rights);

// The logged-in operator's right to the code, or the given rights' when rights is set. A refusal
// with show_message set shows "您无权操作此模块！" once (never for the all-rights marker).
bool CheckPermission(std::string_view code, bool show_message = false,
                     std::optional<std::string_view> rights = std::nullopt);

// The rights of a document kind, as the rights editor lists them under "913": "913" + the kind's ID
// to open its documents, and that with a two-digit action appended for the action on them.
enum class KindAction { kOpen, kNew, kEdit, kDelete, kAudit, kExport, kPrint, kDesign };
// The kind's ID is taken as the whole number it is ("0" for none).
PermissionCode KindRight(std::string_view kind_id, KindAction action = KindAction::kOpen);

}  // namespace vz
