// A link to a loopback listener from a loopback address of the test's choice (127.0.0.2, 127.0.0.3, ...:
// every address of 127.0.0.0/8 is the machine's own), held in whatever state a peer that never logs in
// leaves it: bare, mid-request, a CONNECT tunnel, or an upgraded WebSocket sending raw frames. Every wait
// is bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vz::testing_support {

class StrangerLink {
 public:
  // Connects from `source` (an address of 127.0.0.0/8) to 127.0.0.1:`port`.
  StrangerLink(const std::string& source, std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                 connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~StrangerLink() {
    if (fd_ >= 0) close(fd_);
  }
  StrangerLink(const StrangerLink&) = delete;
  StrangerLink& operator=(const StrangerLink&) = delete;

  bool connected() const { return connected_; }

  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // The head of an HTTP answer (up to its blank line), or what came before the peer closed or the time
  // ran out.
  std::string ReadHead(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::string head;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (head.find("\r\n\r\n") == std::string::npos) {
      char c;
      if (!WaitReadable(end) || recv(fd_, &c, 1, 0) != 1) break;
      head += c;
    }
    return head;
  }

  // "CONNECT": true when the tunnel was answered 200.
  bool OpenTunnel() {
    return Send("CONNECT 127.0.0.1:3306 HTTP/1.1\r\nHost: 127.0.0.1:3306\r\n\r\n") &&
           ReadHead().starts_with("HTTP/1.1 200");
  }

  // The WebSocket upgrade: true when answered 101.
  bool Upgrade() {
    return Send(
               "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n") &&
           ReadHead().starts_with("HTTP/1.1 101");
  }

  // One masked final frame of the opcode (1 text, 9 ping, ...) with a payload under 64 KiB.
  bool SendFrame(std::uint8_t opcode, std::string_view payload = {}) {
    static constexpr unsigned char kKey[4] = {0x37, 0xfa, 0x21, 0x3d};
    std::string frame;
    frame += static_cast<char>(0x80 | opcode);
    if (payload.size() < 126) {
      frame += static_cast<char>(0x80 | payload.size());
    } else {
      frame += static_cast<char>(0x80 | 126);
      frame += static_cast<char>(payload.size() >> 8);
      frame += static_cast<char>(payload.size() & 0xFF);
    }
    frame.append(reinterpret_cast<const char*>(kKey), 4);
    for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ kKey[i % 4]);
    return Send(frame);
  }

  // One frame from the host (unmasked, as a server sends them): false when none came whole in time.
  bool ReadFrame(std::uint8_t& opcode, std::string& payload,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string head;
    if (!ReadExactly(2, head, end)) return false;
    opcode = static_cast<std::uint8_t>(head[0]) & 0x0F;
    std::uint64_t length = static_cast<std::uint8_t>(head[1]) & 0x7F;
    if (length >= 126) {
      std::string extended;
      if (!ReadExactly(length == 126 ? 2 : 8, extended, end)) return false;
      length = 0;
      for (char c : extended) length = length << 8 | static_cast<std::uint8_t>(c);
    }
    payload.clear();
    return ReadExactly(static_cast<std::size_t>(length), payload, end);
  }

  // Reads and drops what the host sends until it closes the link (true) or the time runs out (false).
  bool WaitForEnd(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (!WaitReadable(end)) return false;
      char chunk[4096];
      const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
    }
  }

  // Whether the host has closed the link, without waiting (what it sent is dropped).
  bool Ended() { return WaitForEnd(std::chrono::milliseconds(0)); }

 private:
  bool WaitReadable(std::chrono::steady_clock::time_point end) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) > 0;
  }

  bool ReadExactly(std::size_t size, std::string& out, std::chrono::steady_clock::time_point end) {
    while (out.size() < size) {
      char chunk[4096];
      if (!WaitReadable(end)) return false;
      const ssize_t n = recv(fd_, chunk, std::min(sizeof chunk, size - out.size()), 0);
      if (n <= 0) return false;
      out.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace vz::testing_support
