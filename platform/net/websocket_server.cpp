#include "platform/net/websocket_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <utility>  // Boost 1.74 Asio uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace vz::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A client that opens a connection and never finishes its upgrade request must not hold it forever.
constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr std::size_t kMaxRequestHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxRequestBodyBytes = 64 * 1024;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Runs a user callback so that no exception leaves the worker thread.
template <typename Fn>
auto Guarded(Fn&& fn, decltype(fn()) fallback) noexcept -> decltype(fn()) {
  try {
    return fn();
  } catch (...) {
    return fallback;
  }
}

bool IsOrderlyEnd(const beast::error_code& ec) {
  return ec == websocket::error::closed || ec == asio::error::eof || ec == http::error::end_of_stream;
}

}  // namespace

std::string UpgradeRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsNoCase(key, name)) return value;
  }
  return {};
}

class Session;

struct ServerState {
  explicit ServerState(ServerCallbacks cb) : callbacks(std::move(cb)) {}

  ServerCallbacks callbacks;
  ServerOptions options;
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor;
  std::optional<asio::steady_timer> accept_retry;
  std::vector<std::thread> threads;

  mutable std::mutex mutex;  // guards everything below
  std::unordered_map<ConnectionId, std::shared_ptr<Session>> sessions;
  std::condition_variable sessions_ended;
  std::size_t session_threads = 0;  // threads of connections that have not finished yet
  bool started = false;
  bool stopping = false;
  int last_error = 0;
  std::string last_error_desc;
  std::uint16_t port = 0;
  ConnectionId next_id = 0;

  std::shared_ptr<Session> Find(ConnectionId id) const {
    std::lock_guard lock(mutex);
    auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second;
  }
  void Forget(ConnectionId id) {
    std::lock_guard lock(mutex);
    sessions.erase(id);
    if (sessions.empty()) sessions_ended.notify_all();
  }
  void DoAccept();
  void OnAccept(beast::error_code ec, tcp::socket socket);
};

