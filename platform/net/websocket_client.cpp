#include "platform/net/websocket_client.h"

#include <optional>

#include <utility>  // Boost 1.74 Asio uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace vz::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WebSocketClient::Impl {
  asio::io_context io;
  std::optional<websocket::stream<beast::tcp_stream>> ws;
  beast::flat_buffer buffer;
  std::uint16_t peer_close_code = 0;
  std::string last_error;

  // Runs the operation started by `start` until it completes or the time runs out; a late
  // operation is cancelled by closing the socket, which ends the connection.
  template <typename Start>
  bool Run(std::chrono::milliseconds timeout, Start&& start) {
    std::optional<beast::error_code> result;
    start([&result](beast::error_code ec, auto&&...) { result = ec; });
    io.restart();
    io.run_for(timeout);
    if (!result) {
      Drop();
      io.restart();
      io.run();
      last_error = "timed out";
      return false;
    }
    if (*result) {
      if (*result == websocket::error::closed && ws) peer_close_code = ws->reason().code;
      last_error = result->message();
      return false;
    }
    return true;
  }

  void Drop() {
    if (!ws) return;
    beast::error_code ignored;
    beast::get_lowest_layer(*ws).socket().close(ignored);
  }
};

WebSocketClient::WebSocketClient() : impl_(std::make_unique<Impl>()) {}
WebSocketClient::~WebSocketClient() {
  Abort();
}

bool WebSocketClient::Connect(const std::string& host, std::uint16_t port, const std::string& target,
                              std::chrono::milliseconds timeout) {
  auto& s = *impl_;
  s.Drop();
  s.ws.emplace(s.io);
  s.buffer.clear();
  s.peer_close_code = 0;
  beast::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    s.last_error = ec.message();
    return false;
  }
  tcp::endpoint endpoint(address, port);
  if (!s.Run(timeout, [&](auto done) { beast::get_lowest_layer(*s.ws).async_connect(endpoint, done); })) {
    return false;
  }
  beast::get_lowest_layer(*s.ws).socket().set_option(tcp::no_delay(true), ec);
  std::string host_field = host + ":" + std::to_string(port);
  return s.Run(timeout, [&](auto done) { s.ws->async_handshake(host_field, target, done); });
}

bool WebSocketClient::Send(std::string_view payload, Opcode opcode, std::chrono::milliseconds timeout) {
  auto& s = *impl_;
  if (!s.ws || !s.ws->is_open()) {
    s.last_error = "not connected";
    return false;
  }
  s.ws->text(opcode == Opcode::kText);
  return s.Run(timeout,
               [&](auto done) { s.ws->async_write(asio::buffer(payload.data(), payload.size()), done); });
}

bool WebSocketClient::Receive(std::string& payload, std::chrono::milliseconds timeout, Opcode* opcode) {
  auto& s = *impl_;
  if (!s.ws || !s.ws->is_open()) {
    s.last_error = "not connected";
    return false;
  }
  s.buffer.clear();
  if (!s.Run(timeout, [&](auto done) { s.ws->async_read(s.buffer, done); })) return false;
  payload = beast::buffers_to_string(s.buffer.cdata());
  if (opcode) *opcode = s.ws->got_text() ? Opcode::kText : Opcode::kBinary;
  return true;
}

bool WebSocketClient::Request(std::string_view payload, std::string& reply,
                              std::chrono::milliseconds timeout) {
  return Send(payload, Opcode::kText, timeout) && Receive(reply, timeout);
}

void WebSocketClient::Close(CloseCode code, std::chrono::milliseconds timeout) {
  auto& s = *impl_;
  if (s.ws && s.ws->is_open()) {
    (void)s.Run(timeout, [&](auto done) {
      s.ws->async_close(websocket::close_reason(static_cast<std::uint16_t>(code)), done);
    });
  }
  s.Drop();
}

void WebSocketClient::Abort() {
  impl_->Drop();
}

bool WebSocketClient::IsOpen() const {
  return impl_->ws && impl_->ws->is_open();
}

std::uint16_t WebSocketClient::PeerCloseCode() const {
  return impl_->peer_close_code;
}

std::string WebSocketClient::LastError() const {
  return impl_->last_error;
}

}  // namespace vz::net
