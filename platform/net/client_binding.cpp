#include "platform/net/client_binding.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include <utility>  // Boost 1.74 Asio uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace vz::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A failure that the link thread survives, on standard error: the program goes on, but not silently.
void ReportFailure(const char* where) noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vidazuro link: %s failed: %s\n", where, e.what());
  } catch (...) {
    std::fprintf(stderr, "vidazuro link: %s failed\n", where);
  }
}

// Runs an event handler so that no exception leaves the link thread.
template <typename Fn, typename... Args>
void Call(const Fn& handler, Args&&... args) noexcept {
  if (!handler) return;
  try {
    handler(std::forward<Args>(args)...);
  } catch (...) {
    ReportFailure("an event handler");
  }
}

}  // namespace

struct HttpClient::Core {
  explicit Core(ClientHandlers h) : handlers(std::move(h)), thread([this] { Run(); }) {}
  ~Core() {
    work.reset();
    io.stop();
    // Only reached on the link thread when a client outlived its wrapper and ended there.
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();
    else
      thread.join();
  }

  void Run() {
    for (;;) {
      try {
        io.run();
        return;
      } catch (...) {
        ReportFailure("a link operation");
      }
    }
  }
  bool OnLinkThread() { return io.get_executor().running_in_this_thread(); }

  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  const ClientHandlers handlers;
  std::atomic<ConnectionId> next_id{1};
  std::thread thread;
};

// The state of one link. Everything but `state` and the error text is touched on the link thread only.
struct HttpClient::Session : std::enable_shared_from_this<Session> {
  enum class State { kIdle, kConnecting, kConnected, kUpgrading, kOpen, kEnded };

  Session(Core& c, ConnectionId i) : core(c), id(i), resolver(c.io), ws(c.io) {}

  void SetError(std::string text) {
    std::lock_guard lock(error_mutex);
    last_error = std::move(text);
  }

  void Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
               std::chrono::milliseconds dead_link, std::shared_ptr<std::promise<bool>> done) {
    if (state != State::kConnecting) return done->set_value(false);
    host_field = host + ":" + std::to_string(port);
    handshake_timeout = timeout;
    dead_link_after = dead_link;
    resolver.async_resolve(host, std::to_string(port),
                           [self = shared_from_this(), timeout, done](beast::error_code ec,
                                                                      tcp::resolver::results_type results) {
                             if (ec || self->state != State::kConnecting)
                               return self->ConnectFailed(ec, *done);
                             auto& stream = beast::get_lowest_layer(self->ws);
                             stream.expires_after(timeout);
                             stream.async_connect(
                                 results, [self, done](beast::error_code ec, const tcp::endpoint&) {
                                   if (ec || self->state != State::kConnecting)
                                     return self->ConnectFailed(ec, *done);
                                   auto& stream = beast::get_lowest_layer(self->ws);
                                   stream.expires_never();  // from here the WebSocket time-outs apply
                                   beast::error_code ignored;
                                   stream.socket().set_option(tcp::no_delay(true), ignored);
                                   self->reached = true;
                                   self->state = State::kConnected;
                                   done->set_value(true);
                                   Call(self->core.handlers.on_handshake, self->id);
                                 });
                           });
  }

  void ConnectFailed(const beast::error_code& ec, std::promise<bool>& done) {
    SetError(ec ? ec.message() : "stopped");
    state = State::kEnded;
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
    done.set_value(false);
  }

  void Upgrade(const std::string& target) {
    if (state != State::kConnected) return;
    state = State::kUpgrading;
    // A server that takes the connection but never answers the upgrade must not hold it forever.
    ws.set_option(websocket::stream_base::timeout{handshake_timeout, websocket::stream_base::none(), false});
    ws.read_message_max(0);  // replies may be as large as the data asked for
    ws.auto_fragment(false);
    ws.async_handshake(host_field, target, [self = shared_from_this()](beast::error_code ec) {
      if (self->state != State::kUpgrading) return;
      if (ec) return self->End({CloseInfo::kReceive, ec.value() ? ec.value() : -1, ec.message()});
      self->state = State::kOpen;
      if (self->dead_link_after.count() > 0) {
        // The library pings after half the time without a byte read and times the read out after the
        // other half; every read it starts begins the count again.
        self->ws.set_option(
            websocket::stream_base::timeout{self->handshake_timeout, self->dead_link_after, true});
      }
      Call(self->core.handlers.on_upgrade, self->id);
      if (self->state == State::kOpen) self->ReadNext();
    });
  }

  void ReadNext() {
    ws.async_read_some(buffer, 1 << 20, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (self->state != State::kOpen) return;
      if (ec == websocket::error::closed) return self->End({CloseInfo::kClose, 0, {}});
      if (ec) return self->End({CloseInfo::kReceive, ec.value(), ec.message()});
      auto data = self->buffer.cdata();
      if (data.size() > 0) {
        Call(self->core.handlers.on_message_body, self->id,
             std::string_view(static_cast<const char*>(data.data()), data.size()));
      }
      self->buffer.consume(self->buffer.size());
      if (self->state == State::kOpen && self->ws.is_message_done())
        Call(self->core.handlers.on_message_complete, self->id);
      if (self->state == State::kOpen) self->ReadNext();
    });
  }

  void Write(std::string payload) {
    if (state != State::kOpen) return;
    outgoing.push_back(std::move(payload));
    if (outgoing.size() == 1) WriteNext();
  }

  void WriteNext() {
    ws.text(true);
    ws.async_write(asio::buffer(outgoing.front()),
                   [self = shared_from_this()](beast::error_code ec, std::size_t) {
                     if (self->state == State::kEnded) return;
                     if (ec) return self->End({CloseInfo::kSend, ec.value(), ec.message()});
                     self->outgoing.pop_front();
                     if (!self->outgoing.empty()) self->WriteNext();
                   });
  }

  // Ends the link; the close event goes out once, and only for a link whose TCP connection stood.
  void End(const CloseInfo& info) {
    state = State::kEnded;
    if (!info.error_text.empty()) SetError(info.error_text);
    resolver.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws).socket().close(ignored);
    if (reached && !close_reported) {
      close_reported = true;
      Call(core.handlers.on_close, id, info);
    }
  }

  Core& core;
  const ConnectionId id;
  tcp::resolver resolver;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer buffer;
  std::deque<std::string> outgoing;
  std::string host_field;
  std::chrono::milliseconds handshake_timeout{0};
  std::chrono::milliseconds dead_link_after{0};
  bool reached = false;
  bool close_reported = false;
  std::atomic<State> state{State::kIdle};
  mutable std::mutex error_mutex;
  std::string last_error;
};

