// The frame codec beside the library's WebSocket stream: the same bytes from a client go to both,
// and what each makes of them (the messages, the pings answered, and how the input ends: waiting
// for more, closed by the peer, or failed with a close code) must agree, but for the few places
// where RFC 6455 leaves the answer open, which are listed and checked as such.
#include "platform/net/websocket_frame_codec.h"

#include <gtest/gtest.h>

#include <utility>  // Boost 1.74 Asio uses std::exchange without including it

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vz::net {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

constexpr std::size_t kMaxMessage = 100000;

enum class Ending { kNeedMore, kClosed, kFailed };

struct Verdict {
  std::vector<std::pair<bool, std::string>> messages;  // text or not, payload
  std::vector<std::string> pings;
  Ending ending = Ending::kNeedMore;
  int code = 0;  // the peer's close code (kClosed), the close code sent (kFailed)

  bool operator==(const Verdict&) const = default;
};

std::string Describe(const Verdict& v) {
  std::string s =
      std::to_string(v.messages.size()) + " messages, " + std::to_string(v.pings.size()) + " pings, ";
  s += v.ending == Ending::kNeedMore ? "needs more" : v.ending == Ending::kClosed ? "closed " : "failed ";
  if (v.ending != Ending::kNeedMore) s += std::to_string(v.code);
  return s;
}

Verdict FromCodec(const std::string& bytes) {
  ServerFrameCodec codec(kMaxMessage);
  Verdict v;
  std::string_view rest = bytes;
  for (;;) {
    std::size_t taken = 0;
    const auto event = codec.Decode(rest, taken);
    EXPECT_LE(taken, rest.size());
    rest.remove_prefix(taken);
    switch (event) {
      case ServerFrameCodec::Event::kNeedMore:
        return v;
      case ServerFrameCodec::Event::kFrame:
      case ServerFrameCodec::Event::kPong:
        break;
      case ServerFrameCodec::Event::kMessage:
        v.messages.emplace_back(codec.message_is_text(), codec.TakeMessage());
        break;
      case ServerFrameCodec::Event::kPing:
        v.pings.push_back(codec.control_payload());
        break;
      case ServerFrameCodec::Event::kClose:
        v.ending = Ending::kClosed;
        v.code = codec.close_code();
        return v;
      case ServerFrameCodec::Event::kFail:
        v.ending = Ending::kFailed;
        v.code = codec.fail_code();
        return v;
      case ServerFrameCodec::Event::kDataHeader:
      case ServerFrameCodec::Event::kDropped:
        ADD_FAILURE() << "told of a frame without the gate";
        return v;
    }
  }
}

// The server's frames that the library wrote after its answer to the upgrade.
struct ServerFrame {
  unsigned opcode;
  std::string payload;
};

std::vector<ServerFrame> ParseServerFrames(std::string_view out) {
  std::vector<ServerFrame> frames;
  const auto end_of_head = out.find("\r\n\r\n");
  if (end_of_head == std::string_view::npos) return frames;
  out.remove_prefix(end_of_head + 4);
  while (out.size() >= 2) {
    const auto b1 = static_cast<unsigned char>(out[1]);
    std::uint64_t length = b1 & 0x7F;
    std::size_t header = 2;
    if (length >= 126) {
      const std::size_t bytes = length == 126 ? 2 : 8;
      if (out.size() < 2 + bytes) break;
      length = 0;
      for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | static_cast<unsigned char>(out[2 + i]);
      header += bytes;
    }
    if (out.size() < header + length) break;
    frames.push_back({static_cast<unsigned>(out[0] & 0x0F), std::string(out.substr(header, length))});
    out.remove_prefix(header + length);
  }
  return frames;
}

Verdict FromLibrary(const std::string& bytes) {
  boost::asio::io_context io;
  websocket::stream<beast::test::stream> ws(io);
  beast::test::stream client(io);
  ws.next_layer().connect(client);
  websocket::request_type upgrade;
  upgrade.method(beast::http::verb::get);
  upgrade.target("/");
  upgrade.version(11);
  upgrade.set(beast::http::field::host, "localhost");
  upgrade.set(beast::http::field::upgrade, "websocket");
  upgrade.set(beast::http::field::connection, "upgrade");
  upgrade.set(beast::http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  upgrade.set(beast::http::field::sec_websocket_version, "13");
  beast::error_code ec;
  ws.accept(upgrade, ec);
  EXPECT_FALSE(ec) << ec.message();
  ws.read_message_max(kMaxMessage);
  ws.auto_fragment(false);
  ws.next_layer().append(bytes);
  client.close();  // after the bytes, the end of the stream

  Verdict v;
  beast::flat_buffer buffer;
  for (;;) {
    buffer.clear();
    ws.read(buffer, ec);
    if (ec) break;
    v.messages.emplace_back(ws.got_text(), beast::buffers_to_string(buffer.data()));
  }
  const auto written = client.str();
  const auto frames = ParseServerFrames(std::string_view(written.data(), written.size()));
  for (const auto& frame : frames) {
    if (frame.opcode == 0xA) v.pings.push_back(frame.payload);
  }
  if (ec == websocket::error::closed) {
    v.ending = Ending::kClosed;
    v.code = ws.reason().code == websocket::close_code::none ? ServerFrameCodec::kNoStatus : ws.reason().code;
  } else if (ec != beast::error::timeout && ec != boost::asio::error::eof &&
             ec != beast::test::error::test_failure) {
    v.ending = Ending::kFailed;
    for (const auto& frame : frames) {
      if (frame.opcode == 0x8 && frame.payload.size() >= 2)
        v.code =
            static_cast<unsigned char>(frame.payload[0]) << 8 | static_cast<unsigned char>(frame.payload[1]);
    }
  }
  return v;
}

// ---- Frames as a client writes them --------------------------------------------------------------

std::string CodecFrame(unsigned opcode, const std::string& payload, bool fin = true, bool masked = true,
                  unsigned rsv = 0) {
  std::string w;
  w += static_cast<char>((fin ? 0x80 : 0) | (rsv & 0x70) | (opcode & 0x0F));
  const std::uint64_t n = payload.size();
  const int mask_bit = masked ? 0x80 : 0;
  if (n < 126) {
    w += static_cast<char>(mask_bit | n);
  } else if (n < 65536) {
    w += static_cast<char>(mask_bit | 126);
    w += static_cast<char>(n >> 8), w += static_cast<char>(n);
  } else {
    w += static_cast<char>(mask_bit | 127);
    for (int i = 7; i >= 0; --i) w += static_cast<char>(n >> (8 * i));
  }
  if (!masked) return w + payload;
  const char key[4] = {'\x5a', '\x01', '\xc3', '\x7e'};
  w.append(key, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) w += static_cast<char>(payload[i] ^ key[i % 4]);
  return w;
}

// A masked frame whose length field has the given form (126: 16 bits, 127: 64 bits) and value.
std::string CodecFrameWithLengthForm(unsigned opcode, unsigned form, std::uint64_t length,
                                const std::string& payload) {
  std::string w;
  w += static_cast<char>(0x80 | opcode);
  w += static_cast<char>(0x80 | form);
  for (int i = (form == 126 ? 2 : 8) - 1; i >= 0; --i) w += static_cast<char>(length >> (8 * i));
  w.append(4, '\0');  // a zero mask key leaves the payload as it is
  return w + payload;
}

std::string CodecCloseBody(unsigned code, const std::string& reason = {}) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)} + reason;
}

