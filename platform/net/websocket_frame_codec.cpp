#include "platform/net/websocket_frame_codec.h"

#include <algorithm>

#include "common/text.h"

namespace vz::net {

namespace {

// The codes a peer may close with: the registered ones meant to be sent, and those for libraries
// and applications.
bool IsAllowedCloseCode(unsigned code) {
  return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

}  // namespace

ServerFrameCodec::Event ServerFrameCodec::Decode(std::string_view input, std::size_t& taken) {
  taken = 0;
  if (!Reading()) return Event::kNeedMore;
  if (skip_left_ > 0) return Skip(input, taken);
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t available = input.size();
  if (available < 2) return Event::kNeedMore;
  const bool fin = (p[0] & 0x80) != 0;
  const unsigned opcode = p[0] & 0x0F;
  const unsigned short_length = p[1] & 0x7F;
  const std::size_t length_bytes = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
  // No extension is agreed on, so no reserved bit may be set; a client masks every frame.
  if ((p[0] & 0x70) != 0 || (p[1] & 0x80) == 0) return Fail(kProtocolError);
  const std::size_t header = 2 + length_bytes + 4;
  if (available < header) return Event::kNeedMore;
  std::uint64_t length = short_length;
  if (length_bytes > 0) {
    length = 0;
    for (std::size_t i = 0; i < length_bytes; ++i) length = length << 8 | p[2 + i];
    // The shortest form is the only one allowed, and the top bit is never set.
    if ((length_bytes == 2 && length < 126) || (length_bytes == 8 && (length < 65536 || length >> 63 != 0))) {
      return Fail(kProtocolError);
    }
  }
  const bool control = (opcode & 0x8) != 0;
  if (control) {
    if (opcode > static_cast<unsigned>(FrameOpcode::kPong) || !fin || length > 125)
      return Fail(kProtocolError);
  } else {
    if (opcode > static_cast<unsigned>(FrameOpcode::kBinary) ||
        (opcode == static_cast<unsigned>(FrameOpcode::kContinuation)) != in_message_) {
      return Fail(kProtocolError);
    }
    if (dropping_) {
      // Nothing of a dropped message is held, whatever its length.
      taken = header;
      skip_left_ = length;
      skip_final_ = fin;
      in_message_ = !fin;
      if (skip_left_ > 0) return Skip(input.substr(header), taken);
      return skip_final_ ? EndDropped() : Event::kFrame;
    }
    const std::size_t so_far = in_message_ ? message_.size() : 0;
    if (length > max_message_bytes_ - std::min(so_far, max_message_bytes_)) return Fail(kTooBig);
    if (gate_ && !admitted_) {
      announced_ = static_cast<std::size_t>(length);
      return Event::kDataHeader;
    }
  }
  if (available - header < length) return Event::kNeedMore;
  const unsigned char* key = p + 2 + length_bytes;
  const char* payload = reinterpret_cast<const char*>(p + header);
  const auto size = static_cast<std::size_t>(length);
  if (!control && !in_message_) message_.clear();
  std::string& target = control ? control_ : message_;
  if (control) target.clear();
  const std::size_t start = target.size();
  target.resize(start + size);
  for (std::size_t i = 0; i < size; ++i) target[start + i] = static_cast<char>(payload[i] ^ key[i % 4]);
  taken = header + size;
  frame_payload_ = size;
  if (control) {
    switch (static_cast<FrameOpcode>(opcode)) {
      case FrameOpcode::kPing:
        return Event::kPing;
      case FrameOpcode::kPong:
        return Event::kPong;
      default:
        return OnClose(control_);
    }
  }
  admitted_ = false;
  if (opcode != static_cast<unsigned>(FrameOpcode::kContinuation))
    message_opcode_ = static_cast<FrameOpcode>(opcode);
  in_message_ = !fin;
  if (!fin) return Event::kFrame;
  // UTF-8 is checked over the whole message: a character may be split between fragments.
  if (message_opcode_ == FrameOpcode::kText && !IsValidUtf8(message_)) return Fail(kInvalidPayload);
  return Event::kMessage;
}

ServerFrameCodec::Event ServerFrameCodec::OnClose(std::string_view payload) {
  // Its code, when it has one, must be one a peer may send; its reason is UTF-8.
  if (payload.size() == 1) return Fail(kProtocolError);
  close_code_ = kNoStatus;
  if (payload.size() >= 2) {
    const unsigned code =
        static_cast<unsigned char>(payload[0]) << 8 | static_cast<unsigned char>(payload[1]);
    if (!IsAllowedCloseCode(code)) return Fail(kProtocolError);
    if (!IsValidUtf8(payload.substr(2))) return Fail(kInvalidPayload);
    close_code_ = static_cast<std::uint16_t>(code);
  }
  state_ = state_ == State::kCloseSent ? State::kClosed : State::kCloseReceived;
  return Event::kClose;
}

void ServerFrameCodec::DropMessage() {
  dropping_ = true;
  admitted_ = false;
  std::string().swap(message_);  // its room goes too
}

ServerFrameCodec::Event ServerFrameCodec::Skip(std::string_view input, std::size_t& taken) {
  const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(skip_left_, input.size()));
  taken += part;
  skip_left_ -= part;
  if (skip_left_ > 0) return taken > 0 ? Event::kFrame : Event::kNeedMore;
  return skip_final_ ? EndDropped() : Event::kFrame;
}

ServerFrameCodec::Event ServerFrameCodec::EndDropped() {
  dropping_ = false;
  in_message_ = false;
  return Event::kDropped;
}

ServerFrameCodec::Event ServerFrameCodec::Fail(std::uint16_t code) {
  fail_code_ = code;
  state_ = State::kFailed;
  message_.clear();
  in_message_ = false;
  return Event::kFail;
}

void ServerFrameCodec::CloseSent() {
  close_sent_ = true;
  if (state_ == State::kOpen) {
    state_ = State::kCloseSent;
  } else if (state_ == State::kCloseReceived) {
    state_ = State::kClosed;
  }
}

std::size_t ServerFrameCodec::EncodeHeader(FrameOpcode opcode, std::uint64_t size, char (&header)[10]) {
  header[0] = static_cast<char>(0x80 | static_cast<unsigned>(opcode));
  if (size < 126) {
    header[1] = static_cast<char>(size);
    return 2;
  }
  if (size < 65536) {
    header[1] = 126;
    header[2] = static_cast<char>(size >> 8);
    header[3] = static_cast<char>(size);
    return 4;
  }
  header[1] = 127;
  for (int i = 0; i < 8; ++i) header[2 + i] = static_cast<char>(size >> (56 - 8 * i));
  return 10;
}

}  // namespace vz::net
