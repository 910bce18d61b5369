// The WebSocket frames of the server's side of a connection (RFC 6455, no extension), without any
// I/O: the connection hands in the bytes it has read and acts on what the codec makes of them, and
// takes the headers of the frames it writes from here. The codec keeps the state of the connection
// that the frames decide: a message in fragments, and how far the close handshake has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vz::net {

enum class FrameOpcode : std::uint8_t {
  kContinuation = 0x0,
  kText = 0x1,
  kBinary = 0x2,
  kClose = 0x8,
  kPing = 0x9,
  kPong = 0xA,
};

class ServerFrameCodec {
 public:
  // Close codes the codec gives for a peer's fault, and for a close frame without a status.
  static constexpr std::uint16_t kProtocolError = 1002;
  static constexpr std::uint16_t kNoStatus = 1005;
  static constexpr std::uint16_t kInvalidPayload = 1007;
  static constexpr std::uint16_t kPolicyViolation = 1008;
  static constexpr std::uint16_t kTooBig = 1009;

  enum class State {
    kOpen,           // frames go both ways
    kCloseSent,      // our close frame is out; the peer's answer is awaited (its frames still read)
    kCloseReceived,  // the peer has closed first; our answer is still to be sent
    kClosed,         // both close frames have passed
    kFailed,         // the peer broke the protocol; its connection is to be failed with fail_code()
  };

  enum class Event {
    kNeedMore,  // no whole frame yet (or nothing more is read in this state): nothing taken
    kFrame,     // a data frame that leaves its message unfinished, taken
    kMessage,   // a whole message: TakeMessage, message_is_text
    kPing,      // control_payload holds its payload
    kPong,
    kClose,  // the peer's close frame: close_code, control_payload; the state has moved on
    kFail,   // a fault: fail_code tells the close code to send; the state is kFailed
    // With the gate on: a data frame's header has come, its payload not yet (nothing taken); the
    // caller answers AdmitFrame or DropMessage before decoding on. announced_bytes tells its size.
    kDataHeader,
    kDropped,  // the last frame of a dropped message has passed
  };

  // `max_message_bytes` bounds a message over all its fragments.
  explicit ServerFrameCodec(std::size_t max_message_bytes) : max_message_bytes_(max_message_bytes) {}
  // Changes the bound from the next frame on (a link that is trusted more once it has logged in).
  void set_max_message_bytes(std::size_t max_message_bytes) { max_message_bytes_ = max_message_bytes; }

  // Takes at most one frame from the front of `input`; `taken` tells how many bytes it used. Reads
  // only in the states kOpen and kCloseSent.
  Event Decode(std::string_view input, std::size_t& taken);

  // The gate lets the caller decide on each data frame from its header, before its payload is held:
  // Decode then tells every data frame's header (kDataHeader) first.
  void set_gate(bool on) { gate_ = on; }
  std::size_t announced_bytes() const { return announced_; }
  // The frame told is read on as usual.
  void AdmitFrame() { admitted_ = true; }
  // The frame told and the rest of its message are read and dropped as they come, none of it held
  // (what came of the message before goes too); control frames between them are read as usual.
  // Decode answers kDropped once the message's last frame has passed.
  void DropMessage();

  // The message of the last kMessage, moved out.
  std::string TakeMessage() { return std::move(message_); }
  bool message_is_text() const { return message_opcode_ == FrameOpcode::kText; }
  const std::string& control_payload() const { return control_; }
  // The payload bytes of the last whole frame taken (data or control).
  std::size_t frame_payload_bytes() const { return frame_payload_; }
  // The status code of the last close frame, kNoStatus when it had none.
  std::uint16_t close_code() const { return close_code_; }
  std::uint16_t fail_code() const { return fail_code_; }

  // Our close frame has been queued.
  void CloseSent();
  // Whether frames are still read.
  bool Reading() const { return state_ == State::kOpen || state_ == State::kCloseSent; }
  // Whether our close frame is out (or, after a fault, is to go out now and no other frame after it).
  bool CloseWasSent() const { return close_sent_; }
  State state() const { return state_; }

  // The header of a final, unmasked frame of `size` bytes in its shortest form; returns its length
  // (2, 4 or 10).
  static std::size_t EncodeHeader(FrameOpcode opcode, std::uint64_t size, char (&header)[10]);

 private:
  Event Fail(std::uint16_t code);
  Event OnClose(std::string_view payload);
  // Takes what has come of the payload of a frame being dropped.
  Event Skip(std::string_view input, std::size_t& taken);
  Event EndDropped();

  std::size_t max_message_bytes_;
  State state_ = State::kOpen;
  bool close_sent_ = false;
  bool in_message_ = false;  // a data frame without FIN has come; continuations follow
  FrameOpcode message_opcode_ = FrameOpcode::kText;
  std::string message_;
  std::string control_;
  std::size_t frame_payload_ = 0;
  std::uint16_t close_code_ = kNoStatus;
  std::uint16_t fail_code_ = 0;
  bool gate_ = false;
  bool admitted_ = false;  // the frame told last is to be read
  std::size_t announced_ = 0;
  bool dropping_ = false;        // the frames of the current message are read and dropped
  std::uint64_t skip_left_ = 0;  // of the payload of the frame being dropped
  bool skip_final_ = false;      // that frame ends its message
};

}  // namespace vz::net
