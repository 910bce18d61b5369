#include "server/request/request_message.h"

namespace vz {

std::string ExtractField(std::string_view text, std::string_view name, std::string_view separator) {
  if (separator.empty()) separator = ",";
  if (name.empty()) return {};
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    bool starts_field = at == 0 || (at >= separator.size() &&
                                    text.substr(at - separator.size(), separator.size()) == separator);
    std::size_t value_start = at + name.size() + 1;
    if (!starts_field || value_start > text.size() || text[value_start - 1] != '=') continue;
    std::size_t end = text.find(separator, value_start);
    if (end == std::string_view::npos) end = text.size();
    return std::string(text.substr(value_start, end - value_start));
  }
  return {};
}

std::string_view RequestText(std::string_view bytes) {
  std::size_t zero = bytes.find('\0');
  return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

bool IsCompleteRequest(std::string_view bytes) {
  return RequestText(bytes).ends_with(kRequestEndMarker);
}

}  // namespace vz
