// A blocking WebSocket client over one TCP connection: handshake with a random key and a checked
// accept value, masked frames, one message at a time. Every wait is bounded by a time-out.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/websocket_server.h"

namespace vz::net {

class WebSocketClient {
 public:
  WebSocketClient();
  ~WebSocketClient();
  WebSocketClient(const WebSocketClient&) = delete;
  WebSocketClient& operator=(const WebSocketClient&) = delete;

  // Connects to host:port and upgrades with the given target. False on any failure (LastError).
  [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port, const std::string& target = "/",
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Sends one final message.
  [[nodiscard]] bool Send(std::string_view payload, Opcode opcode = Opcode::kText,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the next message. False when the connection closed, failed or the time ran out; a
  // close from the peer leaves its code in PeerCloseCode. A time-out also ends the connection.
  [[nodiscard]] bool Receive(std::string& payload,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10),
                             Opcode* opcode = nullptr);
  // Send followed by Receive.
  [[nodiscard]] bool Request(std::string_view payload, std::string& reply,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Closes with a close handshake (bounded by the time-out), or at once when that fails.
  void Close(CloseCode code = CloseCode::kNormal,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Drops the TCP connection without a close frame.
  void Abort();

  bool IsOpen() const;
  // The code of the close frame the peer sent; 0 when none arrived.
  std::uint16_t PeerCloseCode() const;
  std::string LastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vz::net
