// RFC 6455 frame-level behaviour of WebSocketServer, seen from a peer that speaks raw frames over a
// plain TCP socket: what the server answers, which close code it sends for which fault, and when
// the TCP connection ends. Independent of how the server reads and writes its frames.
#include "platform/net/websocket_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vz::net {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kWait = 5s;  // deadline for anything that is expected to happen

enum : std::uint8_t { kCont = 0x0, kText = 0x1, kBin = 0x2, kClose = 0x8, kPing = 0x9, kPong = 0xA };

// ---- SHA-1 and base64, for the Sec-WebSocket-Accept value -------------------------------------

std::array<std::uint8_t, 20> Sha1(const std::string& message) {
  std::uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string m = message;
  const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
  m += '\x80';
  while (m.size() % 64 != 56) m += '\0';
  for (int i = 7; i >= 0; --i) m += static_cast<char>(bits >> (8 * i));
  auto rol = [](std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
  for (std::size_t chunk = 0; chunk < m.size(); chunk += 64) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      for (int j = 0; j < 4; ++j) w[i] = (w[i] << 8) | static_cast<std::uint8_t>(m[chunk + 4 * i + j]);
    }
    for (int i = 16; i < 80; ++i) w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int i = 0; i < 80; ++i) {
      std::uint32_t f, k;
      if (i < 20) {
        f = (b & c) | (~b & d), k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d, k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d, k = 0xCA62C1D6;
      }
      const std::uint32_t t = rol(a, 5) + f + e + k + w[i];
      e = d, d = c, c = rol(b, 30), b = a, a = t;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
  std::array<std::uint8_t, 20> out{};
  for (int i = 0; i < 20; ++i) out[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return out;
}

std::string Base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    std::uint32_t v = data[i] << 16;
    if (i + 1 < size) v |= data[i + 1] << 8;
    if (i + 2 < size) v |= data[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::string AcceptFor(const std::string& key) {
  const auto digest = Sha1(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
  return Base64(digest.data(), digest.size());
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- Frames as the client writes them --------------------------------------------------------

// One frame on the wire. The mask key changes from frame to frame (and is never all zero), so a
// server that does not unmask, or unmasks with the wrong key offset, sees other bytes.
// `rsv` sets the bits 0x70 of the first byte; `length` a length field that differs from the
// payload's size.
std::string Frame(std::uint8_t opcode, const std::string& payload, bool fin = true, bool masked = true,
                  std::uint8_t rsv = 0, std::optional<std::uint64_t> length = std::nullopt) {
  static std::uint32_t seed = 0x9E3779B9;
  std::string w;
  w += static_cast<char>((fin ? 0x80 : 0) | (rsv & 0x70) | (opcode & 0x0F));
  const std::uint64_t n = length.value_or(payload.size());
  const char mask_bit = masked ? '\x80' : '\0';
  if (n < 126) {
    w += static_cast<char>(mask_bit | n);
  } else if (n <= 0xFFFF) {
    w += static_cast<char>(mask_bit | 126);
    w += static_cast<char>(n >> 8), w += static_cast<char>(n);
  } else {
    w += static_cast<char>(mask_bit | 127);
    for (int i = 7; i >= 0; --i) w += static_cast<char>(n >> (8 * i));
  }
  if (!masked) return w + payload;
  seed = seed * 1664525 + 1013904223;
  const std::uint8_t key[4] = {static_cast<std::uint8_t>(seed >> 24 | 1),
                               static_cast<std::uint8_t>(seed >> 16), static_cast<std::uint8_t>(seed >> 8),
                               static_cast<std::uint8_t>(seed | 0x80)};
  for (auto k : key) w += static_cast<char>(k);
  for (std::size_t i = 0; i < payload.size(); ++i) w += static_cast<char>(payload[i] ^ key[i % 4]);
  return w;
}

// A masked final frame whose length field has the given form: `form` 126 writes `length` in 16 bits,
// 127 in 64 bits, whatever its value; the payload follows as it is.
std::string FrameWithLengthForm(std::uint8_t opcode, std::uint8_t form, std::uint64_t length,
                                const std::string& payload) {
  std::string w;
  w += static_cast<char>(0x80 | opcode);
  w += static_cast<char>(0x80 | form);
  const int bytes = form == 126 ? 2 : 8;
  for (int i = bytes - 1; i >= 0; --i) w += static_cast<char>(length >> (8 * i));
  const char key[4] = {'\x11', '\x22', '\x33', '\x44'};
  w.append(key, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) w += static_cast<char>(payload[i] ^ key[i % 4]);
  return w;
}

std::string CloseBody(std::uint16_t code, std::string reason = {}) {
  std::string body;
  body += static_cast<char>(code >> 8), body += static_cast<char>(code);
  return body + reason;
}

// ---- Frames as the client reads them ---------------------------------------------------------

struct In {
  std::uint8_t opcode = 0;
  bool fin = false;
  std::string payload;

  // The status code of a close frame; 1005 (no status) when it carries none.
  int CloseCode() const {
    if (payload.size() < 2) return 1005;
    return (static_cast<std::uint8_t>(payload[0]) << 8) | static_cast<std::uint8_t>(payload[1]);
  }
};

enum class End { kNone, kEof, kReset, kTimeout };

const char* Name(End e) {
  switch (e) {
    case End::kNone:
      return "still open";
    case End::kEof:
      return "end of stream";
    case End::kReset:
      return "connection reset";
    case End::kTimeout:
      return "time-out";
  }
  return "?";
}

// A plain TCP client that upgrades its connection by hand and then speaks raw frames.
class Peer {
 public:
  // `receive_buffer`: the socket's receive buffer, when not the system's.
  explicit Peer(std::uint16_t port, int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Peer() { Shut(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void Shut() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Sends the upgrade request and checks the 101 answer; false (with a test failure) otherwise.
  [[nodiscard]] bool Upgrade() {
    if (!connected_) {
      ADD_FAILURE() << "connect failed: " << std::strerror(errno);
      return false;
    }
    const std::string key = "x3JJHMbDL1EzLkh9GBhXDw==";
    Write(
        "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: " +
        key +
        "\r\nSec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n\r\n");
    std::size_t end;
    const auto deadline = Clock::now() + kWait;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
      if (Fill(deadline) != End::kNone) {
        ADD_FAILURE() << "no complete upgrade answer; got: " << buffer_;
        return false;
      }
    }
    const std::string head = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);
    EXPECT_EQ(head.rfind("HTTP/1.1 101 ", 0), 0u) << head;
    std::map<std::string, std::string> fields;
    for (std::size_t at = head.find("\r\n") + 2; at < head.size();) {
      const std::size_t eol = head.find("\r\n", at);
      const std::string line = head.substr(at, eol - at);
      const std::size_t colon = line.find(':');
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      fields[Lower(line.substr(0, colon))] = value;
      at = eol + 2;
    }
    EXPECT_EQ(Lower(fields["upgrade"]), "websocket") << head;
    EXPECT_NE(Lower(fields["connection"]).find("upgrade"), std::string::npos) << head;
    EXPECT_EQ(fields["sec-websocket-accept"], AcceptFor(key)) << head;
    // No extension is agreed, so the RSV bits have no meaning on this connection.
    EXPECT_EQ(fields.count("sec-websocket-extensions"), 0u) << head;
    return head.rfind("HTTP/1.1 101 ", 0) == 0 && fields["sec-websocket-accept"] == AcceptFor(key);
  }

  void Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      ASSERT_GT(n, 0) << "send: " << std::strerror(errno);
      done += static_cast<std::size_t>(n);
    }
  }

  // The next frame from the server; nullopt when the connection ended or nothing came in time
  // (`end` tells which). Also checks what RFC 6455 demands of every server frame.
  std::optional<In> Read(End* end = nullptr, Clock::time_point deadline = Clock::now() + kWait) {
    End ended = End::kNone;
    auto need = [&](std::size_t bytes) {
      while (buffer_.size() < bytes && ended == End::kNone) ended = Fill(deadline);
      return buffer_.size() >= bytes;
    };
    std::optional<In> frame;
    if (need(2)) {
      const auto b0 = static_cast<std::uint8_t>(buffer_[0]), b1 = static_cast<std::uint8_t>(buffer_[1]);
      EXPECT_EQ(b0 & 0x70, 0) << "RSV bits set by the server";
      EXPECT_EQ(b1 & 0x80, 0) << "a server frame must not be masked";
      std::uint64_t len = b1 & 0x7F;
      std::size_t header = 2;
      if (len == 126 && need(4)) {
        header = 4;
        len = (static_cast<std::uint8_t>(buffer_[2]) << 8) | static_cast<std::uint8_t>(buffer_[3]);
        EXPECT_GE(len, 126u) << "16-bit length used for a short payload";
      } else if (len == 127 && need(10)) {
        header = 10;
        len = 0;
        for (int i = 2; i < 10; ++i) len = (len << 8) | static_cast<std::uint8_t>(buffer_[i]);
        EXPECT_GT(len, 0xFFFFu) << "64-bit length used for a payload that fits 16 bits";
      }
      if (header > 2 || (b1 & 0x7F) < 126) {
        if (need(header + len)) {
          frame = In{static_cast<std::uint8_t>(b0 & 0x0F), (b0 & 0x80) != 0, buffer_.substr(header, len)};
          buffer_.erase(0, header + len);
        }
      }
    }
    if (frame) ended = End::kNone;
    if (end) *end = ended;
    return frame;
  }

  // Reads what comes, at most `chunk` bytes every `pause`, for `how_long`, or until the connection ends;
  // the bytes read (kept for Read).
  std::size_t Trickle(std::size_t chunk, std::chrono::milliseconds pause,
                      std::chrono::milliseconds how_long) {
    std::size_t read = 0;
    std::string room(chunk, '\0');
    for (const auto end = Clock::now() + how_long; Clock::now() < end;) {
      const ssize_t n = ::recv(fd_, room.data(), room.size(), MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
      if (n > 0) {
        buffer_.append(room.data(), static_cast<std::size_t>(n));
        read += static_cast<std::size_t>(n);
      }
      std::this_thread::sleep_for(pause);
    }
    return read;
  }

  // Reads frames until the connection ends (or the deadline passes) and returns them.
  std::vector<In> ReadToEnd(End* end) {
    std::vector<In> frames;
    const auto deadline = Clock::now() + kWait;
    while (auto frame = Read(end, deadline)) frames.push_back(std::move(*frame));
    return frames;
  }

 private:
  End Fill(Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return End::kTimeout;
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return End::kTimeout;
      char chunk[65536];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) return End::kEof;
      if (n < 0) return End::kReset;
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return End::kNone;
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  std::string buffer_;  // received and not yet consumed
};

// ---- The server under test -------------------------------------------------------------------

struct Delivered {
  ConnectionId id;
  Opcode opcode;
  std::string body;
};

// Accepts every WebSocket upgrade and answers each message with the same payload and opcode,
// through SendWSMessage; records the messages and the close reports.
class Server {
 public:
  // Without a heartbeat unless a test asks for one, so that a slow machine slips no unasked pong among
  // the answers a test reads.
  explicit Server(std::size_t max_message = 1 << 20,
                  std::size_t max_unsent = ServerOptions().max_unsent_bytes,
                  std::chrono::milliseconds busy_heartbeat = std::chrono::milliseconds(0),
                  std::chrono::milliseconds idle_timeout = ServerOptions().idle_timeout)
      : server_(Callbacks()) {
    ServerOptions options;
    options.address = "127.0.0.1";
    options.max_message_bytes = max_message;
    options.max_unsent_bytes = max_unsent;
    options.busy_heartbeat = busy_heartbeat;
    options.idle_timeout = idle_timeout;
    options.worker_threads = 2;
    EXPECT_TRUE(server_.Start(options)) << server_.GetLastErrorDesc();
  }

  WebSocketServer& server() { return server_; }
  std::uint16_t port() const { return server_.ListenPort(); }
  ConnectionId last_id() const { return last_id_; }

  std::vector<Delivered> delivered() {
    std::lock_guard lock(mutex_);
    return delivered_;
  }
  // Waits for the close report of `id`; then gives how many reports it had and the last one.
  std::optional<CloseInfo> WaitForClose(ConnectionId id, int* reports = nullptr) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kWait, [&] { return closes_.count(id) != 0; })) return std::nullopt;
    if (reports) *reports = closes_[id].first;
    return closes_[id].second;
  }
  int CloseReports(ConnectionId id) {
    std::lock_guard lock(mutex_);
    return closes_.count(id) ? closes_[id].first : 0;
  }

 private:
  ServerCallbacks Callbacks() {
    ServerCallbacks cb;
    cb.on_upgrade = [this](ConnectionId id, const UpgradeRequest& req) {
      last_id_ = id;
      return req.type == UpgradeType::kWebSocket ? UpgradeAnswer::kAcceptWebSocket : UpgradeAnswer::kDrop;
    };
    cb.on_message_body = [this](ConnectionId id, std::string_view data) {
      std::lock_guard lock(mutex_);
      bodies_[id].append(data);
      return true;
    };
    cb.on_message_complete = [this](ConnectionId id, const MessageState& state) {
      std::string body;
      {
        std::lock_guard lock(mutex_);
        body.swap(bodies_[id]);
        delivered_.push_back({id, state.opcode, body});
      }
      server_.SendWSMessage(id, std::move(body), state.opcode);
    };
    cb.on_close = [this](ConnectionId id, const CloseInfo& info) {
      std::lock_guard lock(mutex_);
      auto& [count, last] = closes_[id];
      ++count;
      last = info;
      changed_.notify_all();
    };
    return cb;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<ConnectionId, std::string> bodies_;
  std::vector<Delivered> delivered_;
  std::map<ConnectionId, std::pair<int, CloseInfo>> closes_;
  std::atomic<ConnectionId> last_id_{0};
  WebSocketServer server_;  // last: stopped before the members its callbacks use go away
};

// Sends `request` and expects exactly its echo: one unmasked final frame with `opcode`.
void ExpectEcho(Peer& peer, std::uint8_t opcode, const std::string& payload) {
  End end;
  auto answer = peer.Read(&end);
  ASSERT_TRUE(answer) << "no answer: " << Name(end);
  EXPECT_EQ(answer->opcode, opcode);
  EXPECT_TRUE(answer->fin);
  EXPECT_EQ(answer->payload.size(), payload.size());
  EXPECT_TRUE(answer->payload == payload)
      << "payload differs (size " << payload.size() << "): " << answer->payload.substr(0, 40);
}

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

// ---- Tests -----------------------------------------------------------------------------------

TEST(WebSocketServerFrames, TextOfEveryLengthEncodingRoundTrips) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  // 7-bit lengths up to 125, 16-bit from 126 to 65535, 64-bit from 65536.
  for (std::size_t size : {0, 1, 125, 126, 127, 1000, 65535, 65536, 65537, 200000}) {
    SCOPED_TRACE("payload size " + std::to_string(size));
    const std::string payload = Pattern(size);
    peer.Write(Frame(kText, payload));
    ExpectEcho(peer, kText, payload);
  }
  const auto delivered = server.delivered();
  ASSERT_EQ(delivered.size(), 10u);
  for (const auto& d : delivered) EXPECT_EQ(d.opcode, Opcode::kText);
}

TEST(WebSocketServerFrames, FramesInOneWriteAndAFrameInOneByteWritesAreAllAnswered) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  std::string batch;
  for (int i = 0; i < 8; ++i) batch += Frame(kText, "message " + std::to_string(i) + Pattern(i * 40));
  batch += Frame(kPing, "in the batch");
  batch += Frame(kText, Pattern(70000));  // one with a 64-bit length, after the small ones
  peer.Write(batch);
  // The answers come in order; where the pong falls among them is not prescribed.
  std::vector<std::string> answers;
  int pongs = 0;
  for (int i = 0; i < 10; ++i) {
    End end;
    auto frame = peer.Read(&end);
    ASSERT_TRUE(frame) << "answer " << i << ": " << Name(end);
    EXPECT_TRUE(frame->fin);
    if (frame->opcode == kPong) {
      ++pongs;
      EXPECT_EQ(frame->payload, "in the batch");
    } else {
      EXPECT_EQ(frame->opcode, kText);
      answers.push_back(frame->payload);
    }
  }
  EXPECT_EQ(pongs, 1);
  ASSERT_EQ(answers.size(), 9u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(answers[i], "message " + std::to_string(i) + Pattern(i * 40));
  EXPECT_TRUE(answers[8] == Pattern(70000));

  // Every byte in a write of its own: the header (with its 16-bit length and mask key) too.
  const std::string trickle = Frame(kText, Pattern(300));
  for (char byte : trickle) peer.Write(std::string(1, byte));
  ExpectEcho(peer, kText, Pattern(300));
}

TEST(WebSocketServerFrames, FragmentedMessageArrivesWholeAndPingsBetweenItsFragmentsAreAnswered) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  peer.Write(Frame(kText, "Hello", false) + Frame(kPing, "p1"));
  // The ping is answered while the message is still incomplete.
  ExpectEcho(peer, kPong, "p1");
  peer.Write(Frame(kCont, ", ", false) + Frame(kPing, "") + Frame(kCont, Pattern(200), false) +
             Frame(kPong, "unasked") + Frame(kCont, "world", true));
  ExpectEcho(peer, kPong, "");
  const std::string whole = "Hello, " + Pattern(200) + "world";
  ExpectEcho(peer, kText, whole);

  // A binary message in fragments too.
  peer.Write(Frame(kBin, std::string("\x00\xff", 2), false) + Frame(kCont, std::string("\x80\x00", 2)));
  ExpectEcho(peer, kBin, std::string("\x00\xff\x80\x00", 4));

  const auto delivered = server.delivered();
  ASSERT_EQ(delivered.size(), 2u);  // one message each, not one per fragment
  EXPECT_EQ(delivered[0].body, whole);
  EXPECT_EQ(delivered[0].opcode, Opcode::kText);
  EXPECT_EQ(delivered[1].opcode, Opcode::kBinary);
}

