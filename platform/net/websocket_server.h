// The host's WebSocket listener: accepts TCP connections, answers the HTTP upgrade through the
// upgrade callback, then hands every received WebSocket message to the message callbacks. The upgrade
// is read on the server's threads; an upgraded connection is served by a thread of its own, which
// runs its message and close callbacks. Callbacks run one at a time per connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vz::net {

// Identifies one accepted connection; ids are never reused while the server object lives.
using ConnectionId = std::uint32_t;

enum class UpgradeType {
  kNone,        // a plain HTTP request that asks for no upgrade
  kWebSocket,   // "Upgrade: websocket"
  kHttpTunnel,  // the CONNECT method
  kOther,       // any other "Upgrade" value
};

struct UpgradeRequest {
  UpgradeType type = UpgradeType::kNone;
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of a header by name (any case); empty when absent.
  std::string Header(std::string_view name) const;
};

enum class UpgradeAnswer {
  kAcceptWebSocket,    // 101 with the RFC 6455 accept value; the connection carries messages after it
  kTunnelEstablished,  // "200 Connection Established"; later bytes are read and ignored
  kDrop,               // close the connection without an answer
};

enum class Opcode : std::uint8_t { kText = 1, kBinary = 2 };

// What the library knows of a message when it is complete.
struct MessageState {
  bool final = true;
  Opcode opcode = Opcode::kText;
};

// Close codes of RFC 6455 that the server sends itself.
enum class CloseCode : std::uint16_t { kNormal = 1000, kInvalidPayload = 1007, kTooBig = 1009 };

// Why a connection ended: error code 0 for an orderly close (peer closed, close frame, Disconnect);
// otherwise the operation that failed and the system's error.
struct CloseInfo {
  enum Operation { kUnknown = 0, kAccept = 1, kSend = 3, kReceive = 4, kClose = 5 };
  Operation operation = kClose;
  int error_code = 0;
  std::string error_text;
};

struct ServerCallbacks {
  // Decides the answer to an upgrade request (or to a plain request, type kNone).
  std::function<UpgradeAnswer(ConnectionId, const UpgradeRequest&)> on_upgrade;
  // The payload of one received message (not called for an empty message). Answering false closes
  // the connection with close code 1009 and skips the message-complete callback.
  std::function<bool(ConnectionId, std::string_view data)> on_message_body;
  // Called once per received data message, after its body.
  std::function<void(ConnectionId, const MessageState&)> on_message_complete;
  // When set, asked on the header of each data frame, before its payload is read into memory: whether
  // the connection may hold `bytes` more for its message. It may wait for room; the connection reads
  // nothing meanwhile. Answering false drops the frame and the rest of its message as they come, none
  // of it held, and on_message_dropped is called in place of the message's callbacks; the connection
  // goes on. What was allowed is the caller's to count until it lets it go.
  std::function<bool(ConnectionId, std::size_t bytes)> on_message_room;
  std::function<void(ConnectionId)> on_message_dropped;
  // Called exactly once for every accepted connection, when it has ended.
  std::function<void(ConnectionId, const CloseInfo&)> on_close;
  // Called once by Stop after every connection has ended.
  std::function<void()> on_shutdown;
};