struct Case {
  const char* name;
  std::string bytes;
  // Where RFC 6455 leaves the answer open and the two answer differently: the library's verdict's
  // ending and code.
  bool differs = false;
  Ending library_ending = Ending::kNeedMore;
  int library_code = 0;
};

TEST(ServerFrameCodec, AgreesWithTheLibraryFrameByFrame) {
  const std::string big(70000, 'x');
  const Case cases[] = {
      {"nothing", ""},
      {"a text message", CodecFrame(1, "hello")},
      {"a binary message", CodecFrame(2, std::string("\x00\xff\x80", 3))},
      {"an empty message", CodecFrame(1, "")},
      {"16-bit and 64-bit lengths", CodecFrame(1, std::string(126, 'a')) + CodecFrame(2, big)},
      {"fragments with pings between them",
       CodecFrame(1, "Hel", false) + CodecFrame(9, "p") + CodecFrame(0, "lo", false) + CodecFrame(10, "q") + CodecFrame(0, "!")},
      {"a frame cut short", CodecFrame(1, "hello").substr(0, 5)},
      {"a header cut short", CodecFrame(1, std::string(300, 'a')).substr(0, 3)},
      {"a message without its last fragment", CodecFrame(1, "ab", false)},
      {"close without status", CodecFrame(8, "")},
      {"close 1000 with a reason", CodecFrame(8, CodecCloseBody(1000, "bye"))},
      {"close 4999", CodecFrame(8, CodecCloseBody(4999))},
      {"frames after a close are not read", CodecFrame(8, CodecCloseBody(1001)) + CodecFrame(1, "late")},
      {"unmasked", CodecFrame(1, "abc", true, false)},
      {"RSV1", CodecFrame(1, "abc", true, true, 0x40)},
      {"RSV3 on a continuation", CodecFrame(1, "a", false) + CodecFrame(0, "b", true, true, 0x10)},
      {"opcode 3", CodecFrame(3, "abc")},
      {"opcode 0xB", CodecFrame(0xB, "")},
      {"continuation without a start", CodecFrame(0, "abc")},
      {"text inside a message", CodecFrame(1, "a", false) + CodecFrame(1, "b")},
      {"fragmented ping", CodecFrame(9, "p", false)},
      {"ping of 126 bytes", CodecFrame(9, std::string(126, 'p'))},
      {"close with one byte", CodecFrame(8, "\x03")},
      {"close 999", CodecFrame(8, CodecCloseBody(999))},
      {"close 1005", CodecFrame(8, CodecCloseBody(1005))},
      {"close 1015", CodecFrame(8, CodecCloseBody(1015))},
      {"16-bit length of 5", CodecFrameWithLengthForm(1, 126, 5, "hello")},
      {"64-bit length of 65535", CodecFrameWithLengthForm(2, 127, 65535, std::string(65535, 'z'))},
      {"message over the limit", CodecFrame(2, std::string(kMaxMessage + 1, 'z'))},
      {"fragments over the limit",
       CodecFrame(2, std::string(60000, 'z'), false) + CodecFrame(0, std::string(60000, 'z'))},
      {"invalid UTF-8", CodecFrame(1, "a\xC0\xAF")},
      {"surrogate", CodecFrame(1, "\xED\xA0\x80")},
      {"UTF-8 split between fragments", CodecFrame(1, "\xE2\x82", false) + CodecFrame(0, "\xAC")},
      {"UTF-8 cut at the end", CodecFrame(1, "ok\xE2\x82")},
      // The open places. RFC 6455 itself defines no 1014 (a later registry entry does); the library
      // refuses it.
      {"close 1014", CodecFrame(8, CodecCloseBody(1014)), true, Ending::kFailed, 1002},
      // Beyond every range the RFC names; the library takes it.
      {"close 5000", CodecFrame(8, CodecCloseBody(5000)), true, Ending::kClosed, 5000},
      // The RFC demands the failure and leaves the close code to the server.
      {"close reason not UTF-8", CodecFrame(8, CodecCloseBody(1000, "\xFF")), true, Ending::kFailed, 1002},
      {"64-bit length with the top bit set", CodecFrameWithLengthForm(2, 127, (std::uint64_t{1} << 63) | 7, ""),
       true, Ending::kFailed, 1009},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict ours = FromCodec(c.bytes);
    const Verdict library = FromLibrary(c.bytes);
    if (!c.differs) {
      EXPECT_TRUE(ours == library) << "codec: " << Describe(ours) << "; library: " << Describe(library);
      continue;
    }
    EXPECT_EQ(ours.messages, library.messages);
    EXPECT_EQ(library.ending, c.library_ending) << Describe(library);
    EXPECT_EQ(library.code, c.library_code) << Describe(library);
    EXPECT_FALSE(ours == library) << "no longer a difference: " << Describe(ours);
  }
}