TEST(WebSocketServerFrames, PingIsAnsweredWithItsPayloadAndAnUnaskedPongIsIgnored) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  peer.Write(Frame(kPing, "are you there?"));
  ExpectEcho(peer, kPong, "are you there?");
  peer.Write(Frame(kPing, Pattern(125)));  // the largest control payload
  ExpectEcho(peer, kPong, Pattern(125));
  // No answer to the pong: the next frame the peer sees is the answer to the text after it.
  peer.Write(Frame(kPong, "unasked"));
  peer.Write(Frame(kText, "still on"));
  ExpectEcho(peer, kText, "still on");
  EXPECT_EQ(server.delivered().size(), 1u);
}

// A frame that takes far longer than the heartbeat time to come in: its peer hears unasked pongs
// meanwhile (its own link would otherwise take the host for dead), then the answer.
TEST(WebSocketServerFrames, APeerSendingOneLongFrameHearsUnaskedPongsWhileItComes) {
  Server server(1 << 20, ServerOptions().max_unsent_bytes, std::chrono::milliseconds(100));
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  const std::string frame = Frame(kText, Pattern(2000));
  const std::size_t piece = frame.size() / 12 + 1;
  for (std::size_t at = 0; at < frame.size(); at += piece) {
    peer.Write(frame.substr(at, piece));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
  }
  int pongs = 0;
  std::optional<In> answer;
  while ((answer = peer.Read()) && answer->opcode == kPong) {
    EXPECT_EQ(answer->payload, "");
    ++pongs;
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->opcode, kText);
  EXPECT_EQ(answer->payload, Pattern(2000));
  EXPECT_GE(pongs, 3) << "over about a second of a frame coming in";
  EXPECT_LE(pongs, 12) << "one a heartbeat, not one a read";
}