// One connection: the HTTP request, the upgrade, then WebSocket messages. The connection has a
// thread of its own, which waits on its socket and runs its callbacks: a request that waits for the
// database holds up no other connection, and a message that arrives wakes exactly the thread that
// serves it (a pool sharing one event loop hands every event from thread to thread). Every member
// is touched only on that thread.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(ServerState& server, tcp::socket accepted, ConnectionId id, std::string remote)
      : server_(server), io_(1), ws_(io_), idle_timer_(io_), id_(id), remote_(std::move(remote)) {
    beast::error_code ec;
    const auto protocol = accepted.local_endpoint(ec).protocol();
    const auto handle = accepted.release(ec);
    if (!ec) beast::get_lowest_layer(ws_).socket().assign(protocol, handle, ec);
  }

  ConnectionId id() const { return id_; }
  const std::string& remote() const { return remote_; }
  std::atomic<std::uintptr_t> extra{0};

  // Starts the connection's thread, which the server has counted in `session_threads` and which
  // ends when the connection has ended and its last handler has run. False when no thread could
  // be started.
  bool Run() {
    asio::post(io_, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->ReadRequest();
    });
    try {
      std::thread([self = shared_from_this()]() mutable {
        self->io_.run();
        ServerState& server = self->server_;
        self.reset();
        std::lock_guard lock(server.mutex);
        if (--server.session_threads == 0) server.sessions_ended.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // The three calls below may come from any thread. What they queue holds no reference that would
  // keep an ended connection alive.
  bool IsEnded() const { return ended_.load(); }
  void Send(std::string payload, Opcode opcode) {
    asio::dispatch(io_, [weak = weak_from_this(), p = std::move(payload), opcode]() mutable {
      if (auto self = weak.lock()) self->Queue(std::move(p), opcode);
    });
  }
  void Disconnect(bool force) {
    asio::dispatch(io_, [weak = weak_from_this(), force] {
      auto self = weak.lock();
      if (!self) return;
      if (force) {
        self->End({}, CloseInfo::kClose);
      } else {
        self->StartClose(CloseCode::kNormal);
      }
    });
  }
  void Close(CloseCode code) {
    asio::dispatch(io_, [weak = weak_from_this(), code] {
      if (auto self = weak.lock()) self->StartClose(code);
    });
  }

 private:
  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeaderBytes);
    parser_->body_limit(kMaxRequestBodyBytes);
    beast::get_lowest_layer(ws_).expires_after(kRequestTimeout);
    http::async_read(ws_.next_layer(), buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRequest(ec); });
  }

  void OnRequest(beast::error_code ec) {
    if (ended_) return;
    if (ec) return End(ec, CloseInfo::kReceive);
    beast::get_lowest_layer(ws_).expires_never();
    const auto& req = parser_->get();
    UpgradeRequest upgrade;
    upgrade.method = std::string(req.method_string());
    upgrade.target = std::string(req.target());
    for (const auto& field : req) {
      upgrade.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    if (req.method() == http::verb::connect) {
      upgrade.type = UpgradeType::kHttpTunnel;
    } else if (websocket::is_upgrade(req)) {
      upgrade.type = UpgradeType::kWebSocket;
    } else if (req.find(http::field::upgrade) != req.end()) {
      upgrade.type = UpgradeType::kOther;
    }
    UpgradeAnswer answer = UpgradeAnswer::kDrop;
    if (server_.callbacks.on_upgrade) {
      answer = Guarded([&] { return server_.callbacks.on_upgrade(id_, upgrade); }, UpgradeAnswer::kDrop);
    }
    if (answer == UpgradeAnswer::kAcceptWebSocket && upgrade.type == UpgradeType::kWebSocket) {
      AcceptWebSocket();
    } else if (answer == UpgradeAnswer::kTunnelEstablished && upgrade.type == UpgradeType::kHttpTunnel) {
      EstablishTunnel();
    } else {
      End({}, CloseInfo::kClose);
    }
  }

  void AcceptWebSocket() {
    // The library's own idle timer is re-armed (a cancelled wait, its handler and a new wait) for
    // every message part; the idle wait is timed here instead, by a timer re-armed only when it fires.
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.idle_timeout = websocket::stream_base::none();
    ws_.set_option(timeouts);
    // Pings and pongs from the peer show that it is alive.
    ws_.control_callback([this](websocket::frame_type, beast::string_view) { ping_unanswered_ = false; });
    ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      res.set(http::field::server, "vidazuro-host");  // rather than the library and its version
      if (res.result() == http::status::switching_protocols) {
        res.set(http::field::connection, "Upgrade");
        res.set(http::field::upgrade, "WebSocket");
      }
    }));
    ws_.read_message_max(server_.options.max_message_bytes);
    ws_.auto_fragment(false);
    accepting_ = true;
    ws_.async_accept(parser_->release(), [self = shared_from_this()](beast::error_code ec) {
      self->accepting_ = false;
      if (self->ended_) return;
      if (ec) return self->End(ec, CloseInfo::kReceive);
      self->buffer_.clear();
      // The peer may already have its 101 and the host may already have sent to it.
      if (!self->queue_.empty()) self->WriteFront();
      self->ReadMessage();
    });
  }

  void EstablishTunnel() {
    static constexpr std::string_view kAnswer = "HTTP/1.1 200 Connection Established\r\n\r\n";
    asio::async_write(ws_.next_layer(), asio::buffer(kAnswer.data(), kAnswer.size()),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (self->ended_) return;
                        if (ec) return self->End(ec, CloseInfo::kSend);
                        self->buffer_.clear();
                        self->DiscardTunnelBytes();
                      });
  }

  // A tunnel has no reader on our side: what arrives is read and dropped until the peer closes.
  void DiscardTunnelBytes() {
    ws_.next_layer().async_read_some(asio::buffer(discard_),
                                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                       if (self->ended_) return;
                                       if (ec) return self->End(ec, CloseInfo::kReceive);
                                       self->DiscardTunnelBytes();
                                     });
  }

  // Reads the next message part by part; each part that arrives restarts the idle wait, so a large
  // message that keeps arriving is not cut off.
  void ReadMessage() {
    idle_deadline_ = std::chrono::steady_clock::now() + server_.options.idle_timeout / 2;
    ping_unanswered_ = false;
    if (!idle_timer_armed_) ArmIdleTimer();
    ws_.async_read_some(buffer_, 0, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec && !self->ended_ && !self->ws_.is_message_done()) return self->ReadMessage();
      self->OnMessage(ec);
    });
  }

  void OnMessage(beast::error_code ec) {
    if (ended_) return;
    if (ec) return End(ec, CloseInfo::kReceive);
    MessageState state;
    state.opcode = ws_.got_text() ? Opcode::kText : Opcode::kBinary;
    auto data = buffer_.cdata();
    std::string_view body(static_cast<const char*>(data.data()), data.size());
    bool keep = true;
    if (!body.empty() && server_.callbacks.on_message_body) {
      keep = Guarded([&] { return server_.callbacks.on_message_body(id_, body); }, false);
    }
    buffer_.clear();
    if (!keep) return StartClose(CloseCode::kTooBig);
    if (server_.callbacks.on_message_complete) {
      Guarded(
          [&] {
            server_.callbacks.on_message_complete(id_, state);
            return 0;
          },
          0);
    }
    if (ended_ || closing_) return;
    // The next request is read once the replies queued so far have left, so a peer that sends
    // without reading cannot make the queue grow.
    if (queue_.empty()) {
      ReadMessage();
    } else {
      read_after_drain_ = true;
    }
  }

  void ArmIdleTimer() {
    idle_timer_armed_ = true;
    idle_timer_.expires_at(idle_deadline_);
    idle_timer_.async_wait([self = shared_from_this()](beast::error_code ec) { self->OnIdleTimer(ec); });
  }

  // After half the idle time-out without a message part the peer is pinged; when nothing has come
  // back after another half (no pong, no message), the connection is ended. A close frame already
  // sent is timed by the library's close handshake instead.
  void OnIdleTimer(beast::error_code ec) {
    idle_timer_armed_ = false;
    if (ec || ended_ || close_sent_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < idle_deadline_) return ArmIdleTimer();
    if (ping_unanswered_) return End(beast::error::timeout, CloseInfo::kReceive);
    ping_unanswered_ = true;
    idle_deadline_ = now + server_.options.idle_timeout / 2;
    ArmIdleTimer();
    if (ping_in_flight_) return;  // still waiting behind a write: it counts as unanswered
    ping_in_flight_ = true;
    ws_.async_ping({}, [self = shared_from_this()](beast::error_code) { self->ping_in_flight_ = false; });
  }

  struct Outgoing {
    std::string payload;
    Opcode opcode;
  };

  void Queue(std::string payload, Opcode opcode) {
    if (ended_ || closing_) return;
    if (accepting_) {
      // Held until the handshake has been written; the accept handler starts the writes.
      queue_.push_back({std::move(payload), opcode});
      return;
    }
    if (!ws_.is_open()) return;
    queue_.push_back({std::move(payload), opcode});
    if (queue_.size() == 1) WriteFront();
  }

  void WriteFront() {
    ws_.text(queue_.front().opcode == Opcode::kText);
    ws_.async_write(asio::buffer(queue_.front().payload),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
  }

  void OnWritten(beast::error_code ec) {
    if (ended_) return;
    if (ec) return End(ec, CloseInfo::kSend);
    queue_.pop_front();
    if (!queue_.empty()) return WriteFront();
    if (pending_close_) return SendClose(*pending_close_);
    if (read_after_drain_) {
      read_after_drain_ = false;
      ReadMessage();
    }
  }

  void StartClose(CloseCode code) {
    if (ended_ || closing_) return;
    closing_ = true;
    if (!ws_.is_open()) return End({}, CloseInfo::kClose);
    if (!queue_.empty()) {
      pending_close_ = code;  // a close frame may not overtake a write in progress
      return;
    }
    SendClose(code);
  }

  void SendClose(CloseCode code) {
    close_sent_ = true;
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)),
                    [self = shared_from_this()](beast::error_code) { self->End({}, CloseInfo::kClose); });
  }

  // Ends the connection once: closes the socket, reports the close and forgets the connection.
  void End(beast::error_code ec, CloseInfo::Operation operation) {
    if (ended_) return;
    ended_ = true;
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
    idle_timer_.cancel();
    queue_.clear();
    CloseInfo info;
    if (ec && !IsOrderlyEnd(ec)) {
      info.operation = operation;
      info.error_code = ec.value();
      info.error_text = ec.message();
    }
    if (server_.callbacks.on_close) {
      Guarded(
          [&] {
            server_.callbacks.on_close(id_, info);
            return 0;
          },
          0);
    }
    server_.Forget(id_);
  }

  ServerState& server_;  // outlives every session: Stop waits for all of them to end
  asio::io_context io_;  // run by the connection's own thread
  websocket::stream<beast::tcp_stream> ws_;
  asio::steady_timer idle_timer_;
  std::chrono::steady_clock::time_point idle_deadline_;
  bool idle_timer_armed_ = false;
  bool ping_unanswered_ = false;  // pinged for being idle, and nothing has arrived since
  bool ping_in_flight_ = false;
  ConnectionId id_;
  std::string remote_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::array<char, 4096> discard_{};
  std::deque<Outgoing> queue_;
  std::optional<CloseCode> pending_close_;
  bool read_after_drain_ = false;
  bool accepting_ = false;
  bool closing_ = false;
  bool close_sent_ = false;
  std::atomic<bool> ended_{false};  // read by other threads to refuse sends to an ended connection
};

