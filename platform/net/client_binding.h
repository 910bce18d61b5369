// The desk's client binding: HttpClientWrapper runs the link thread and holds the event handlers,
// registered once for every client it creates; an HttpClient connects over TCP, upgrades to WebSocket
// (random key, the server's accept value checked) and reports its events on the link thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/websocket_server.h"  // ConnectionId, CloseInfo

namespace vz::net {

// Called on the link thread, one event at a time. A handler must not wait for another thread that
// may itself be waiting for the link (Stop, Start).
struct ClientHandlers {
  // The TCP connection stands; the handler normally sends the upgrade request now.
  std::function<void(ConnectionId)> on_handshake;
  // The server accepted the upgrade; messages may be sent from now on.
  std::function<void(ConnectionId)> on_upgrade;
  // The next fragment of the message being received (a message may come in several).
  std::function<void(ConnectionId, std::string_view data)> on_message_body;
  // The message whose fragments came before is complete (also for an empty message).
  std::function<void(ConnectionId)> on_message_complete;
  // The link has ended: exactly once for every client whose Start succeeded. Error code 0 for an
  // orderly end (Stop, a close frame from the server); a failed upgrade, a dropped connection or a
  // failed send carry the error.
  std::function<void(ConnectionId, const CloseInfo&)> on_close;
};

class HttpClientWrapper;

// One client link. Its operations may be called from any thread.
class HttpClient {
 public:
  ~HttpClient();  // stops the link
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Connects to host:port (a name or an address) and returns once the TCP connection stands or
  // failed (GetLastErrorDesc tells why); the handshake event follows on the link thread. A client
  // starts once; Start on the link thread itself fails. `timeout` bounds the connect and the upgrade.
  // With a positive `dead_link_after`, the upgraded link is pinged after half that time without a
  // byte from the server, and ends as a receive error once the whole time has passed without one:
  // a server that stopped answering without closing (a machine without power, a frozen process) is
  // found, while one that keeps sending (answering pings, or pongs of its own during a long request)
  // is waited for however long its reply takes. With `while_waiting`, the caller's thread calls it
  // every few milliseconds until the connection stands or fails, and a true answer abandons the
  // attempt (Start then fails): a machine that drops the connect's packets must not hold a thread that
  // shows a way to stop waiting.
  [[nodiscard]] bool Start(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds timeout = std::chrono::seconds(15),
                           std::chrono::milliseconds dead_link_after = std::chrono::milliseconds(0),
                           const std::function<bool()>& while_waiting = {});
  // Sends the WebSocket upgrade request for the target (normally "/"). The answer comes as the
  // upgrade event, or, when the server refuses or answers a wrong accept value, as the close event.
  void SendUpgradeRequest(const std::string& target);
  // Queues one final, masked text message. False when the link is not upgraded or has ended.
  [[nodiscard]] bool SendWSMessage(std::string payload);
  // Ends the link (the close event is delivered before Stop returns, when called off the link
  // thread). Safe to repeat.
  void Stop();

  ConnectionId GetConnectionID() const;
  std::string GetLastErrorDesc() const;

 private:
  friend class HttpClientWrapper;
  struct Core;
  struct Session;
  HttpClient(std::shared_ptr<Core> core, ConnectionId id);

  std::shared_ptr<Core> core_;
  std::shared_ptr<Session> session_;
};

// Creates clients on one link thread that lives as long as the wrapper (or its last client).
class HttpClientWrapper {
 public:
  explicit HttpClientWrapper(ClientHandlers handlers);
  ~HttpClientWrapper();
  HttpClientWrapper(const HttpClientWrapper&) = delete;
  HttpClientWrapper& operator=(const HttpClientWrapper&) = delete;

  // A new client wired to the handlers; connection ids are never reused by one wrapper.
  std::shared_ptr<HttpClient> CreateClient();

 private:
  std::shared_ptr<HttpClient::Core> core_;
};

}  // namespace vz::net