TEST(WebSocketServerFrames, BinaryMessageIsDeliveredAsBinaryAndAnsweredWithOpcodeTwo) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  std::string bytes;
  for (int i = 0; i < 512; ++i) bytes += static_cast<char>(255 - i % 256);  // not UTF-8, and that is fine
  peer.Write(Frame(kBin, bytes));
  ExpectEcho(peer, kBin, bytes);
  const auto delivered = server.delivered();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].opcode, Opcode::kBinary);
  EXPECT_EQ(delivered[0].body, bytes);
}

TEST(WebSocketServerFrames, ValidUtf8Passes) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  const std::vector<std::string> texts = {
      "caf\xC3\xA9",                           // 2 bytes: e-acute
      "\xE2\x82\xAC 100",                      // 3 bytes: euro sign
      "\xF0\x9D\x84\x9E clef",                 // 4 bytes: U+1D11E
      "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80",      // U+007F, U+0080, U+07FF, U+0800
      "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",  // U+D7FF, U+E000, U+FFFF: around the surrogates
      "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",      // U+10000, U+10FFFF
  };
  for (const auto& text : texts) {
    peer.Write(Frame(kText, text));
    ExpectEcho(peer, kText, text);
  }
  // A character split between fragments is valid: the check runs over the whole message.
  peer.Write(Frame(kText, "a\xF0\x9D", false) + Frame(kCont, "\x84", false) +
             Frame(kCont,
                   "\x9E"
                   "b"));
  ExpectEcho(peer, kText,
             "a\xF0\x9D\x84\x9E"
             "b");
  // The reason of a close frame may hold UTF-8 too.
  peer.Write(Frame(kClose, CloseBody(1000, "tsch\xC3\xBCss \xE2\x82\xAC")));
  End end;
  auto frames = peer.ReadToEnd(&end);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].opcode, kClose);
  EXPECT_EQ(frames[0].CloseCode(), 1000);
}

