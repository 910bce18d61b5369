// The benchmarks' client side of a WebSocket: a blocking socket, the upgrade with a fixed key whose
// accept value is checked, masked text frames out, unmasked frames in (the host neither fragments
// nor pings). As lean as a client can be, so that a benchmark measures the host, not the client.
// Waits are bounded by a receive time-out.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vz::bench {

class BlockingWebSocket {
 public:
  BlockingWebSocket() = default;
  ~BlockingWebSocket() {
    if (fd_ >= 0) close(fd_);
  }
  BlockingWebSocket(const BlockingWebSocket&) = delete;
  BlockingWebSocket& operator=(const BlockingWebSocket&) = delete;

  bool Connect(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval wait{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // The key and accept value of RFC 6455's example.
    const std::string upgrade =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!SendAll(upgrade)) return false;
    std::size_t head_end;
    while ((head_end = std::string_view(in_.data() + begin_, end_ - begin_).find("\r\n\r\n")) ==
           std::string_view::npos) {
      if (!Fill()) return false;
    }
    const std::string_view head(in_.data() + begin_, head_end);
    begin_ += head_end + 4;
    return head.starts_with("HTTP/1.1 101") &&
           head.find("s3pPLMBiTxaQ9kYGzzhZRbK+xOo=") != std::string_view::npos;
  }

  // Sends one text message and waits for the next text message.
  bool Request(std::string_view request, std::string& reply) {
    std::string frame;
    frame.reserve(request.size() + 14);
    frame += static_cast<char>(0x81);  // final text frame
    if (request.size() < 126) {
      frame += static_cast<char>(0x80 | request.size());
    } else if (request.size() < 65536) {
      frame += static_cast<char>(0x80 | 126);
      for (int shift = 8; shift >= 0; shift -= 8) frame += static_cast<char>(request.size() >> shift);
    } else {
      frame += static_cast<char>(0x80 | 127);
      for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(request.size() >> shift);
    }
    const std::uint32_t mask = static_cast<std::uint32_t>(++masks_ * 2654435761u);
    char key[4];
    std::memcpy(key, &mask, 4);
    frame.append(key, 4);
    for (std::size_t i = 0; i < request.size(); ++i) frame += static_cast<char>(request[i] ^ key[i % 4]);
    if (!SendAll(frame)) return false;
    reply.clear();
    for (;;) {
      if (!Need(2)) return false;
      const auto b0 = static_cast<unsigned char>(in_[begin_]);
      const auto b1 = static_cast<unsigned char>(in_[begin_ + 1]);
      std::size_t header = 2;
      std::uint64_t length = b1 & 0x7F;
      const std::size_t extra = length == 126 ? 2 : length == 127 ? 8 : 0;
      if ((b1 & 0x80) != 0 || !Need(header + extra)) return false;  // a server never masks
      if (extra > 0) length = 0;
      for (std::size_t i = 0; i < extra; ++i)
        length = length << 8 | static_cast<unsigned char>(in_[begin_ + 2 + i]);
      header += extra;
      if (!Need(header + length)) return false;
      const int opcode = b0 & 0x0F;
      if (opcode == 1 || opcode == 0) reply.append(in_.data() + begin_ + header, length);
      begin_ += header + length;
      if (opcode == 8) return false;  // closed
      if ((opcode == 1 || opcode == 0) && (b0 & 0x80) != 0) return true;
    }
  }

 private:
  bool SendAll(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // At least `bytes` unread bytes in the buffer.
  bool Need(std::size_t bytes) {
    while (end_ - begin_ < bytes) {
      if (!Fill()) return false;
    }
    return true;
  }
  // The buffer starts small and doubles as replies need it: thousands of idle clients in one
  // process hold little.
  bool Fill() {
    if (begin_ > 0) {
      std::memmove(in_.data(), in_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (in_.size() - end_ < 1024) in_.resize(std::max(in_.size() * 2, end_ + 4096));
    const ssize_t n = recv(fd_, in_.data() + end_, in_.size() - end_, 0);
    if (n <= 0) return false;
    end_ += static_cast<std::size_t>(n);
    return true;
  }

  int fd_ = -1;
  std::vector<char> in_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint32_t masks_ = 0;
};

}  // namespace vz::bench
