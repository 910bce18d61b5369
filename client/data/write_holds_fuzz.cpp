// Reads arbitrary bytes as a batch for the sender's check of holds: the statements are the pieces
// between 0x1E bytes. The check runs on every save, so no input may crash it or make it slow; its
// answer is the same each time, and a refusal quotes one of the batch's own statements.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/data/write_holds.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  std::vector<std::string> statements;
  std::size_t start = 0;
  while (start <= input.size() && statements.size() < 64) {
    const std::size_t end = std::min(input.find('\x1e', start), input.size());
    statements.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  const std::string refusal = vz::UnheldWriteRefusal(statements);
  Check(vz::UnheldWriteRefusal(statements) == refusal);
  if (refusal.empty()) return 0;
  const std::string head = std::string(vz::kUnheldWriteText) + "\r\n\r\n  ";
  Check(refusal.starts_with(head));
  const std::string quoted = refusal.substr(head.size());
  Check(std::find(statements.begin(), statements.end(), quoted) != statements.end());
  return 0;
}