TEST(WebSocketServerFrames, CloseFromThePeerIsAnsweredThenTheConnectionEndsAndIsReportedOnce) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  const ConnectionId id = server.last_id();
  peer.Write(Frame(kText, "before"));
  ExpectEcho(peer, kText, "before");
  peer.Write(Frame(kClose, CloseBody(1000, "bye")));
  End end;
  const auto frames = peer.ReadToEnd(&end);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].opcode, kClose);
  EXPECT_TRUE(frames[0].fin);
  EXPECT_EQ(frames[0].CloseCode(), 1000);
  EXPECT_EQ(end, End::kEof) << Name(end);  // the server ends the TCP connection itself
  peer.Shut();
  int reports = 0;
  const auto info = server.WaitForClose(id, &reports);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->error_code, 0) << info->error_text;
  server.server().Stop();
  EXPECT_EQ(server.CloseReports(id), 1);
}

// A close without a status, and one with any code a peer may close with (the registered ones and
// those for libraries and applications), is answered with the same code, and the connection ends
// in order.
TEST(WebSocketServerFrames, CloseWithoutStatusOrWithAnyAllowedCodeIsAnsweredInKind) {
  Server server;
  for (const int code : {1005, 1001, 1003, 1007, 1011, 1012, 1013, 1014, 3000, 4999}) {
    SCOPED_TRACE(code);
    Peer peer(server.port());
    ASSERT_TRUE(peer.Upgrade());
    const ConnectionId id = server.last_id();
    peer.Write(Frame(kClose, code == 1005 ? std::string() : CloseBody(code)));  // 1005: no status
    End end;
    const auto frames = peer.ReadToEnd(&end);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, kClose);
    EXPECT_EQ(frames[0].CloseCode(), code);
    EXPECT_EQ(end, End::kEof) << Name(end);
    peer.Shut();
    const auto info = server.WaitForClose(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->error_code, 0) << info->error_text;
  }
}