struct WebSocketServer::Impl : ServerState {
  using ServerState::ServerState;
};

void ServerState::DoAccept() {
  acceptor->async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
    OnAccept(ec, std::move(socket));
  });
}

void ServerState::OnAccept(beast::error_code ec, tcp::socket socket) {
  if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
  if (ec) {
    // Out of descriptors or a similar passing failure: try again shortly instead of spinning.
    accept_retry->expires_after(std::chrono::milliseconds(100));
    accept_retry->async_wait([this](beast::error_code wait_ec) {
      if (!wait_ec && acceptor->is_open()) DoAccept();
    });
    return;
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  auto endpoint = socket.remote_endpoint(ignored);
  std::string remote = ignored ? std::string() : endpoint.address().to_string();
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex);
    if (stopping) {
      socket.close(ignored);
      return;
    }
    if (++next_id == 0) ++next_id;
    session = std::make_shared<Session>(*this, std::move(socket), next_id, std::move(remote));
    sessions.emplace(session->id(), session);
    ++session_threads;
  }
  if (!session->Run()) {
    // Out of threads: the connection is dropped before anyone has heard of it.
    std::lock_guard lock(mutex);
    sessions.erase(session->id());
    --session_threads;
    sessions_ended.notify_all();
  }
  DoAccept();
}

