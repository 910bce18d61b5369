// Feeds arbitrary bytes, cut into arbitrary parts, through the message buffers and reads fields of
// whatever completes. The buffers are checked against a plain model of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/request/message_buffer_table.h"
#include "server/request/request_message.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadFields(std::string_view text) {
  static constexpr std::string_view kNames[] = {"sign", "sql", "img", "id", "0xfe", "type", "="};
  for (std::string_view name : kNames) {
    for (std::string_view separator : {"&", "", "=&"}) {
      std::string value = vz::ExtractField(text, name, separator);
      std::string_view sep = separator.empty() ? std::string_view(",") : separator;
      Check(value.find(sep) == std::string::npos);
      Check(value.size() <= text.size());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  vz::ConnectionLock lock;
  vz::MessageBufferTable table(lock, 512);
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t part = 1 + data[0] % 64;
  std::string model;  // what the connection has buffered
  for (std::size_t at = 0; at < input.size(); at += part) {
    std::string_view chunk = input.substr(at, part);
    if (!table.Append(1, chunk)) {
      Check(model.size() + chunk.size() > 512);
      model.clear();
      continue;
    }
    model.append(chunk);
    auto request = table.TakeComplete(1);
    Check(request.has_value() == vz::IsCompleteRequest(model));
    if (request) {
      Check(*request == vz::RequestText(model));
      Check(request->find('\0') == std::string::npos);
      Check(request->ends_with(vz::kRequestEndMarker));
      ReadFields(*request);
      model.clear();
    }
  }
  ReadFields(input);
  table.Discard(1);
  Check(table.Count() == 0);
  return 0;
}
