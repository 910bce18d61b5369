// Plain Base64 (RFC 4648 alphabet, with padding) for file transfer, blobs and exports.
#pragma once

#include <string>
#include <string_view>

namespace vz {

// Encodes bytes without line breaks.
std::string EncodeBase64(std::string_view bytes);
// Decodes a Base64 text; line breaks and blanks are accepted. Empty when the text does not decode.
std::string DecodeBase64(std::string_view text);
// Like DecodeBase64, but tells a failed decode from an empty input.
bool TryDecodeBase64(std::string_view text, std::string& bytes);

}  // namespace vz