// A fault in what the peer sends: the server answers with a close frame with `code`, ends the TCP
// connection and delivers nothing.
struct Fault {
  const char* name;
  std::string bytes;  // sent in one write after the upgrade
  int code;
  int other_code = 0;  // another close code that is as right (0: none)
};

void ExpectFault(Server& server, const Fault& fault) {
  SCOPED_TRACE(fault.name);
  const auto before = server.delivered().size();
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  const ConnectionId id = server.last_id();
  peer.Write(fault.bytes);
  End end;
  const auto frames = peer.ReadToEnd(&end);
  ASSERT_EQ(frames.size(), 1u) << "expected just a close frame";
  EXPECT_EQ(frames[0].opcode, kClose);
  if (fault.other_code == 0 || frames[0].CloseCode() != fault.other_code) {
    EXPECT_EQ(frames[0].CloseCode(), fault.code);
  }
  // The server ends the TCP connection in order (FIN, not RST, which could destroy the close frame
  // in flight), even when bytes it did not read are still arriving.
  EXPECT_EQ(end, End::kEof) << Name(end);
  peer.Shut();
  const auto info = server.WaitForClose(id);
  ASSERT_TRUE(info) << "no close report";
  EXPECT_EQ(info->operation, CloseInfo::kReceive);
  EXPECT_NE(info->error_code, 0);
  EXPECT_EQ(server.delivered().size(), before) << "a faulty message was delivered";
}

