// The host's WebSocket listener: answers the upgrade, collects the messages of each connection
// until they form a complete request, dispatches it on the worker thread that completed it and
// sends the reply back. A connection's close drops its unfinished request and its login. What the
// requests of a company's links hold as they come in is counted in the company's share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/net/websocket_server.h"
#include "server/request/request_context.h"

namespace vz {

class RequestServer {
 public:
  explicit RequestServer(RequestContext& context);
  ~RequestServer();
  RequestServer(const RequestServer&) = delete;
  RequestServer& operator=(const RequestServer&) = delete;

  // Listens on all local addresses at the port (0 picks a free one). False when the listener
  // cannot start; the failure is logged.
  [[nodiscard]] bool Start(std::uint16_t port);
  // Closes the listener and every connection, releasing their records.
  void Stop();

  std::uint16_t ListenPort() const { return server_.ListenPort(); }
  net::WebSocketServer& network() { return server_; }

 private:
  net::ServerCallbacks Callbacks();
  net::UpgradeAnswer HandleUpgrade(net::ConnectionId id, const net::UpgradeRequest& request);
  bool HandleMessageRoom(net::ConnectionId id, std::size_t bytes);
  void HandleDroppedMessage(net::ConnectionId id);
  bool HandleWSMessageBody(net::ConnectionId id, std::string_view data);
  void HandleWSMessageComplete(net::ConnectionId id, const net::MessageState& state);
  void HandleConnectionClose(net::ConnectionId id, const net::CloseInfo& info);

  RequestContext& context_;
  net::WebSocketServer server_;
};

}  // namespace vz
