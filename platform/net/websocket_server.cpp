#include "platform/net/websocket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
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

#include "platform/net/websocket_frame_codec.h"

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
// A connection refused for the caps is kept this long at most after its 503, so that the answer is read
// before the close (closing with the peer's request unread would reset the connection and lose it), and
// at most this many are kept at once; beyond them a refused connection is answered and closed at once.
constexpr auto kRefusalLinger = std::chrono::seconds(1);
constexpr std::size_t kMostLingeringRefusals = 64;
constexpr std::string_view kRefusalAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nServer: vidazuro-host\r\nContent-Length: 0\r\n"
    "Connection: close\r\n\r\n";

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

// The signal that wakes a connection's thread from its wait when another thread has handed it something
// (a reply, a push, a close). Connection threads keep it blocked except inside that wait, so it never
// interrupts anything else; a wake-up costs the connection no descriptor of its own.
int WakeSignal() {
  return SIGRTMIN + 2;
}

void InstallWakeSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = [](int) {};  // the wait it interrupts is all it is for
    sigemptyset(&action.sa_mask);
    sigaction(WakeSignal(), &action, nullptr);
  });
}

// The failure of the system call that has just failed.
beast::error_code LastSystemError() {
  return {errno, boost::system::system_category()};
}

bool IsOrderlyEnd(const beast::error_code& ec) {
  return ec == websocket::error::closed || ec == asio::error::eof || ec == http::error::end_of_stream;
}

// The network a peer address belongs to for the caps of links not admitted: its IPv4 /24 (also when
// mapped into IPv6) or its IPv6 /64; an address that does not parse is a network of its own.
std::string NetworkOf(const std::string& address) {
  beast::error_code ec;
  auto parsed = asio::ip::make_address(address, ec);
  if (ec) return address;
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
    parsed = asio::ip::make_address_v4(asio::ip::v4_mapped, parsed.to_v6());
  if (parsed.is_v4()) {
    const auto bytes = parsed.to_v4().to_bytes();
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]);
  }
  const auto bytes = parsed.to_v6().to_bytes();
  return std::string(reinterpret_cast<const char*>(bytes.data()), 8);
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
  std::optional<asio::steady_timer> heartbeat;  // runs on the acceptor's strand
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
  // Connections not admitted yet (each holds a place until it is admitted or ends), all and by peer
  // address; those that gave their place to a newcomer, and those refused for the caps.
  std::unordered_map<ConnectionId, std::shared_ptr<Session>> placed;
  std::size_t unadmitted = 0;
  std::unordered_map<std::string, std::size_t> unadmitted_by_address;
  std::size_t given_way = 0;
  std::size_t refused = 0;
  std::atomic<std::size_t> lingering_refusals{0};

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
  // The connection `id` from `remote` no longer holds a place among the links not admitted (admitted,
  // or ended).
  void LetGoUnadmitted(ConnectionId id, const std::string& remote) {
    std::lock_guard lock(mutex);
    ReleasePlace(id, remote);
  }
  // Under the mutex.
  void ReleasePlace(ConnectionId id, const std::string& remote) {
    placed.erase(id);
    --unadmitted;
    if (auto it = unadmitted_by_address.find(remote); it != unadmitted_by_address.end() && --it->second == 0)
      unadmitted_by_address.erase(it);
  }
  // Under the mutex: counts a new connection from `remote` as not admitted. At a cap its place is taken
  // from the link that gives way, handed back in `gives_way` for the caller to end outside the mutex;
  // false, counted as refused, when no link may give way.
  bool TakePlace(const std::string& remote, std::shared_ptr<Session>& gives_way);
  // Under the mutex: the link not admitted that gives way to a newcomer from `remote`; none when every
  // such link is being served or steady.
  std::shared_ptr<Session> ChooseGivingWay(const std::string& remote, bool address_full) const;
  void DoAccept();
  void OnAccept(beast::error_code ec, tcp::socket socket);
  void Refuse(tcp::socket socket);
  void ScheduleHeartbeat();
};