TEST(WebSocketServerFrames, ProtocolErrorsCloseWith1002) {
  const Fault faults[] = {
      {"unmasked client frame", Frame(kText, "abc", true, false), 1002},
      {"RSV1 without an extension", Frame(kText, "abc", true, true, 0x40), 1002},
      {"RSV2", Frame(kText, "abc", true, true, 0x20), 1002},
      {"RSV3", Frame(kText, "abc", true, true, 0x10), 1002},
      {"RSV1 on a ping", Frame(kPing, "p", true, true, 0x40), 1002},
      {"reserved data opcode 3", Frame(0x3, "abc"), 1002},
      {"reserved control opcode 0xB", Frame(0xB, "abc"), 1002},
      {"continuation without a start", Frame(kCont, "abc"), 1002},
      {"text inside a fragmented message", Frame(kText, "ab", false) + Frame(kText, "cd"), 1002},
      {"binary inside a fragmented message", Frame(kBin, "ab", false) + Frame(kBin, "cd"), 1002},
      {"ping longer than 125 bytes", Frame(kPing, Pattern(126)), 1002},
      {"pong longer than 125 bytes", Frame(kPong, Pattern(126)), 1002},
      {"close longer than 125 bytes", Frame(kClose, CloseBody(1000, Pattern(124))), 1002},
      {"fragmented ping", Frame(kPing, "p", false) + Frame(kCont, "q"), 1002},
      {"fragmented close", Frame(kClose, CloseBody(1000), false), 1002},
      {"close with a one-byte payload", Frame(kClose, "\x03"), 1002},
      {"close with code 999", Frame(kClose, CloseBody(999)), 1002},
      {"close with code 1005", Frame(kClose, CloseBody(1005)), 1002},
      {"close with code 1006", Frame(kClose, CloseBody(1006)), 1002},
      {"close with code 1015", Frame(kClose, CloseBody(1015)), 1002},
      {"close with code 5000", Frame(kClose, CloseBody(5000)), 1002},
      // A length is written in its shortest form only.
      {"16-bit length of 5", FrameWithLengthForm(kText, 126, 5, "hello"), 1002},
      {"16-bit length of 125", FrameWithLengthForm(kText, 126, 125, Pattern(125)), 1002},
      {"64-bit length of 200", FrameWithLengthForm(kText, 127, 200, Pattern(200)), 1002},
      {"64-bit length of 65535", FrameWithLengthForm(kBin, 127, 65535, Pattern(65535)), 1002},
      // The most significant bit of a 64-bit length is never set.
      {"64-bit length with the top bit set",
       FrameWithLengthForm(kBin, 127, (std::uint64_t{1} << 63) | 10, ""), 1002},
  };
  Server server;
  for (const auto& fault : faults) ExpectFault(server, fault);
  for (const auto& d : server.delivered()) ADD_FAILURE() << "delivered: " << d.body;
}

TEST(WebSocketServerFrames, InvalidUtf8ClosesWith1007) {
  const Fault faults[] = {
      {"stray continuation byte", Frame(kText, "ab\x80"), 1007},
      {"overlong two-byte slash", Frame(kText, "\xC0\xAF"), 1007},
      {"overlong three-byte", Frame(kText, "\xE0\x80\xAF"), 1007},
      {"overlong four-byte", Frame(kText, "\xF0\x80\x80\xAF"), 1007},
      {"surrogate U+D800", Frame(kText, "\xED\xA0\x80"), 1007},
      {"surrogate U+DFFF", Frame(kText, "\xED\xBF\xBF"), 1007},
      {"above U+10FFFF", Frame(kText, "\xF4\x90\x80\x80"), 1007},
      {"byte 0xFF", Frame(kText, "a\xFF"), 1007},
      {"sequence cut at the end", Frame(kText, "ok \xE2\x82"), 1007},
      {"sequence cut at the end of the last fragment",
       Frame(kText, "ok", false) + Frame(kCont, "\xF0\x9D\x84"), 1007},
      {"invalid in a later fragment", Frame(kText, "fine ", false) + Frame(kCont, "\xED\xA0\x80 x"), 1007},
      {"invalid close reason", Frame(kClose, CloseBody(1000, "\xC0\xAF")), 1007},
  };
  Server server;
  for (const auto& fault : faults) ExpectFault(server, fault);
}

