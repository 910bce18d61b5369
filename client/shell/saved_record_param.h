// The answer of an edit window to the window that opened it: the ID of the record it saved (the last
// one, after save-and-new), so that the opener takes that record and not whatever another desk added
// at the same moment. The opener empties it before opening the editor; "" means nothing was saved.
#pragma once

#include <string_view>

namespace vz {

inline constexpr std::string_view kSavedRecordIdParam = "g_savedRecordIdParam";

}  // namespace vz
