// The request text of the wire protocol: fields "name=value" joined by "&", the verb in `sign`, and
// the end marker "0xfe=1" closing every complete request. Values are taken as they stand: never
// decoded, ending at the next separator, free to hold "=".
#pragma once

#include <string>
#include <string_view>

namespace vz {

inline constexpr std::string_view kRequestEndMarker = "0xfe=1";

// The value of the first field called `name`: the name must stand at the start of the text or right
// after a separator and be followed by "="; the value runs to the next separator or the end. Empty
// when there is no such field. An empty separator means ",".
std::string ExtractField(std::string_view text, std::string_view name, std::string_view separator = "&");

// The request text of buffered bytes: the bytes up to the first zero byte.
std::string_view RequestText(std::string_view bytes);

// True when the request text of the bytes ends exactly with the end marker.
bool IsCompleteRequest(std::string_view bytes);

}  // namespace vz