struct ServerOptions {
  std::string address = "0.0.0.0";
  std::uint16_t port = 0;  // 0 picks a free port; ListenPort tells which
  // Threads that accept connections and read their upgrade requests (0 means one); each upgraded
  // connection is then served by a thread of its own.
  unsigned worker_threads = 0;
  // Largest single WebSocket message accepted; a larger one closes the connection with 1009.
  std::size_t max_message_bytes = 32u << 20;
  // Most bytes of messages a connection holds for a peer that does not read them: a message that
  // would go beyond it ends the connection as a send error. A single message, however large, is
  // always taken when nothing else waits.
  std::size_t max_unsent_bytes = 64u << 20;
  // A connection from which no message has come for half this time is pinged; when it stays silent
  // for the other half too (not even a pong), it is ended as a receive error.
  std::chrono::milliseconds idle_timeout = std::chrono::minutes(5);
  // While a message callback runs longer than this (a long import or rebuild), and while one frame takes
  // longer than this to arrive (a large upload on a slow line), the connection sends its peer an unasked
  // pong this often, as RFC 6455 allows: the connection's thread answers no ping meanwhile, and a peer
  // that ends a silent link would otherwise end a request that is still being sent or served. Zero
  // sends none.
  std::chrono::milliseconds busy_heartbeat = std::chrono::seconds(1);
  // Links that have not been admitted yet (Admit; the host admits a link at its login), counted from
  // the accepted connection in whatever state it is (its HTTP request, the upgrade, a tunnel, its
  // messages): at most `max_unadmitted` at once from all peers and `max_unadmitted_per_address` from
  // one peer address (0: no cap). A bound never shuts newcomers out: a connection accepted at the
  // per-address cap takes the place of that address's oldest link not admitted; at the overall cap,
  // the place of the oldest link of the address that holds the most of them, in the network (an IPv4
  // /24, an IPv6 /64) that holds the most. A link whose message callback runs (its request being
  // served) never gives way, and a link from one of `steady_addresses` (the relay peers) gives way only
  // to a newcomer of its own address, so that no link of another address ever ends it and no idle link
  // of that address shuts its own newcomers out. When no link may give way, the newcomer is answered
  // "503 Service Unavailable" and closed, and never reaches the callbacks.
  // One not admitted within `admission_timeout` of its acceptance is ended as a receive error (0:
  // never), in every state but while its message callback runs; while it is not admitted, all its
  // messages together may hold at most `unadmitted_message_bytes` (0: no cap of its own), more closes
  // it with 1009, and it may send at most `unadmitted_empty_frames` frames that carry no byte of a
  // message (control frames, empty data frames; 0: no cap), more closes it with 1008.
  std::size_t max_unadmitted = 0;
  std::size_t max_unadmitted_per_address = 0;
  std::vector<std::string> steady_addresses;
  std::chrono::milliseconds admission_timeout{0};
  std::size_t unadmitted_message_bytes = 0;
  std::size_t unadmitted_empty_frames = 0;
};

class WebSocketServer {
 public:
  explicit WebSocketServer(ServerCallbacks callbacks);
  ~WebSocketServer();  // stops the server when it still runs
  WebSocketServer(const WebSocketServer&) = delete;
  WebSocketServer& operator=(const WebSocketServer&) = delete;

  // Binds, listens and starts the worker threads. False when the listener cannot be set up; then
  // GetLastError and GetLastErrorDesc tell why.
  [[nodiscard]] bool Start(const ServerOptions& options);
  // Closes the listener and every connection (each gets its close callback), waits for them,
  // calls the shutdown callback and joins the worker threads. Safe to repeat.
  void Stop();

  bool HasStarted() const;
  std::uint16_t ListenPort() const;
  int GetLastError() const;
  std::string GetLastErrorDesc() const;

  // Queues one final message to the connection; messages to one connection leave in the order in
  // which they were queued. False when the connection is unknown or already closing. `hold` is kept
  // until the message has left (or is dropped with its connection): what a message holds in the
  // caller's accounts is given back then.
  bool SendWSMessage(ConnectionId id, std::string payload, Opcode opcode = Opcode::kText,
                     std::shared_ptr<void> hold = {});
  // Force: the socket is closed at once. Otherwise a WebSocket close handshake (code 1000).
  bool Disconnect(ConnectionId id, bool force);
  // Sends a close frame with the given code, then ends the connection.
  bool Close(ConnectionId id, CloseCode code);

  // Lifts the caps of a connection not admitted yet (see ServerOptions). False when it is unknown.
  bool Admit(ConnectionId id);
  // Connections accepted and not admitted; those ended to make room for a newcomer, and those
  // refused (503) for the caps, since the start.
  std::size_t GetUnadmittedCount() const;
  std::size_t GetGivenWayCount() const;
  std::size_t GetRefusedCount() const;

  std::size_t GetConnectionCount() const;
  std::vector<ConnectionId> GetAllConnectionIDs() const;
  // The peer's address ("127.0.0.1"); empty for an unknown connection.
  std::string GetRemoteAddress(ConnectionId id) const;
  bool SetConnectionExtra(ConnectionId id, std::uintptr_t value);
  bool GetConnectionExtra(ConnectionId id, std::uintptr_t& value) const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace vz::net
