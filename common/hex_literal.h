// Values that the desk carries back byte for byte ("&", quotes and line breaks included) go into SQL as
// hex literals of their UTF-8 text, never between quotes: request values end at an "&" on the wire.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// "_utf8mb4 X'..'" holding the text's bytes.
std::string Utf8HexLiteral(std::string_view text);
// "_binary X'..'" holding the bytes as they are (stored bytes of any character set; a bare X'..' would
// be a number in a number column).
std::string BinaryHexLiteral(std::string_view bytes);

}  // namespace vz
