// Client bytes of any shape into the frame codec, handed over in pieces as a socket would: no
// crash, no read beyond the input, and what it gives back keeps to its own rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"
#include "platform/net/websocket_frame_codec.h"

namespace {

constexpr std::size_t kMaxMessage = 1 << 16;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vz::net::ServerFrameCodec;
  if (size == 0) return 0;
  // The first byte sets how many bytes each read hands over (1 to 256).
  const std::size_t piece = static_cast<std::size_t>(data[0]) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ServerFrameCodec codec(kMaxMessage);
  std::string buffer;  // read and not yet taken
  std::size_t fed = 0;
  while (codec.Reading()) {
    std::size_t taken = 0;
    const auto event = codec.Decode(buffer, taken);
    Check(taken <= buffer.size());
    buffer.erase(0, taken);
    switch (event) {
      case ServerFrameCodec::Event::kNeedMore:
        Check(taken == 0);
        if (fed == bytes.size()) return 0;
        buffer.append(bytes.substr(fed, piece));
        fed += std::min(piece, bytes.size() - fed);
        break;
      case ServerFrameCodec::Event::kMessage: {
        const bool text = codec.message_is_text();
        const std::string message = codec.TakeMessage();
        Check(message.size() <= kMaxMessage);
        Check(!text || vz::IsValidUtf8(message));
        break;
      }
      case ServerFrameCodec::Event::kPing:
      case ServerFrameCodec::Event::kPong:
        Check(codec.control_payload().size() <= 125);
        break;
      case ServerFrameCodec::Event::kClose:
        Check(codec.state() == ServerFrameCodec::State::kCloseReceived);
        Check(codec.close_code() == ServerFrameCodec::kNoStatus ||
              (codec.close_code() >= 1000 && codec.close_code() < 5000));
        break;
      case ServerFrameCodec::Event::kFail:
        Check(codec.state() == ServerFrameCodec::State::kFailed);
        Check(codec.fail_code() == ServerFrameCodec::kProtocolError ||
              codec.fail_code() == ServerFrameCodec::kInvalidPayload ||
              codec.fail_code() == ServerFrameCodec::kTooBig);
        break;
      case ServerFrameCodec::Event::kFrame:
        break;
    }
  }
  return 0;
}