WebSocketServer::WebSocketServer(ServerCallbacks callbacks)
    : impl_(std::make_shared<Impl>(std::move(callbacks))) {}

WebSocketServer::~WebSocketServer() {
  Stop();
}

bool WebSocketServer::Start(const ServerOptions& options) {
  auto& s = *impl_;
  {
    std::lock_guard lock(s.mutex);
    if (s.started) return true;
    s.options = options;
    s.stopping = false;
  }
  beast::error_code ec;
  auto address = asio::ip::make_address(options.address, ec);
  auto fail = [&](const beast::error_code& error) {
    std::lock_guard lock(s.mutex);
    s.last_error = error.value();
    s.last_error_desc = error.message();
    s.acceptor.reset();
    return false;
  };
  if (ec) return fail(ec);
  s.io.restart();
  s.acceptor.emplace(asio::make_strand(s.io));
  s.accept_retry.emplace(s.acceptor->get_executor());
  tcp::endpoint endpoint(address, options.port);
  if (s.acceptor->open(endpoint.protocol(), ec)) return fail(ec);
  if (s.acceptor->set_option(asio::socket_base::reuse_address(true), ec)) return fail(ec);
  if (s.acceptor->bind(endpoint, ec)) return fail(ec);
  if (s.acceptor->listen(asio::socket_base::max_listen_connections, ec)) return fail(ec);
  {
    std::lock_guard lock(s.mutex);
    s.port = s.acceptor->local_endpoint(ec).port();
    s.started = true;
    s.last_error = 0;
    s.last_error_desc.clear();
  }
  s.work.emplace(s.io.get_executor());
  asio::post(s.acceptor->get_executor(), [&s] { s.DoAccept(); });
  const unsigned count = std::max(1u, options.worker_threads);
  for (unsigned i = 0; i < count; ++i) s.threads.emplace_back([&s] { s.io.run(); });
  return true;
}