TEST(WebSocketServerFrames, MessagesOverTheLimitCloseWith1009) {
  Server server(/*max_message=*/1000);
  {
    // Exactly the limit passes, whole or in fragments.
    Peer peer(server.port());
    ASSERT_TRUE(peer.Upgrade());
    peer.Write(Frame(kText, Pattern(1000)));
    ExpectEcho(peer, kText, Pattern(1000));
    peer.Write(Frame(kBin, Pattern(600), false) + Frame(kCont, Pattern(400)));
    ExpectEcho(peer, kBin, Pattern(600) + Pattern(400));
  }
  const Fault faults[] = {
      {"one frame over the limit", Frame(kText, Pattern(1001)), 1009},
      {"fragments each under the limit",
       Frame(kText, Pattern(400), false) + Frame(kCont, Pattern(400), false) + Frame(kCont, Pattern(400)),
       1009},
      {"binary fragments", Frame(kBin, Pattern(999), false) + Frame(kCont, Pattern(2)), 1009},
      // Refused from its header alone: the payload is never sent.
      {"a length of 2^40", Frame(kBin, "", true, true, 0, std::uint64_t{1} << 40), 1009},
  };
  for (const auto& fault : faults) ExpectFault(server, fault);
}

TEST(WebSocketServerFrames, SendsFromAnotherThreadReachAnIdleConnectionInOrder) {
  Server server;
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  const ConnectionId id = server.last_id();
  std::thread pusher([&] {
    for (int i = 0; i < 20; ++i)
      EXPECT_TRUE(server.server().SendWSMessage(id, "notice " + std::to_string(i)));
    EXPECT_TRUE(server.server().SendWSMessage(id, Pattern(70000), Opcode::kBinary));
  });
  pusher.join();
  for (int i = 0; i < 20; ++i) ExpectEcho(peer, kText, "notice " + std::to_string(i));
  ExpectEcho(peer, kBin, Pattern(70000));
  // And the connection still serves requests.
  peer.Write(Frame(kText, "after"));
  ExpectEcho(peer, kText, "after");
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A host holds thousands of idle connections within its open-files limit only if each costs it no
// more than its socket: no event loop, timer or wake-up descriptor of its own once upgraded.
TEST(WebSocketServerFrames, AnUpgradedConnectionHoldsOnlyItsSocket) {
  Server server;
  {
    Peer warm(server.port());  // the server's first connection may set up what all of them share
    ASSERT_TRUE(warm.Upgrade());
    warm.Write(Frame(kText, "warm"));
    ExpectEcho(warm, kText, "warm");
  }
  ASSERT_TRUE(server.WaitForClose(server.last_id()));
  const std::size_t before = OpenDescriptors();
  constexpr int kPeers = 8;
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < kPeers; ++i) {
    peers.push_back(std::make_unique<Peer>(server.port()));
    ASSERT_TRUE(peers.back()->Upgrade());
    peers.back()->Write(Frame(kText, "hello"));
    ExpectEcho(*peers.back(), kText, "hello");
  }
  // Each peer's socket and the server's end of it.
  EXPECT_EQ(OpenDescriptors() - before, 2u * kPeers);
  // A send from another thread still reaches an idle connection.
  EXPECT_TRUE(server.server().SendWSMessage(server.last_id(), "pushed"));
  ExpectEcho(*peers.back(), kText, "pushed");
}

// A peer that does not read what it is sent: the server holds at most `max_unsent_bytes` for it
// beyond what the sockets take, then ends the connection as a send error and refuses further sends.
TEST(WebSocketServerFrames, APeerThatDoesNotReadIsEndedOnceItsUnsentMessagesPassTheLimit) {
  constexpr std::size_t kLimit = 1 << 20;
  constexpr std::size_t kMessage = 256 * 1024;
  constexpr int kMostMessages = 400;  // 100 MiB: far more than the limit and the socket buffers
  Server server(/*max_message=*/1 << 20, /*max_unsent=*/kLimit);
  Peer peer(server.port());
  ASSERT_TRUE(peer.Upgrade());
  const ConnectionId id = server.last_id();
  int sent = 0;
  while (sent < kMostMessages && server.CloseReports(id) == 0) {
    if (server.server().SendWSMessage(id, Pattern(kMessage), Opcode::kBinary)) ++sent;
    std::this_thread::sleep_for(2ms);
  }
  const auto info = server.WaitForClose(id);
  ASSERT_TRUE(info) << "still open after " << sent << " messages of " << kMessage << " bytes";
  EXPECT_EQ(info->operation, CloseInfo::kSend);
  EXPECT_NE(info->error_code, 0);
  EXPECT_FALSE(server.server().SendWSMessage(id, "late"));
  // What had reached the sockets still arrives, then the connection ends: less than was sent.
  End end;
  std::size_t received = 0;
  while (auto frame = peer.Read(&end)) {
    EXPECT_EQ(frame->opcode, kBin);
    EXPECT_TRUE(frame->payload == Pattern(kMessage));
    ++received;
  }
  EXPECT_NE(end, End::kTimeout);
  EXPECT_LT(received, static_cast<std::size_t>(sent));
}

