#include "common/typed_number.h"

#include <charconv>
#include <system_error>

#include "common/text.h"

namespace vz {

std::optional<std::string> TypedNumberText(std::string_view text) {
  const std::optional<double> value = WholeTypedNumber(text);
  if (!value) return std::nullopt;
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed);
  if (error != std::errc()) return std::nullopt;
  std::string plain(buffer, end);
  if (plain == "-0") plain = "0";
  return plain;
}

}  // namespace vz