void WebSocketServer::Stop() {
  auto& s = *impl_;
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(s.mutex);
    if (!s.started) return;
    s.stopping = true;
    for (auto& [id, session] : s.sessions) open.push_back(session);
  }
  std::promise<void> closed;
  asio::post(s.acceptor->get_executor(), [&] {
    beast::error_code ignored;
    s.acceptor->close(ignored);
    s.accept_retry->cancel();
    closed.set_value();
  });
  closed.get_future().wait();
  for (auto& session : open) session->Disconnect(true);
  open.clear();
  {
    std::unique_lock lock(s.mutex);
    s.sessions_ended.wait(lock, [&] { return s.sessions.empty() && s.session_threads == 0; });
  }
  if (s.callbacks.on_shutdown) {
    Guarded(
        [&] {
          s.callbacks.on_shutdown();
          return 0;
        },
        0);
  }
  s.work.reset();
  for (auto& thread : s.threads) thread.join();
  s.threads.clear();
  std::lock_guard lock(s.mutex);
  s.accept_retry.reset();
  s.acceptor.reset();
  s.started = false;
}

bool WebSocketServer::HasStarted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->started && !impl_->stopping;
}

std::uint16_t WebSocketServer::ListenPort() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->port;
}

int WebSocketServer::GetLastError() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->last_error;
}

std::string WebSocketServer::GetLastErrorDesc() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->last_error_desc;
}

bool WebSocketServer::SendWSMessage(ConnectionId id, std::string payload, Opcode opcode) {
  auto session = impl_->Find(id);
  if (!session || session->IsEnded()) return false;
  session->Send(std::move(payload), opcode);
  return true;
}

bool WebSocketServer::Disconnect(ConnectionId id, bool force) {
  auto session = impl_->Find(id);
  if (!session || session->IsEnded()) return false;
  session->Disconnect(force);
  return true;
}

bool WebSocketServer::Close(ConnectionId id, CloseCode code) {
  auto session = impl_->Find(id);
  if (!session || session->IsEnded()) return false;
  session->Close(code);
  return true;
}

std::size_t WebSocketServer::GetConnectionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sessions.size();
}

std::vector<ConnectionId> WebSocketServer::GetAllConnectionIDs() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<ConnectionId> ids;
  ids.reserve(impl_->sessions.size());
  for (const auto& [id, session] : impl_->sessions) ids.push_back(id);
  return ids;
}

std::string WebSocketServer::GetRemoteAddress(ConnectionId id) const {
  auto session = impl_->Find(id);
  return session ? session->remote() : std::string();
}

bool WebSocketServer::SetConnectionExtra(ConnectionId id, std::uintptr_t value) {
  auto session = impl_->Find(id);
  if (!session) return false;
  session->extra = value;
  return true;
}

bool WebSocketServer::GetConnectionExtra(ConnectionId id, std::uintptr_t& value) const {
  auto session = impl_->Find(id);
  if (!session) return false;
  value = session->extra;
  return true;
}

}  // namespace vz::net
