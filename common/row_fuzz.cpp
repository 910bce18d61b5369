// Reads arbitrary bytes as row buffers and writes them again. Input: one flag byte (bit 0: GBK), two
// bytes that choose where the index buffer ends, then the index and data bytes. The rest of the
// input also builds a row field by field, which must read back the same after travelling as GBK.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/row.h"
#include "common/text.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The texts between consecutive commas: every name a reader could look up.
std::vector<std::string> CandidateNames(std::string_view index) {
  std::vector<std::string> names;
  std::size_t comma = index.find(',');
  while (comma != std::string_view::npos && names.size() < 32) {
    const std::size_t next = index.find(',', comma + 1);
    if (next == std::string_view::npos) break;
    names.emplace_back(index.substr(comma + 1, next - comma - 1));
    comma = next;
  }
  return names;
}

std::string CutAtZero(std::string text) {
  return text.substr(0, text.find('\0'));
}

void ReadAndWriteAgain(std::string_view index, std::string_view data, vz::RowEncoding encoding) {
  // Raw UTF-8 buffers are kept as they came.
  vz::Row raw;
  raw.SetIndexBytes(index);
  raw.SetDataBytes(data);
  const auto copy = raw.GetIndexBytes();
  Check(copy.has_value() && *copy == index);
  Check(raw.GetDataBytes() == data);

  const vz::Row row = vz::Row::FromBuffers(index, data, encoding);
  vz::RowBuffers wire;
  if (!row.ToBuffers(encoding, wire)) return;
  const vz::Row again = vz::Row::FromBuffers(wire.index, wire.data, encoding);
  for (const std::string& name : CandidateNames(index)) {
    const std::string key = encoding == vz::RowEncoding::kGbk ? vz::GbkToUtf8(name) : name;
    const std::string value = row.Get(key);
    // Malformed GBK may change its reading when names are re-encoded; UTF-8 must not.
    if (encoding == vz::RowEncoding::kUtf8) Check(again.Get(key) == value);
  }
}

void BuildAndTravel(std::string_view input) {
  vz::Row row;
  std::vector<std::pair<std::string, std::string>> expected;
  while (input.size() >= 2) {
    const std::string name = "F" + std::to_string(static_cast<unsigned char>(input[0]) % 8);
    const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(input[1]), input.size() - 2);
    const std::string value(input.substr(2, length));
    input.remove_prefix(2 + length);
    row.Set(name, value);
    std::erase_if(expected, [&](const auto& field) { return field.first == name; });
    expected.emplace_back(name, CutAtZero(vz::GbkToUtf8(vz::Utf8ToGbk(value))));
  }
  vz::RowBuffers wire;
  Check(row.ToBuffers(vz::RowEncoding::kGbk, wire));
  const vz::Row back = vz::Row::FromBuffers(wire.index, wire.data, vz::RowEncoding::kGbk);
  for (const auto& [name, value] : expected) Check(back.Get(name) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const vz::RowEncoding encoding = (bytes[0] & 1) ? vz::RowEncoding::kGbk : vz::RowEncoding::kUtf8;
  const std::string_view rest = input.substr(3);
  const std::size_t split = (bytes[1] | (static_cast<std::size_t>(bytes[2]) << 8)) % (rest.size() + 1);
  ReadAndWriteAgain(rest.substr(0, split), rest.substr(split), encoding);
  BuildAndTravel(rest);
  return 0;
}