// A peer that reads a long reply slowly sends nothing meanwhile, and a ping waits behind the reply: it is
// kept while the reply moves, for many idle time-outs, and gets the whole reply; one that stops reading
// it is ended after the idle time-out.
TEST(WebSocketServerFrames, APeerReadingALongReplySlowlyIsKeptWhileItReadsAndEndedOnceItStops) {
  constexpr auto kIdle = 600ms;
  const std::string reply = Pattern(12 << 20);
  for (const bool reads : {true, false}) {
    SCOPED_TRACE(reads ? "reads slowly" : "stops reading");
    Server server(/*max_message=*/1 << 20, /*max_unsent=*/64 << 20, /*busy_heartbeat=*/0ms, kIdle);
    Peer peer(server.port(), /*receive_buffer=*/64 << 10);
    ASSERT_TRUE(peer.Upgrade());
    const ConnectionId id = server.last_id();
    ASSERT_TRUE(server.server().SendWSMessage(id, reply, Opcode::kBinary));
    if (reads) {
      // About 2.5 MB a second: five seconds and more, over eight idle time-outs.
      const auto started = Clock::now();
      std::size_t read = 0;
      while (read < reply.size() + 10 && Clock::now() - started < 20s)
        read += peer.Trickle(32 << 10, 10ms, 500ms);
      EXPECT_GT(Clock::now() - started, 6 * kIdle);
      // All of it came: the link was not ended while the reply moved (it may be once it has left and the
      // peer, which answers no ping, stays silent).
      EXPECT_GE(read, reply.size() + 10);
      End end;
      const std::optional<In> frame = peer.Read(&end);
      ASSERT_TRUE(frame) << Name(end);
      EXPECT_TRUE(frame->payload == reply) << frame->payload.size();
    } else {
      (void)peer.Trickle(32 << 10, 10ms, 100ms);
      const auto info = server.WaitForClose(id);
      ASSERT_TRUE(info) << "a peer that stopped reading was kept";
      EXPECT_EQ(info->operation, CloseInfo::kReceive);
    }
  }
}

TEST(WebSocketServerFrames, DisconnectSendsCloseWith1000OrJustEndsWhenForced) {
  Server server;
  {
    // Close sends the code it is given, and waits for the peer's close frame like Disconnect.
    Peer peer(server.port());
    ASSERT_TRUE(peer.Upgrade());
    const ConnectionId id = server.last_id();
    // Asked for as soon as the upgrade is answered, before the connection has served anything.
    ASSERT_TRUE(server.server().Close(id, CloseCode::kInvalidPayload));
    End end;
    auto close = peer.Read(&end);
    ASSERT_TRUE(close) << Name(end);
    EXPECT_EQ(close->opcode, kClose);
    EXPECT_EQ(close->CloseCode(), 1007);
    peer.Write(Frame(kClose, CloseBody(1007)));
    EXPECT_TRUE(peer.ReadToEnd(&end).empty());
    EXPECT_EQ(end, End::kEof) << Name(end);
  }
  {
    Peer peer(server.port());
    ASSERT_TRUE(peer.Upgrade());
    const ConnectionId id = server.last_id();
    peer.Write(Frame(kText, "ready"));
    ExpectEcho(peer, kText, "ready");
    ASSERT_TRUE(server.server().Disconnect(id, false));
    End end;
    auto close = peer.Read(&end);
    ASSERT_TRUE(close) << Name(end);
    EXPECT_EQ(close->opcode, kClose);
    EXPECT_EQ(close->CloseCode(), 1000);
    // The peer completes the close handshake; then the server ends the TCP connection.
    peer.Write(Frame(kClose, CloseBody(1000)));
    const auto frames = peer.ReadToEnd(&end);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(end, End::kEof) << Name(end);
    peer.Shut();
    const auto info = server.WaitForClose(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->error_code, 0) << info->error_text;
  }
  {
    Peer peer(server.port());
    ASSERT_TRUE(peer.Upgrade());
    const ConnectionId id = server.last_id();
    ASSERT_TRUE(server.server().Disconnect(id, true));
    End end;
    const auto frames = peer.ReadToEnd(&end);
    EXPECT_TRUE(frames.empty()) << "a forced disconnect sends no close frame";
    EXPECT_TRUE(end == End::kEof || end == End::kReset) << Name(end);
    const auto info = server.WaitForClose(id);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->error_code, 0) << info->error_text;
    EXPECT_FALSE(server.server().SendWSMessage(id, "late"));
  }
}

}  // namespace
}  // namespace vz::net