HttpClient::HttpClient(std::shared_ptr<Core> core, ConnectionId id)
    : core_(std::move(core)), session_(std::make_shared<Session>(*core_, id)) {}

HttpClient::~HttpClient() {
  Stop();
}

bool HttpClient::Start(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds dead_link_after, const std::function<bool()>& while_waiting) {
  if (core_->OnLinkThread()) {
    session_->SetError("a client cannot be started on the link thread");
    return false;
  }
  auto expected = Session::State::kIdle;
  if (!session_->state.compare_exchange_strong(expected, Session::State::kConnecting)) {
    session_->SetError("the client has already been started");
    return false;
  }
  auto done = std::make_shared<std::promise<bool>>();
  auto result = done->get_future();
  asio::post(core_->io, [s = session_, host, port, timeout, dead_link_after, done] {
    s->Connect(host, port, timeout, dead_link_after, done);
  });
  if (while_waiting) {
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (!while_waiting()) continue;
      // Ending the session cancels the resolve or the connect; its handler then answers the promise.
      session_->SetError("stopped");
      Stop();
      break;
    }
  }
  return result.get();
}

void HttpClient::SendUpgradeRequest(const std::string& target) {
  asio::post(core_->io, [s = session_, target] { s->Upgrade(target); });
}

bool HttpClient::SendWSMessage(std::string payload) {
  if (session_->state != Session::State::kOpen) return false;
  asio::post(core_->io, [s = session_, p = std::move(payload)]() mutable { s->Write(std::move(p)); });
  return true;
}

void HttpClient::Stop() {
  auto idle = Session::State::kIdle;
  if (session_->state.compare_exchange_strong(idle, Session::State::kEnded)) return;
  if (core_->OnLinkThread()) return session_->End({CloseInfo::kClose, 0, {}});
  std::promise<void> done;
  auto ended = done.get_future();
  asio::post(core_->io, [s = session_, &done] {
    s->End({CloseInfo::kClose, 0, {}});
    done.set_value();
  });
  ended.wait();
}

ConnectionId HttpClient::GetConnectionID() const {
  return session_->id;
}

std::string HttpClient::GetLastErrorDesc() const {
  std::lock_guard lock(session_->error_mutex);
  return session_->last_error;
}

HttpClientWrapper::HttpClientWrapper(ClientHandlers handlers)
    : core_(std::make_shared<HttpClient::Core>(std::move(handlers))) {}

HttpClientWrapper::~HttpClientWrapper() = default;

std::shared_ptr<HttpClient> HttpClientWrapper::CreateClient() {
  return std::shared_ptr<HttpClient>(new HttpClient(core_, core_->next_id++));
}

}  // namespace vz::net