// Random clients: messages of random kinds and sizes, in random fragments with pings between them,
// text that is valid UTF-8 or not, now and then a flipped bit, a cut or a close. The library checks
// UTF-8 fragment by fragment and the codec over the whole message (the RFC allows both), so where
// either finds invalid UTF-8 only the messages before it are compared.
TEST(ServerFrameCodec, AgreesWithTheLibraryOnRandomClients) {
  std::mt19937 random(20261213);
  auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  auto text = [&](std::size_t size) {
    static const char* const kPieces[] = {"a", "z ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", "\x7F"};
    std::string s;
    while (s.size() < size) s += kPieces[below(6)];
    if (!s.empty() && below(6) == 0)
      s[below(static_cast<unsigned>(s.size()))] = static_cast<char>(0x80 | below(0x80));
    return s;
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes;
    const unsigned messages = 1 + below(5);
    for (unsigned m = 0; m < messages; ++m) {
      const bool is_text = below(2) == 0;
      const std::size_t size = below(4) == 0 ? below(70000) : below(300);
      std::string payload = is_text ? text(size) : std::string(size, static_cast<char>(below(256)));
      const unsigned parts = 1 + below(3);
      std::size_t at = 0;
      for (unsigned p = 0; p < parts; ++p) {
        const std::size_t n =
            p + 1 == parts ? payload.size() - at : below(static_cast<unsigned>(payload.size() - at + 1));
        bytes += CodecFrame(p == 0 ? (is_text ? 1 : 2) : 0, payload.substr(at, n), p + 1 == parts);
        at += n;
        if (below(4) == 0) bytes += CodecFrame(9, std::to_string(below(1000)));
      }
    }
    switch (below(6)) {
      case 0:
        bytes += CodecFrame(8, CodecCloseBody(1000 + below(4)));
        break;
      case 1:
        bytes[below(static_cast<unsigned>(bytes.size()))] ^=
            static_cast<char>(1 << below(8));  // a flipped bit
        break;
      case 2:
        bytes.resize(below(static_cast<unsigned>(bytes.size())));
        break;
      default:
        break;
    }
    const Verdict ours = FromCodec(bytes);
    const Verdict library = FromLibrary(bytes);
    auto invalid_text = [](const Verdict& v) {
      return v.ending == Ending::kFailed && v.code == ServerFrameCodec::kInvalidPayload;
    };
    if (invalid_text(ours) || invalid_text(library)) {
      // One side has found the invalid UTF-8; the other has found it too, or it stopped before the
      // message's end (waiting for more, or at a fault in a later frame).
      EXPECT_NE(ours.ending, Ending::kClosed) << Describe(ours);
      EXPECT_NE(library.ending, Ending::kClosed) << Describe(library);
      EXPECT_EQ(ours.messages, library.messages);
    } else {
      EXPECT_TRUE(ours == library) << "codec: " << Describe(ours) << "; library: " << Describe(library);
    }
  }
}

