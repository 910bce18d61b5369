#include "common/hex_literal.h"

namespace vz {

namespace {

std::string HexLiteral(std::string_view introducer, std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string literal(introducer);
  literal.reserve(literal.size() + text.size() * 2 + 1);
  for (const unsigned char c : text) {
    literal.push_back(kDigits[c >> 4]);
    literal.push_back(kDigits[c & 15]);
  }
  literal.push_back('\'');
  return literal;
}

}  // namespace

std::string Utf8HexLiteral(std::string_view text) {
  return HexLiteral("_utf8mb4 X'", text);
}

std::string BinaryHexLiteral(std::string_view bytes) {
  return HexLiteral("_binary X'", bytes);
}

}  // namespace vz