// One connection: the HTTP request, the upgrade, then WebSocket messages. Once upgraded, the connection
// has a thread of its own, which waits on its socket and runs its callbacks: a request that waits for
// the database holds up no other connection, and a message that arrives wakes exactly the thread that
// serves it (a pool sharing one event loop hands every event from thread to thread).
//
// The request and the upgrade go through the library on the server's event loop (a strand per
// connection). The socket then leaves the library, and the connection's thread serves the messages
// itself (MessageLoop): it waits in ppoll() on the socket alone, and reads and writes the frames without
// an event loop in between, so that a request costs a wait, a read and a write (measured against the
// library's own frames on the same thread, it serves the SQL load benchmark's selects about a tenth
// faster). An upgraded connection holds one descriptor, its socket: an event loop of its own would add
// three, a wake-up descriptor one more. The frames themselves are the frame codec's: this class does
// the I/O and the timing around it. Other threads hand their sends and closes over through an inbox and
// the wake signal. Before the thread starts, every member is touched only on the strand; after it,
// every member but the inbox only on the connection's thread.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // `accepted` runs on a strand of the server's event loop.
  Session(ServerState& server, tcp::socket accepted, ConnectionId id, std::string remote)
      : server_(server),
        strand_(accepted.get_executor()),
        id_(id),
        remote_(std::move(remote)),
        network_(NetworkOf(remote_)),
        steady_(std::find(server.options.steady_addresses.begin(), server.options.steady_addresses.end(),
                          remote_) != server.options.steady_addresses.end()),
        codec_(UnadmittedMessageLimit(server.options)),
        accepted_at_(std::chrono::steady_clock::now()) {
    ws_.emplace(std::move(accepted));
    codec_.set_gate(static_cast<bool>(server.callbacks.on_message_room));
  }
  ~Session() {
    if (fd_ >= 0) ::close(fd_);
  }

  ConnectionId id() const { return id_; }
  const std::string& remote() const { return remote_; }
  const std::string& network() const { return network_; }
  std::chrono::steady_clock::time_point accepted_at() const { return accepted_at_; }
  std::atomic<std::uintptr_t> extra{0};

  // Marks the connection admitted; true when it held a place among the links not admitted until then,
  // which the caller lets go. Any thread.
  bool TakeAdmission() {
    admitted_ = true;
    return LeavePlace();
  }
  // Gives up its place among the links not admitted; true only for the call that did. Any thread.
  bool LeavePlace() { return placed_.exchange(false); }
  // Whether it may give its place to a newcomer now: it holds one and no message callback of it runs. A
  // steady peer's link gives way only to a newcomer of its own address. Under the server's mutex.
  bool MayGiveWay(bool to_own_address) const {
    return placed_.load() && !serving_.load() && (!steady_ || to_own_address) && !ended_.load();
  }
  // Ends the link, unless it has been admitted meanwhile. Its place was taken already.
  void GiveWay() { Deliver({Command::kGiveWay, {}, Opcode::kText, CloseCode::kNormal, {}}); }

  // Starts reading the upgrade request.
  void Run() {
    asio::post(strand_, [weak = weak_from_this()] {
      if (auto self = weak.lock()) self->ReadRequest();
    });
  }

  // The calls below may come from any thread. What they queue holds no reference that would keep
  // an ended connection alive.
  bool IsEnded() const { return ended_.load(); }
  void Send(std::string payload, Opcode opcode, std::shared_ptr<void> hold) {
    Deliver({Command::kSend, std::move(payload), opcode, CloseCode::kNormal, std::move(hold)});
  }
  void Disconnect(bool force) {
    Deliver({force ? Command::kEnd : Command::kClose, {}, Opcode::kText, CloseCode::kNormal});
  }
  void Close(CloseCode code) { Deliver({Command::kClose, {}, Opcode::kText, code}); }

  // From the server's heartbeat: while a message callback has run for the heartbeat time, an unasked
  // pong goes straight to the socket. The connection's thread writes nothing during its callbacks (it
  // queues, and sends after them), and nothing of its own was on its way when the callback began, so
  // the pong cannot split a frame; a pong the socket took only in part is finished first after the
  // callback.
  void Heartbeat(std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(busy_mutex_);
    if (!busy_ || fd_ < 0 || now < next_beat_) return;
    next_beat_ = now + server_.options.busy_heartbeat;
    const ssize_t n =
        ::send(fd_, kUnaskedPong + beat_sent_, sizeof kUnaskedPong - beat_sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) beat_sent_ = (beat_sent_ + static_cast<std::size_t>(n)) % sizeof kUnaskedPong;
  }

 private:
  struct Command {
    enum Kind { kSend, kClose, kEnd, kGiveWay } kind;
    std::string payload;
    Opcode opcode = Opcode::kText;
    CloseCode code = CloseCode::kNormal;
    std::shared_ptr<void> hold;  // kept with the message until it has left
  };

  static constexpr char kUnaskedPong[2] = {'\x8A', '\x00'};
  // The most the room for reading grows by at a time.
  static constexpr std::size_t kLargestRoom = 64 * 1024;

  static std::size_t UnadmittedMessageLimit(const ServerOptions& options) {
    return options.unadmitted_message_bytes > 0
               ? std::min(options.unadmitted_message_bytes, options.max_message_bytes)
               : options.max_message_bytes;
  }

  // A frame on its way out: its header, then its payload; `sent` counts the bytes of both that
  // have left.
  struct Outgoing {
    char header[10];
    std::size_t header_size = 0;
    std::string payload;
    std::size_t sent = 0;
    std::shared_ptr<void> hold;
  };

  // On the connection's own thread a command is carried out at once (a reply from a message
  // callback); from another thread it goes to the strand before the upgrade and to the inbox after
  // it. The strand gets it while the inbox is still seen closed: the upgrade opens the inbox and then
  // queues the start of the connection's thread behind what the strand holds, so a command is never
  // carried out on two threads at once.
  void Deliver(Command command) {
    if (std::this_thread::get_id() == loop_thread_.load()) return Apply(std::move(command));
    std::lock_guard lock(inbox_mutex_);
    if (inbox_open_) {
      const bool was_empty = inbox_.empty();
      inbox_.push_back(std::move(command));
      // A thread that has not started yet takes its inbox first thing. One that runs still holds
      // the lock's inbox open, so it has not ended and the signal reaches it.
      if (was_empty && thread_running_) pthread_kill(thread_, WakeSignal());
      return;
    }
    asio::post(strand_, [weak = weak_from_this(), c = std::move(command)]() mutable {
      if (auto self = weak.lock()) self->Apply(std::move(c));
    });
  }

  void Apply(Command command) {
    switch (command.kind) {
      case Command::kSend:
        return Queue(std::move(command.payload), command.opcode, std::move(command.hold));
      case Command::kClose:
        return StartClose(command.code);
      case Command::kEnd:
        return End({}, CloseInfo::kClose);
      case Command::kGiveWay:
        if (admitted_.load()) return;
        return End(boost::system::errc::make_error_code(boost::system::errc::connection_aborted),
                   CloseInfo::kAccept);
    }
  }

  void ReadRequest() {
    parser_.emplace();
    parser_->header_limit(kMaxRequestHeaderBytes);
    parser_->body_limit(kMaxRequestBodyBytes);
    auto deadline = std::chrono::steady_clock::now() + kRequestTimeout;
    if (AdmissionDue()) deadline = std::min(deadline, AdmissionDeadline());
    beast::get_lowest_layer(*ws_).expires_at(deadline);
    http::async_read(ws_->next_layer(), buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRequest(ec); });
  }

  void OnRequest(beast::error_code ec) {
    if (ended_) return;
    if (ec) return End(ec, CloseInfo::kReceive);
    beast::get_lowest_layer(*ws_).expires_never();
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
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    if (AdmissionDue()) {
      const auto left = AdmissionDeadline() - std::chrono::steady_clock::now();
      timeouts.handshake_timeout = std::clamp<std::chrono::steady_clock::duration>(
          left, std::chrono::milliseconds(1), timeouts.handshake_timeout);
    }
    ws_->set_option(timeouts);
    ws_->set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
      res.set(http::field::server, "vidazuro-host");  // rather than the library and its version
      if (res.result() == http::status::switching_protocols) {
        res.set(http::field::connection, "Upgrade");
        res.set(http::field::upgrade, "WebSocket");
      }
    }));
    accepting_ = true;
    ws_->async_accept(parser_->release(), [self = shared_from_this()](beast::error_code ec) {
      self->accepting_ = false;
      if (self->ended_) return;
      if (ec) return self->End(ec, CloseInfo::kReceive);
      // Bytes the peer sent after its request are its first frames.
      const auto rest = self->buffer_.cdata();
      self->in_.assign(static_cast<const char*>(rest.data()), rest.size());
      self->in_end_ = rest.size();
      self->buffer_ = {};
      self->parser_.reset();
      // From here other threads use the inbox; what they handed to the strand before runs first,
      // as the start of the thread is queued behind it. What was held during the handshake goes out
      // first: a send that reaches the strand while this runs is queued behind it, not before.
      self->messages_ = true;
      for (auto& [payload, opcode] : std::exchange(self->held_, {}))
        self->QueueFrame(static_cast<FrameOpcode>(opcode), std::move(payload));
      {
        std::lock_guard lock(self->inbox_mutex_);
        self->inbox_open_ = true;
      }
      asio::post(self->strand_, [self] { self->StartThread(); });
    });
  }

  // Takes the socket from the library and starts the connection's thread, which the server counts in
  // `session_threads` and which ends when the connection has ended.
  void StartThread() {
    if (ended_) return;
    beast::error_code ec;
    fd_ = beast::get_lowest_layer(*ws_).socket().release(ec);
    if (ec) {
      fd_ = -1;
      return End(ec, CloseInfo::kReceive);
    }
    ws_.reset();
    {
      std::lock_guard lock(server_.mutex);
      ++server_.session_threads;
    }
    try {
      std::thread([self = shared_from_this()]() mutable {
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, WakeSignal());
        pthread_sigmask(SIG_BLOCK, &wake, nullptr);
        {
          std::lock_guard lock(self->inbox_mutex_);
          self->thread_ = pthread_self();
          self->thread_running_ = true;
        }
        self->MessageLoop();
        ServerState& server = self->server_;
        self.reset();
        std::lock_guard lock(server.mutex);
        if (--server.session_threads == 0) server.sessions_ended.notify_all();
      }).detach();
    } catch (const std::system_error&) {
      {
        std::lock_guard lock(server_.mutex);
        --server_.session_threads;
      }
      End(boost::system::errc::make_error_code(boost::system::errc::resource_unavailable_try_again),
          CloseInfo::kAccept);
    }
  }

  // A tunnel is never admitted: it is ended at its time like any link not admitted.
  void EstablishTunnel() {
    static constexpr std::string_view kAnswer = "HTTP/1.1 200 Connection Established\r\n\r\n";
    if (AdmissionDue()) beast::get_lowest_layer(*ws_).expires_at(AdmissionDeadline());
    asio::async_write(ws_->next_layer(), asio::buffer(kAnswer.data(), kAnswer.size()),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (self->ended_) return;
                        if (ec) return self->End(ec, CloseInfo::kSend);
                        self->buffer_.clear();
                        self->DiscardTunnelBytes();
                      });
  }

  // A tunnel has no reader on our side: what arrives is read and dropped until the peer closes.
  void DiscardTunnelBytes() {
    ws_->next_layer().async_read_some(asio::buffer(discard_),
                                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                        if (self->ended_) return;
                                        if (ec) return self->End(ec, CloseInfo::kReceive);
                                        self->DiscardTunnelBytes();
                                      });
  }

  // --- the messages after the upgrade ----------------------------------------------------------

  // Serves the connection until it ends. The next frame is read only once the replies queued so far
  // have left, so a peer that sends without reading cannot make the queue grow.
  void MessageLoop() {
    if (ended_) return;
    loop_thread_ = std::this_thread::get_id();
    pthread_sigmask(SIG_BLOCK, nullptr, &wait_mask_);
    sigdelset(&wait_mask_, WakeSignal());
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) < 0) {
      return End(LastSystemError(), CloseInfo::kReceive);
    }
    MarkAlive();
    while (!ended_) {
      TakeInbox();
      if (!ended_) Flush();
      if (ended_) break;
      if (out_.empty()) {
        if (pending_close_) {
          SendClose(*std::exchange(pending_close_, std::nullopt));
          continue;
        }
        if (end_when_sent_) {
          // The close frame has left: the end of our sending follows it, and what still comes is
          // read and dropped until the peer closes too (closing with unread bytes would reset the
          // connection, and the peer could lose the close frame).
          if (!draining_) ::shutdown(fd_, SHUT_WR);
          draining_ = true;
          in_begin_ = in_end_ = 0;
        } else if (codec_.Reading() && ReadFrame()) {
          continue;
        }
      }
      Wait();
    }
    loop_thread_ = std::thread::id();
  }

  // Waits until the socket can be read (or written, while frames wait to leave), another thread
  // hands something over (the wake signal interrupts the wait), or a deadline passes.
  void Wait() {
    const auto now = std::chrono::steady_clock::now();
    auto deadline = codec_.CloseWasSent() ? close_deadline_ : idle_deadline_;
    if (AdmissionDue()) deadline = std::min(deadline, accepted_at_ + server_.options.admission_timeout);
    const auto wait = std::min<std::chrono::steady_clock::duration>(
        std::max<std::chrono::steady_clock::duration>(deadline - now, {}), std::chrono::hours(1));
    const auto seconds = std::chrono::floor<std::chrono::seconds>(wait);
    const timespec timeout{static_cast<time_t>(seconds.count()),
                           static_cast<long>(std::chrono::nanoseconds(wait - seconds).count())};
    pollfd fds[1] = {{fd_, static_cast<short>(out_.empty() ? POLLIN : POLLOUT), 0}};
    const int ready = ::ppoll(fds, 1, &timeout, &wait_mask_);
    if (ready < 0) {
      if (errno != EINTR) End(LastSystemError(), CloseInfo::kReceive);
      return;
    }
    if (out_.empty() && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return Receive();
    if (ready == 0 || std::chrono::steady_clock::now() >= deadline) OnDeadline();
  }

  void TakeInbox() {
    std::vector<Command> commands;
    {
      std::lock_guard lock(inbox_mutex_);
      if (inbox_.empty()) return;
      commands.swap(inbox_);
    }
    for (Command& command : commands) {
      if (ended_) return;
      Apply(std::move(command));
    }
  }

  // Reads what the socket holds into the room after the unread bytes. The room starts small, so that
  // an idle connection holds little, and doubles while reads fill it (a large upload).
  void Receive() {
    if (in_begin_ == in_end_) {
      in_begin_ = in_end_ = 0;
    } else if (in_begin_ > 0 && in_.size() - in_end_ < read_room_) {
      std::memmove(in_.data(), in_.data() + in_begin_, in_end_ - in_begin_);
      in_end_ -= in_begin_;
      in_begin_ = 0;
    }
    if (in_.size() - in_end_ < read_room_) in_.resize(in_end_ + read_room_);
    const std::size_t room = in_.size() - in_end_;
    const bool mid_frame = in_end_ > in_begin_;
    const ssize_t n = ::recv(fd_, in_.data() + in_end_, room, 0);
    if (n > 0) {
      in_end_ += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) == room) read_room_ = std::min(read_room_ * 2, kLargestRoom);
      BeatWhileReceiving(mid_frame);
      return MarkAlive();
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (draining_) return End(end_error_, end_operation_);
    if (n == 0) return End(asio::error::eof, CloseInfo::kReceive);
    End(LastSystemError(), CloseInfo::kReceive);
  }

  // A peer sending one long frame (a large upload on a slow line) reads nothing back meanwhile, and its
  // link would take the silence for a dead host: it gets an unasked pong every heartbeat time while the
  // frame comes in.
  void BeatWhileReceiving(bool mid_frame) {
    if (server_.options.busy_heartbeat.count() <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (!mid_frame) {
      next_receive_beat_ = now + server_.options.busy_heartbeat;
      return;
    }
    if (now < next_receive_beat_ || codec_.CloseWasSent()) return;
    next_receive_beat_ = now + server_.options.busy_heartbeat;
    QueueFrame(FrameOpcode::kPong, {});
  }

  // Bytes from the peer show that it is alive; the idle wait starts again.
  void MarkAlive() {
    idle_deadline_ = std::chrono::steady_clock::now() + server_.options.idle_timeout / 2;
    ping_unanswered_ = false;
  }

  // After half the idle time-out without a byte from the peer it is pinged; when nothing has come
  // back after another half, the connection is ended. A close frame sent and not answered in time
  // ends the connection too.
  void OnDeadline() {
    const auto now = std::chrono::steady_clock::now();
    if (AdmissionDue() && now >= accepted_at_ + server_.options.admission_timeout)
      return End(boost::system::errc::make_error_code(boost::system::errc::timed_out), CloseInfo::kReceive);
    if (codec_.CloseWasSent()) {
      if (now >= close_deadline_) End(end_error_, end_when_sent_ ? end_operation_ : CloseInfo::kClose);
      return;
    }
    if (now < idle_deadline_) return;
    if (ping_unanswered_)
      return End(boost::system::errc::make_error_code(boost::system::errc::timed_out), CloseInfo::kReceive);
    ping_unanswered_ = true;
    idle_deadline_ = now + server_.options.idle_timeout / 2;
    // Behind a write that does not leave, a ping would not leave either: it counts as unanswered.
    if (out_.empty() && !codec_.CloseWasSent()) QueueFrame(FrameOpcode::kPing, {});
  }

  // A link not admitted yet that has a time to be admitted in.
  bool AdmissionDue() const { return server_.options.admission_timeout.count() > 0 && !admitted_.load(); }
  std::chrono::steady_clock::time_point AdmissionDeadline() const {
    return accepted_at_ + server_.options.admission_timeout;
  }

  // A frame of a link not admitted that carries no byte of a message (a ping, a pong, an empty data
  // frame) costs the host as much as any: beyond a few the link is failed with 1008.
  bool TooManyEmptyFrames(ServerFrameCodec::Event event) {
    using Event = ServerFrameCodec::Event;
    const std::size_t cap = server_.options.unadmitted_empty_frames;
    if (cap == 0 || admitted_.load()) return false;
    const bool empty =
        event == Event::kPing || event == Event::kPong ||
        ((event == Event::kFrame || event == Event::kMessage) && codec_.frame_payload_bytes() == 0);
    return empty && ++unadmitted_empty_frames_ > cap;
  }

  // Takes one whole frame from what has been read and acts on it; false when there is none yet.
  bool ReadFrame() {
    if (admitted_.load() && !message_limit_lifted_) {
      codec_.set_max_message_bytes(server_.options.max_message_bytes);
      message_limit_lifted_ = true;
    }
    std::size_t taken = 0;
    const auto event = codec_.Decode(std::string_view(in_.data() + in_begin_, in_end_ - in_begin_), taken);
    in_begin_ += taken;
    if (taken > 0) LetGoOfLargeRoom();
    if (TooManyEmptyFrames(event)) {
      Fail(ServerFrameCodec::kPolicyViolation);
      return true;
    }
    switch (event) {
      case ServerFrameCodec::Event::kDataHeader:
        OnDataHeader();
        return true;
      case ServerFrameCodec::Event::kDropped:
        OnDropped();
        return true;
      case ServerFrameCodec::Event::kNeedMore:
        return false;
      case ServerFrameCodec::Event::kFrame:
      case ServerFrameCodec::Event::kPong:
        return true;
      case ServerFrameCodec::Event::kPing:
        if (!codec_.CloseWasSent()) QueueFrame(FrameOpcode::kPong, codec_.control_payload());
        return true;
      case ServerFrameCodec::Event::kMessage:
        OnMessage();
        return true;
      case ServerFrameCodec::Event::kClose:
        OnClose();
        return true;
      case ServerFrameCodec::Event::kFail:
        Fail(codec_.fail_code());
        return true;
    }
    return false;
  }

  // A large frame read whole took room that nothing else needs: it goes back once the frame has been
  // taken, so that a link that sent one large request holds no more than any other afterwards.
  void LetGoOfLargeRoom() {
    const std::size_t unread = in_end_ - in_begin_;
    if (in_.capacity() <= 2 * kLargestRoom || unread > kLargestRoom) return;
    // Swapped, not assigned: a short string assigned keeps the room it is assigned to.
    std::string rest(in_.data() + in_begin_, unread);
    in_.swap(rest);
    in_begin_ = 0;
    in_end_ = unread;
  }

  // The room for a frame of `payload` bytes, taken at once rather than doubled as it comes: each doubling
  // would leave its smaller room behind for the allocator to keep.
  void MakeRoomForFrame(std::size_t payload) {
    constexpr std::size_t kLongestHeader = 14;
    if (payload <= kLargestRoom) return;
    const std::size_t unread = in_end_ - in_begin_;
    const std::size_t needed = unread + kLongestHeader + payload + kLargestRoom;
    if (in_.capacity() >= in_begin_ + needed) return;
    std::string room;
    room.reserve(needed);
    room.assign(in_.data() + in_begin_, unread);
    in_ = std::move(room);
    in_begin_ = 0;
    in_end_ = unread;
  }

  // A data frame is read into memory only once the callback has let the connection hold it; meanwhile
  // nothing more is read from the peer. Refused, the frame and the rest of its message are dropped.
  void OnDataHeader() {
    if (codec_.CloseWasSent()) return codec_.DropMessage();  // late messages are not served
    SetBusy(true);
    struct Idle {
      Session& session;
      ~Idle() { session.SetBusy(false); }
    } idle{*this};
    const bool room =
        Guarded([&] { return server_.callbacks.on_message_room(id_, codec_.announced_bytes()); }, false);
    if (room) {
      codec_.AdmitFrame();
      MakeRoomForFrame(codec_.announced_bytes());
    } else {
      codec_.DropMessage();
    }
  }

  void OnDropped() {
    if (codec_.CloseWasSent() || !server_.callbacks.on_message_dropped) return;
    SetBusy(true);
    struct Idle {
      Session& session;
      ~Idle() { session.SetBusy(false); }
    } idle{*this};
    Guarded(
        [&] {
          server_.callbacks.on_message_dropped(id_);
          return 0;
        },
        0);
  }

  void OnClose() {
    if (codec_.state() == ServerFrameCodec::State::kClosed) {
      End({}, CloseInfo::kClose);  // the answer to our own close
      return;
    }
    // The peer closes: its code goes back to it, then the connection ends.
    QueueFrame(FrameOpcode::kClose, codec_.control_payload().substr(0, 2));
    codec_.CloseSent();
    close_deadline_ = std::chrono::steady_clock::now() + kCloseTimeout;
    EndWhenSent({}, CloseInfo::kClose);
  }

  void OnMessage() {
    std::string body = codec_.TakeMessage();
    if (codec_.CloseWasSent()) return;  // the connection is closing: late messages are not served
    if (const std::size_t cap = server_.options.unadmitted_message_bytes; cap > 0 && !admitted_.load()) {
      unadmitted_bytes_ += body.size();
      if (unadmitted_bytes_ > cap) return Fail(ServerFrameCodec::kTooBig);
    }
    MessageState state;
    state.opcode = codec_.message_is_text() ? Opcode::kText : Opcode::kBinary;
    SetBusy(true);
    struct Idle {
      Session& session;
      ~Idle() { session.SetBusy(false); }
    } idle{*this};
    bool keep = true;
    if (!body.empty() && server_.callbacks.on_message_body) {
      keep = Guarded([&] { return server_.callbacks.on_message_body(id_, body); }, false);
    }
    if (!keep) return StartClose(CloseCode::kTooBig);
    if (server_.callbacks.on_message_complete) {
      Guarded(
          [&] {
            server_.callbacks.on_message_complete(id_, state);
            return 0;
          },
          0);
    }
  }

  // Marks the time a message callback runs, for the heartbeat. At its end, the rest of a pong the
  // socket took only in part goes out before anything the callback queued.
  void SetBusy(bool busy) {
    serving_ = busy;
    std::lock_guard lock(busy_mutex_);
    busy_ = busy;
    next_beat_ = std::chrono::steady_clock::now() + server_.options.busy_heartbeat;
    if (busy || beat_sent_ == 0) return;
    Outgoing rest;
    rest.header_size = sizeof kUnaskedPong - beat_sent_;
    std::memcpy(rest.header, kUnaskedPong + beat_sent_, rest.header_size);
    out_.push_front(std::move(rest));
    beat_sent_ = 0;
  }

  // A peer that broke the protocol gets a close frame with the reason, and the connection ends once
  // it has left; nothing more is read.
  void Fail(std::uint16_t code) {
    namespace errc = boost::system::errc;
    const auto error = code == ServerFrameCodec::kTooBig           ? errc::message_size
                       : code == ServerFrameCodec::kInvalidPayload ? errc::illegal_byte_sequence
                                                                   : errc::protocol_error;
    in_begin_ = in_end_ = 0;
    if (!codec_.CloseWasSent()) SendClose(static_cast<CloseCode>(code));
    EndWhenSent(errc::make_error_code(error), CloseInfo::kReceive);
  }

  void EndWhenSent(beast::error_code error, CloseInfo::Operation operation) {
    end_when_sent_ = true;
    end_error_ = error;
    end_operation_ = operation;
  }

  // Writes the queued frames as far as the socket takes them.
  void Flush() {
    while (!out_.empty()) {
      Outgoing& frame = out_.front();
      iovec parts[2];
      int count = 0;
      if (frame.sent < frame.header_size) {
        parts[count++] = {frame.header + frame.sent, frame.header_size - frame.sent};
        parts[count++] = {frame.payload.data(), frame.payload.size()};
      } else {
        parts[count++] = {frame.payload.data() + (frame.sent - frame.header_size),
                          frame.payload.size() - (frame.sent - frame.header_size)};
      }
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<std::size_t>(count);
      const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        return End(LastSystemError(), CloseInfo::kSend);
      }
      frame.sent += static_cast<std::size_t>(n);
      if (frame.sent < frame.header_size + frame.payload.size()) return;
      unsent_bytes_ -= frame.payload.size();
      out_.pop_front();
    }
  }

  void Queue(std::string payload, Opcode opcode, std::shared_ptr<void> hold = {}) {
    if (ended_ || closing_) return;
    if (!messages_) {
      // Held until the handshake has been written; the message loop sends them.
      if (accepting_) held_.push_back({std::move(payload), opcode});
      return;
    }
    // A peer that does not read what it is sent may not make the host hold ever more for it.
    if (!out_.empty() && payload.size() > server_.options.max_unsent_bytes -
                                              std::min(unsent_bytes_, server_.options.max_unsent_bytes)) {
      return End(boost::system::errc::make_error_code(boost::system::errc::no_buffer_space),
                 CloseInfo::kSend);
    }
    QueueFrame(static_cast<FrameOpcode>(opcode), std::move(payload), std::move(hold));
  }

  void QueueFrame(FrameOpcode opcode, std::string payload, std::shared_ptr<void> hold = {}) {
    Outgoing frame;
    frame.header_size = ServerFrameCodec::EncodeHeader(opcode, payload.size(), frame.header);
    frame.payload = std::move(payload);
    frame.hold = std::move(hold);
    unsent_bytes_ += frame.payload.size();
    out_.push_back(std::move(frame));
  }

  void StartClose(CloseCode code) {
    if (ended_ || closing_) return;
    closing_ = true;
    if (accepting_) {
      pending_close_ = code;  // sent once the handshake has been written
      return;
    }
    if (!messages_) return End({}, CloseInfo::kClose);
    if (!out_.empty()) {
      pending_close_ = code;  // a close frame may not overtake a frame on its way
      return;
    }
    SendClose(code);
  }

  void SendClose(CloseCode code) {
    const auto value = static_cast<std::uint16_t>(code);
    QueueFrame(FrameOpcode::kClose,
               std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)});
    closing_ = true;
    codec_.CloseSent();
    close_deadline_ = std::chrono::steady_clock::now() + kCloseTimeout;
  }

  // Ends the connection once: closes the socket, reports the close and forgets the connection.
  void End(beast::error_code ec, CloseInfo::Operation operation) {
    if (ended_) return;
    ended_ = true;
    {
      std::lock_guard lock(inbox_mutex_);
      inbox_open_ = false;
      inbox_.clear();
    }
    if (fd_ >= 0) {
      std::lock_guard lock(busy_mutex_);  // the heartbeat may be writing to it
      ::shutdown(fd_, SHUT_RDWR);
      ::close(std::exchange(fd_, -1));
    } else if (ws_) {
      beast::error_code ignored;
      beast::get_lowest_layer(*ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(*ws_).socket().close(ignored);
    }
    out_.clear();
    unsent_bytes_ = 0;
    held_.clear();
    CloseInfo info;
    if (ec && !IsOrderlyEnd(ec)) {
      info.operation = operation;
      info.error_code = ec.value();
      info.error_text = ec.message();
    }
    // Its place among the links not logged in is free before its close is told, so whoever hears of
    // the close finds the count without it.
    if (LeavePlace()) server_.LetGoUnadmitted(id_, remote_);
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

  // How long the peer has to answer a close frame.
  static constexpr auto kCloseTimeout = std::chrono::seconds(30);

  ServerState& server_;           // outlives every session: Stop waits for all of them to end
  asio::any_io_executor strand_;  // runs the request and the upgrade
  std::optional<websocket::stream<beast::tcp_stream>> ws_;  // until the socket leaves the library
  ConnectionId id_;
  const std::string remote_;
  const std::string network_;  // the group of addresses it counts in, among links not admitted
  const bool steady_;          // from a peer whose links never give way
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::array<char, 4096> discard_{};
  bool accepting_ = false;
  bool messages_ = false;  // the upgrade is done: the message loop serves the connection
  std::vector<std::pair<std::string, Opcode>> held_;  // sent while the handshake was on its way

  // The message loop's state.
  int fd_ = -1;           // the socket, once it has left the library
  sigset_t wait_mask_{};  // the thread's signal mask inside its wait: the wake signal let through
  std::string in_;        // bytes read: those from in_begin_ to in_end_ are still to be taken
  std::size_t read_room_ = 4096;
  std::size_t in_begin_ = 0;
  std::size_t in_end_ = 0;
  ServerFrameCodec codec_;  // what the frames read so far have made of the connection
  std::deque<Outgoing> out_;
  std::size_t unsent_bytes_ = 0;  // the payloads in out_
  std::chrono::steady_clock::time_point idle_deadline_;
  std::chrono::steady_clock::time_point close_deadline_;
  bool ping_unanswered_ = false;  // pinged for being idle, and nothing has arrived since
  std::chrono::steady_clock::time_point next_receive_beat_;
  std::optional<CloseCode> pending_close_;
  bool closing_ = false;
  bool end_when_sent_ = false;
  bool draining_ = false;  // our sending has ended; what comes is dropped until the peer closes
  beast::error_code end_error_;
  CloseInfo::Operation end_operation_ = CloseInfo::kClose;
  std::atomic<std::thread::id> loop_thread_{};
  const std::chrono::steady_clock::time_point accepted_at_;
  std::atomic<bool> admitted_{false};
  std::atomic<bool> placed_{true};     // holds a place among the links not admitted
  std::atomic<bool> serving_{false};   // a message callback runs: its request is being served
  bool message_limit_lifted_ = false;  // the codec has the bound of an admitted link
  std::size_t unadmitted_bytes_ = 0;   // of the messages received before the admission
  std::size_t unadmitted_empty_frames_ = 0;

  // Shared with the server's heartbeat.
  std::mutex busy_mutex_;  // guards the three below, and fd_ against its closing
  bool busy_ = false;      // a message callback runs
  std::chrono::steady_clock::time_point next_beat_;
  std::size_t beat_sent_ = 0;  // bytes of a pong the socket took only in part

  // Handed over by other threads once the upgrade is done.
  std::mutex inbox_mutex_;  // guards the inbox and the thread below
  std::vector<Command> inbox_;
  bool inbox_open_ = false;
  bool thread_running_ = false;
  pthread_t thread_{};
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
  std::shared_ptr<Session> gives_way;
  {
    std::lock_guard lock(mutex);
    if (stopping) {
      socket.close(ignored);
      return;
    }
    // Refused for the caps of links not admitted, the connection costs no thread and no callback.
    if (TakePlace(remote, gives_way)) {
      if (++next_id == 0) ++next_id;
      session = std::make_shared<Session>(*this, std::move(socket), next_id, std::move(remote));
      sessions.emplace(session->id(), session);
      placed.emplace(session->id(), session);
    }
  }
  if (gives_way) gives_way->GiveWay();
  if (session) {
    session->Run();
  } else {
    Refuse(std::move(socket));
  }
  DoAccept();
}

bool ServerState::TakePlace(const std::string& remote, std::shared_ptr<Session>& gives_way) {
  const auto from_address = unadmitted_by_address.find(remote);
  const std::size_t same_address = from_address == unadmitted_by_address.end() ? 0 : from_address->second;
  const bool address_full =
      options.max_unadmitted_per_address > 0 && same_address >= options.max_unadmitted_per_address;
  const bool host_full = options.max_unadmitted > 0 && unadmitted >= options.max_unadmitted;
  if (address_full || host_full) {
    // A link chosen may be leaving its place on another thread this moment (admitted, or ending): its
    // place is then let go by that thread, and another link gives way.
    for (;;) {
      gives_way = ChooseGivingWay(remote, address_full);
      if (!gives_way) {
        ++refused;
        return false;
      }
      if (gives_way->LeavePlace()) break;
      placed.erase(gives_way->id());  // its own thread releases the counts; it is no candidate meanwhile
    }
    ReleasePlace(gives_way->id(), gives_way->remote());
    ++given_way;
  }
  ++unadmitted;
  ++unadmitted_by_address[remote];
  return true;
}

std::shared_ptr<Session> ServerState::ChooseGivingWay(const std::string& remote, bool address_full) const {
  struct Group {
    std::size_t links = 0;
    const std::shared_ptr<Session>* oldest = nullptr;
  };
  std::unordered_map<std::string, Group> by_network, by_address;
  const auto count = [](Group& group, const std::shared_ptr<Session>& session) {
    ++group.links;
    if (!group.oldest || session->accepted_at() < (*group.oldest)->accepted_at()) group.oldest = &session;
  };
  for (const auto& [id, session] : placed) {
    if (!session->MayGiveWay(address_full) || (address_full && session->remote() != remote)) continue;
    count(by_network[session->network()], session);
    count(by_address[session->remote()], session);
  }
  // The group holding the most; of equal ones, the one whose oldest link is the oldest.
  const auto most = [](const std::unordered_map<std::string, Group>& groups, auto&& in_question) {
    const Group* chosen = nullptr;
    for (const auto& [key, group] : groups) {
      if (!in_question(key)) continue;
      if (!chosen || group.links > chosen->links ||
          (group.links == chosen->links && (*group.oldest)->accepted_at() < (*chosen->oldest)->accepted_at()))
        chosen = &group;
    }
    return chosen;
  };
  const Group* network = most(by_network, [](const std::string&) { return true; });
  if (!network) return nullptr;
  const std::string& chosen_network = (*network->oldest)->network();
  const Group* address =
      most(by_address, [&](const std::string& key) { return NetworkOf(key) == chosen_network; });
  return *address->oldest;
}

namespace {

// A connection refused for the caps, between its 503 and its close.
struct Refused {
  Refused(tcp::socket socket, std::atomic<std::size_t>& lingering)
      : stream(std::move(socket)), lingering(lingering) {}
  ~Refused() { --lingering; }
  beast::tcp_stream stream;
  std::atomic<std::size_t>& lingering;
  std::array<char, 1024> drained{};
};

// What the peer still sends is read and dropped until it closes or the time is up.
void DrainRefused(std::shared_ptr<Refused> refused) {
  auto& stream = refused->stream;
  stream.async_read_some(asio::buffer(refused->drained), [refused](beast::error_code ec, std::size_t) {
    if (!ec) DrainRefused(refused);
  });
}

}  // namespace

// The peer is told that the host cannot take its link now, and the connection is closed once the peer
// has read that (or after a moment).
void ServerState::Refuse(tcp::socket socket) {
  beast::error_code ignored;
  if (lingering_refusals.fetch_add(1) >= kMostLingeringRefusals) {
    --lingering_refusals;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(kRefusalAnswer.data(), kRefusalAnswer.size()), ignored);
    socket.close(ignored);
    return;
  }
  auto refused = std::make_shared<Refused>(std::move(socket), lingering_refusals);
  refused->stream.expires_after(kRefusalLinger);
  auto& stream = refused->stream;
  asio::async_write(stream, asio::buffer(kRefusalAnswer.data(), kRefusalAnswer.size()),
                    [refused](beast::error_code ec, std::size_t) {
                      if (ec) return;
                      beast::error_code ignored;
                      refused->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      DrainRefused(refused);
                    });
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
  InstallWakeSignal();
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
  if (options.busy_heartbeat.count() > 0) {
    s.heartbeat.emplace(s.acceptor->get_executor());
    asio::post(s.acceptor->get_executor(), [&s] { s.ScheduleHeartbeat(); });
  }
  const unsigned count = std::max(1u, options.worker_threads);
  for (unsigned i = 0; i < count; ++i) s.threads.emplace_back([&s] { s.io.run(); });
  return true;
}