TEST(ServerFrameCodec, CloseHandshakeMovesTheStateEitherWayRound) {
  {
    ServerFrameCodec codec(100);
    codec.CloseSent();
    EXPECT_EQ(codec.state(), ServerFrameCodec::State::kCloseSent);
    std::size_t taken = 0;
    // While our close waits for its answer, messages are still read.
    const std::string bytes = CodecFrame(1, "late") + CodecFrame(8, CodecCloseBody(1000));
    EXPECT_EQ(codec.Decode(bytes, taken), ServerFrameCodec::Event::kMessage);
    EXPECT_EQ(codec.Decode(std::string_view(bytes).substr(taken), taken), ServerFrameCodec::Event::kClose);
    EXPECT_EQ(codec.state(), ServerFrameCodec::State::kClosed);
    EXPECT_FALSE(codec.Reading());
  }
  {
    ServerFrameCodec codec(100);
    std::size_t taken = 0;
    const std::string bytes = CodecFrame(8, "") + CodecFrame(1, "after");
    EXPECT_EQ(codec.Decode(bytes, taken), ServerFrameCodec::Event::kClose);
    EXPECT_EQ(codec.close_code(), ServerFrameCodec::kNoStatus);
    EXPECT_EQ(codec.state(), ServerFrameCodec::State::kCloseReceived);
    EXPECT_FALSE(codec.CloseWasSent());
    EXPECT_EQ(codec.Decode(std::string_view(bytes).substr(taken), taken), ServerFrameCodec::Event::kNeedMore);
    EXPECT_EQ(taken, 0u);
    codec.CloseSent();
    EXPECT_EQ(codec.state(), ServerFrameCodec::State::kClosed);
  }
}

