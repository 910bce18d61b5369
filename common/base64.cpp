#include "common/base64.h"

#include <openssl/evp.h>

#include <array>

namespace vz {
namespace {

constexpr unsigned char kInvalid = 0xFF;

constexpr std::array<unsigned char, 256> MakeDecodeTable() {
  std::array<unsigned char, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  return table;
}

constexpr auto kDecode = MakeDecodeTable();

bool IsSkipped(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock writes whole groups with "=" padding and no line breaks.
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written < 0 ? 0 : written));
  return out;
}

// Blanks and line breaks anywhere are skipped; "=" may only close the text, and a missing final
// padding is accepted. Any other character, or a group of a single character, fails the decode.
bool TryDecodeBase64(std::string_view text, std::string& bytes) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  unsigned buffer = 0;
  int bits = 0;
  std::size_t symbols = 0;
  std::size_t padding = 0;
  for (const char c : text) {
    if (IsSkipped(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const unsigned char value = kDecode[static_cast<unsigned char>(c)];
    if (value == kInvalid || padding > 0) return false;
    ++symbols;
    buffer = (buffer << 6) | value;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  if (symbols % 4 == 1) return false;
  if (padding > 0 && (padding > 2 || (symbols + padding) % 4 != 0)) return false;
  bytes = std::move(out);
  return true;
}

std::string DecodeBase64(std::string_view text) {
  std::string bytes;
  if (!TryDecodeBase64(text, bytes)) return {};
  return bytes;
}

}  // namespace vz