void ServerState::ScheduleHeartbeat() {
  heartbeat->expires_after(
      std::max<std::chrono::milliseconds>(options.busy_heartbeat / 4, std::chrono::milliseconds(1)));
  heartbeat->async_wait([this](beast::error_code ec) {
    if (ec) return;
    std::vector<std::shared_ptr<Session>> open;
    {
      std::lock_guard lock(mutex);
      if (stopping) return;
      for (auto& [id, session] : sessions) open.push_back(session);
    }
    const auto now = std::chrono::steady_clock::now();
    for (auto& session : open) session->Heartbeat(now);
    ScheduleHeartbeat();
  });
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
    if (s.heartbeat) s.heartbeat->cancel();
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
  s.heartbeat.reset();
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

bool WebSocketServer::SendWSMessage(ConnectionId id, std::string payload, Opcode opcode,
                                    std::shared_ptr<void> hold) {
  auto session = impl_->Find(id);
  if (!session || session->IsEnded()) return false;
  session->Send(std::move(payload), opcode, std::move(hold));
  return true;
}

bool WebSocketServer::Admit(ConnectionId id) {
  auto session = impl_->Find(id);
  if (!session) return false;
  if (session->TakeAdmission()) impl_->LetGoUnadmitted(id, session->remote());
  return true;
}

std::size_t WebSocketServer::GetUnadmittedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->unadmitted;
}

std::size_t WebSocketServer::GetGivenWayCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->given_way;
}

std::size_t WebSocketServer::GetRefusedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->refused;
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