TEST(ServerFrameCodec, HeadersTakeTheShortestForm) {
  char header[10];
  struct {
    std::uint64_t size;
    std::size_t header_size;
  } const sizes[] = {{0, 2}, {125, 2}, {126, 4}, {65535, 4}, {65536, 10}, {std::uint64_t{1} << 40, 10}};
  for (const auto& s : sizes) {
    ASSERT_EQ(ServerFrameCodec::EncodeHeader(FrameOpcode::kBinary, s.size, header), s.header_size) << s.size;
    EXPECT_EQ(static_cast<unsigned char>(header[0]), 0x82u);
    std::uint64_t decoded = static_cast<unsigned char>(header[1]);
    if (s.header_size > 2) {
      decoded = 0;
      for (std::size_t i = 2; i < s.header_size; ++i)
        decoded = decoded << 8 | static_cast<unsigned char>(header[i]);
    }
    EXPECT_EQ(decoded, s.size);
  }
}

// With the gate on, every data frame's header is told before its payload is held. A message dropped at
// its second frame is read to its end as it comes, fed whole or a byte at a time, none of its payload
// waiting in the input; the frames around it are read as usual.
TEST(ServerFrameCodec, TheGateTellsEachDataFrameFirstAndADroppedMessageIsReadUnheld) {
  const std::string big(70000, 'x');
  const std::string dropped = CodecFrame(1, "first", false) + CodecFrame(9, "ping") +
                              CodecFrame(0, big, false) + CodecFrame(0, "end");
  const std::string bytes = CodecFrame(1, "before") + dropped + CodecFrame(2, "kept");
  for (const std::size_t step : {bytes.size(), std::size_t{1}, std::size_t{1000}}) {
    ServerFrameCodec codec(100000);
    codec.set_gate(true);
    std::vector<std::string> events;
    std::size_t at = 0;
    std::size_t fed = std::min(step, bytes.size());
    std::size_t most_unread_while_dropping = 0;
    bool dropping = false;
    for (int guard = 0; guard < 1000000; ++guard) {
      std::size_t taken = 0;
      const auto event = codec.Decode(std::string_view(bytes).substr(at, fed - at), taken);
      at += taken;
      if (dropping) most_unread_while_dropping = std::max(most_unread_while_dropping, fed - at);
      if (event == ServerFrameCodec::Event::kNeedMore) {
        if (fed == bytes.size()) break;
        fed = std::min(fed + step, bytes.size());
      } else if (event == ServerFrameCodec::Event::kDataHeader) {
        EXPECT_EQ(taken, 0u);
        events.push_back("header " + std::to_string(codec.announced_bytes()));
        if (codec.announced_bytes() == big.size()) {
          codec.DropMessage();
          dropping = true;
        } else {
          codec.AdmitFrame();
        }
      } else if (event == ServerFrameCodec::Event::kMessage) {
        events.push_back("message " + codec.TakeMessage());
      } else if (event == ServerFrameCodec::Event::kPing) {
        events.push_back("ping");
      } else if (event == ServerFrameCodec::Event::kDropped) {
        events.push_back("dropped");
        dropping = false;
      } else {
        EXPECT_EQ(event, ServerFrameCodec::Event::kFrame);
      }
    }
    EXPECT_EQ(at, bytes.size()) << "step " << step;
    EXPECT_EQ(events, (std::vector<std::string>{"header 6", "message before", "header 5", "ping",
                                                "header 70000", "dropped", "header 4", "message kept"}))
        << "step " << step;
    if (step < bytes.size()) EXPECT_LE(most_unread_while_dropping, step + 14) << "step " << step;
    EXPECT_EQ(codec.state(), ServerFrameCodec::State::kOpen);
  }
}

}  // namespace
}  // namespace vz::net
