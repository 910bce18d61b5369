// The columns a save of a document holds of each child row it replaces or computes its totals from:
// another desk's change to one of them refuses the save.
#pragma once

#include <initializer_list>

namespace vz {

inline constexpr std::initializer_list<const char*> kHeldStaffColumns = {"YGID", "WXYTC", "WXYQTTC", "S2"};
inline constexpr std::initializer_list<const char*> kHeldServiceColumns = {"FWID", "JSLX", "FWJE", "BZ"};
// A line's step (TDWID) too: a step another desk ran meanwhile owns the line the save would write.
inline constexpr std::initializer_list<const char*> kHeldLineColumns = {"PJID", "KFID", "SL",   "XSL",
                                                                        "DJ",   "ZT",   "JJRK", "TDWID"};

}  // namespace vz
