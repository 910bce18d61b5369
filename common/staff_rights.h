// An operator's rights as the staff row keeps them (QX of ygsj): items "#code=1" or "#code=0", with a
// default item "#0000=1" for every code without an item of its own; the built-in administrator (staff
// ID 1) holds every right but a few scopes. The desk asks it before an action, the host before the
// actions it carries out for a desk.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace vz {

// Never stored: it stands for the rights of the built-in administrator (staff ID 1).
inline constexpr std::string_view kAllRightsMarker = "{\"$\":1,";
// The desk's right to restore the company database from an archive.
inline constexpr std::string_view kRestoreRight = "1111";
// The desk's right to rebuild the system (系统重建): its chosen tables emptied and set up again.
inline constexpr std::string_view kRebuildRight = "1131";

// Whether the rights grant the code (bare, "1101", or with its leading "#"). Items match whole, so
// "3101" never finds "#913101=1"; the all-rights marker grants everything but the view scopes 90010
// and 90011 and the flags 21017 and 21024, which restrict rather than grant; an empty text refuses
// everything.
inline bool RightsGrant(std::string_view code, std::string_view rights) {
  constexpr std::array<std::string_view, 4> kNotInAllRights = {"90010", "90011", "21017", "21024"};
  std::string bare(code);
  bare.erase(std::remove(bare.begin(), bare.end(), '#'), bare.end());
  if (rights == kAllRightsMarker)
    return std::find(kNotInAllRights.begin(), kNotInAllRights.end(), bare) == kNotInAllRights.end();
  const std::string item = "#" + bare + "=";
  if (rights.find(item + "1") != std::string_view::npos) return true;
  if (rights.find(item + "0") != std::string_view::npos) return false;
  return rights.find("#0000=1") != std::string_view::npos;
}

// The rights that count for a staff row of that ID and QX.
inline std::string RightsOfStaff(long long id, std::string_view qx) {
  return id == 1 ? std::string(kAllRightsMarker) : std::string(qx);
}

}  // namespace vz
