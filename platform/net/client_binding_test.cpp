/*
 * Tests the client link over real loopback sockets, with no mocks. Client events arrive on the
 * link thread and are turned into words in a mutex-guarded log; the test thread waits for a word,
 * takes its next step, and at the end compares the whole sequence. The far end is a server that
 * echoes, a listener that leaves connects unanswered, or a raw socket thread that answers upgrades
 * with a wrong accept value. In the tests the log is declared before the wrapper and the client,
 * so it outlives the handlers that point into it.
 */
#include "platform/net/client_binding.h"
#include "platform/net/testing/port_holder.h"
#include "platform/net/testing/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/net/websocket_server.h"

namespace vz::net {
namespace {

using namespace std::chrono_literals;

// Records the events of the clients made by its wrapper.
class EventLog {
 public:
  // The handlers capture `this`, so the log must stay alive and in place until the wrapper and its
  // clients are gone.
  ClientHandlers Handlers() {
    return {
        .on_handshake = [this](ConnectionId) { Add("handshake"); },
        .on_upgrade = [this](ConnectionId) { Add("upgrade"); },
        .on_message_body =
            [this](ConnectionId, std::string_view data) {
              // A fragment adds no event and wakes no waiter: a test waits for "complete" and only
              // then reads the message. The text is never cleared, so a second message on the same
              // log would be joined to the first.
              std::lock_guard lock(mutex_);
              message_.append(data);
              ++fragments_;
            },
        .on_message_complete = [this](ConnectionId) { Add("complete"); },
        .on_close = [this](ConnectionId, const CloseInfo& info) { Add(info.error_code ? "error" : "close"); },
    };
  }
  // Waits until the event has been recorded `count` times.
  bool WaitFor(const std::string& event, std::size_t count = 1) {
    std::unique_lock lock(mutex_);
    // The count covers everything recorded so far, so an event that came before the call satisfies
    // it at once. The 10 s bound turns a missing event into a failed assertion instead of a hang.
    return changed_.wait_for(lock, 10s, [&] { return Count(event) >= count; });
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::string message() {
    std::lock_guard lock(mutex_);
    return message_;
  }
  int fragments() {
    std::lock_guard lock(mutex_);
    return fragments_;
  }
  std::set<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  void Add(const std::string& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    // Collects the distinct threads that deliver events, so a set of size one shows that they all
    // came from the same thread.
    threads_.insert(std::this_thread::get_id());
    changed_.notify_all();
  }
  // Takes no lock itself: the caller must hold the mutex, as the wait predicate in WaitFor does.
  std::size_t Count(const std::string& event) const {
    return std::count(events_.begin(), events_.end(), event);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::string message_;
  int fragments_ = 0;
  std::set<std::thread::id> threads_;
};

// A WebSocket peer that answers every message with "echo:" and its payload, after `delay` (during
// which its connection's thread answers nothing, as the host's does while a request runs).
class EchoPeer {
 public:
  explicit EchoPeer(std::chrono::milliseconds delay = 0ms,
                    std::chrono::milliseconds busy_heartbeat = ServerOptions{}.busy_heartbeat)
      : delay_(delay), server_(Callbacks()) {
    ServerOptions options;
    options.address = "127.0.0.1";
    options.worker_threads = 2;
    options.busy_heartbeat = busy_heartbeat;
    // A fatal ASSERT cannot be used in a constructor, so a failed start is recorded here and the
    // test goes on to fail at its connect.
    EXPECT_TRUE(server_.Start(options)) << server_.GetLastErrorDesc();
  }
  std::uint16_t port() const { return server_.ListenPort(); }
  WebSocketServer& server() { return server_; }

 private:
  ServerCallbacks Callbacks() {
    ServerCallbacks cb;
    cb.on_upgrade = [](ConnectionId, const UpgradeRequest&) { return UpgradeAnswer::kAcceptWebSocket; };
    // Fragments are gathered per connection, since messages of several connections may be arriving
    // at the same time.
    cb.on_message_body = [this](ConnectionId id, std::string_view data) {
      std::lock_guard lock(mutex_);
      bodies_[id].append(data);
      return true;
    };
    cb.on_message_complete = [this](ConnectionId id, const MessageState&) {
      std::string body;
      {
        std::lock_guard lock(mutex_);
        // Swapping takes the text and leaves an empty entry, so the connection's next message
        // starts afresh. An empty message has no entry yet; the lookup creates one and the answer
        // is just "echo:".
        body.swap(bodies_[id]);
      }
      // The sleep and the send run after the lock is released, so a slow answer on one connection
      // does not hold up fragments arriving on another.
      std::this_thread::sleep_for(delay_);
      server_.SendWSMessage(id, "echo:" + body);
    };
    return cb;
  }
  const std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::map<ConnectionId, std::string> bodies_;
  // Declared last, so it is destroyed first: the delay, the mutex and the bodies that its
  // callbacks use are still there while it shuts down.
  WebSocketServer server_;
};

using testing_support::UnusedPort;

TEST(ClientBindingTest, EventsOfALinkComeInOrderOnTheLinkThread) {
  EchoPeer peer;
  EventLog log;
  HttpClientWrapper wrapper(log.Handlers());
  auto client = wrapper.CreateClient();
  ASSERT_TRUE(client->Start("127.0.0.1", peer.port())) << client->GetLastErrorDesc();
  ASSERT_TRUE(log.WaitFor("handshake"));
  // The handshake handler only records, and the upgrade is not requested until the next line, so
  // the link is certain to be in the state between the two here.
  EXPECT_FALSE(client->SendWSMessage("too early"));  // not upgraded yet
  client->SendUpgradeRequest("/");
  ASSERT_TRUE(log.WaitFor("upgrade"));
  const std::string sent = "hello 你好";
  ASSERT_TRUE(client->SendWSMessage(sent));
  ASSERT_TRUE(log.WaitFor("complete"));
  EXPECT_EQ(log.message(), "echo:" + sent);
  client->Stop();
  client->Stop();
  // No wait is needed for "close", because Stop delivers it before returning. A single "close" at
  // the end also shows that the second Stop reported nothing.
  EXPECT_EQ(log.events(), (std::vector<std::string>{"handshake", "upgrade", "complete", "close"}));
  EXPECT_FALSE(client->SendWSMessage("after the end"));
  auto threads = log.threads();
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(ClientBindingTest, AMessageOfSeveralMegabytesArrivesWholeInFragments) {
  EchoPeer peer;
  EventLog log;
  HttpClientWrapper wrapper(log.Handlers());
  auto client = wrapper.CreateClient();
  ASSERT_TRUE(client->Start("127.0.0.1", peer.port()));
  client->SendUpgradeRequest("/");
  ASSERT_TRUE(log.WaitFor("upgrade"));
  std::string payload;
  // The running number makes every piece different, so a lost, repeated or swapped fragment
  // changes the text. The pieces start "行0=", "行1=" and go on until the payload reaches 6 MiB.
  for (int i = 0; payload.size() < (6u << 20); ++i) payload += "行" + std::to_string(i) + "=";
  ASSERT_TRUE(client->SendWSMessage(payload));
  ASSERT_TRUE(log.WaitFor("complete"));
  EXPECT_EQ(log.message(), "echo:" + payload);
  EXPECT_GT(log.fragments(), 1);
}

// With a dead-link time, a reply that takes far longer still arrives while the server sends its pongs
// of a busy connection, and the link then stands idle as long as the server answers the pings; a
// server as slow that sends nothing meanwhile is taken for dead once the time has passed.
TEST(ClientBindingTest, ALinkSilentForTheDeadLinkTimeEndsButALongRequestStillServedDoesNot) {
  constexpr auto kDeadLink = 800ms;
  const struct {
    const char* what;
    std::chrono::milliseconds heartbeat;
    std::vector<std::string> events;
  } cases[] = {
      {"the server beats while busy", 150ms, {"handshake", "upgrade", "complete"}},
      {"the server is silent while busy", 0ms, {"handshake", "upgrade", "error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The reply takes 2400 ms against a dead-link time of 800 ms. Beats 150 ms apart keep the link
    // alive through that wait; without them it should end after about 800 ms, well before the
    // reply.
    EchoPeer peer(kDeadLink * 3, c.heartbeat);
    EventLog log;
    HttpClientWrapper wrapper(log.Handlers());
    auto client = wrapper.CreateClient();
    ASSERT_TRUE(client->Start("127.0.0.1", peer.port(), 5s, kDeadLink));
    client->SendUpgradeRequest("/");
    ASSERT_TRUE(log.WaitFor("upgrade"));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client->SendWSMessage("import"));
    ASSERT_TRUE(log.WaitFor(c.events.back()));
    if (c.heartbeat.count() == 0) {
      EXPECT_LT(std::chrono::steady_clock::now() - sent, kDeadLink * 3) << "ended before the reply was due";
    } else {
      EXPECT_EQ(log.message(), "echo:import");
      // 1600 ms is twice the dead-link time, so if the pings went unanswered an "error" would be
      // in the log by the comparison below.
      std::this_thread::sleep_for(kDeadLink * 2);  // idle: the server answers the pings
    }
    EXPECT_EQ(log.events(), c.events);
  }
}

TEST(ClientBindingTest, AStartThatFailsReportsWhyAndNoClose) {
  EventLog log;
  HttpClientWrapper wrapper(log.Handlers());
  auto client = wrapper.CreateClient();
  EXPECT_FALSE(client->Start("127.0.0.1", UnusedPort()));
  EXPECT_FALSE(client->GetLastErrorDesc().empty());
  EXPECT_FALSE(client->Start("127.0.0.1", UnusedPort()));  // a client starts once
  client->Stop();
  // Neither a handshake nor a close is expected: the close event is owed only to a client whose
  // Start succeeded, and Stop must not make one up.
  EXPECT_TRUE(log.events().empty());
  // Connection ids are not reused.
  EXPECT_NE(wrapper.CreateClient()->GetConnectionID(), client->GetConnectionID());
}

// A connect the far machine never answers: the caller's thread is called back while it waits (so that
// it can show a way to stop), and its "stop" ends the attempt at once, long before the time-out.
TEST(ClientBindingTest, AConnectNeverAnsweredCallsTheCallerBackAndItsStopEndsIt) {
  testing_support::SilentListener silent;
  ASSERT_TRUE(silent.ready());
  EventLog log;
  HttpClientWrapper wrapper(log.Handlers());
  auto client = wrapper.CreateClient();
  int calls = 0;
  bool waiting_seen = false;
  // Runs on the thread that called Start, which is this one, so the two captured variables need no
  // lock. Calls one to four answer false, the fifth true.
  const auto while_waiting = [&] {
    waiting_seen = waiting_seen || silent.ConnectWaiting();
    return ++calls == 5;
  };
  // With a limit of ten minutes, a prompt return can only come from the callback's answer, not
  // from the time-out.
  EXPECT_FALSE(client->Start("127.0.0.1", silent.port(), 10min, 0ms, while_waiting));
  // Exactly five: once it has answered true, the callback must not be called again.
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(waiting_seen) << "called back only after the connect had ended";
  EXPECT_FALSE(silent.ConnectWaiting()) << "the abandoned connect goes on";
  EXPECT_FALSE(client->GetLastErrorDesc().empty());
  client->Stop();
  EXPECT_TRUE(log.events().empty());
  // A live peer is reached as before with a callback that never stops the attempt.
  EchoPeer peer;
  // Made by the same wrapper, so this also shows that an abandoned connect leaves the link thread
  // able to serve another client.
  auto reached = wrapper.CreateClient();
  EXPECT_TRUE(reached->Start("127.0.0.1", peer.port(), 10s, 0ms, [] { return false; }));
  reached->Stop();
}

TEST(ClientBindingTest, ACloseFromThePeerEndsTheLinkOnce) {
  EchoPeer peer;
  EventLog log;
  HttpClientWrapper wrapper(log.Handlers());
  auto client = wrapper.CreateClient();
  ASSERT_TRUE(client->Start("127.0.0.1", peer.port()));
  client->SendUpgradeRequest("/");
  ASSERT_TRUE(log.WaitFor("upgrade"));
  ASSERT_TRUE(client->SendWSMessage("x"));  // once answered, the peer is surely reading
  ASSERT_TRUE(log.WaitFor("complete"));
  for (auto id : peer.server().GetAllConnectionIDs()) peer.server().Disconnect(id, false);
  ASSERT_TRUE(log.WaitFor("close"));
  EXPECT_FALSE(client->SendWSMessage("x"));
  client->Stop();
  // Stop after the peer's close must add nothing, so "close" appears once, and as "close" rather
  // than "error" because the end was orderly.
  EXPECT_EQ(log.events(), (std::vector<std::string>{"handshake", "upgrade", "complete", "close"}));
}

// A peer that answers each upgrade request with 101 and an accept value that fits no key.
class WrongAcceptPeer {
 public:
  WrongAcceptPeer() : port_(listener_.port()) {
    // Started in the constructor's body, when all members exist: the mutex and the request list
    // that Serve uses are declared after the thread.
    thread_ = std::thread([this] { Serve(2); });
  }
  ~WrongAcceptPeer() {
    // Wakes an accept that is still blocked, for instance when a test ended early; it then fails,
    // Serve returns and the join can finish. The descriptor itself is closed later by the holder.
    shutdown(listener_.fd(), SHUT_RDWR);
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve(int connections) {
    for (int i = 0; i < connections; ++i) {
      int fd = accept(listener_.fd(), nullptr, nullptr);
      if (fd < 0) return;
      std::string head;
      pollfd p{fd, POLLIN, 0};
      char c[1024];
      ssize_t n;
      // Stops at the blank line that ends the request head, after 5 s without data, or when the
      // client closes.
      while (head.find("\r\n\r\n") == std::string::npos && poll(&p, 1, 5000) > 0 &&
             (n = read(fd, c, sizeof c)) > 0)
        head.append(c, static_cast<std::size_t>(n));
      {
        // Stored before the answer goes out, so once a client has reported the wrong accept value
        // its request is already in the list.
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
      }
      std::string answer =
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
      (void)!write(fd, answer.data(), answer.size());
      // Holding the socket open makes the accept value the reason the link ends, rather than a
      // connection dropped by this side.
      poll(&p, 1, 5000);  // until the client gives up the connection
      close(fd);
    }
  }

  testing_support::PortHolder listener_{INADDR_LOOPBACK, 4};
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

// Finds a header by its exact spelling, at the start of a line. A missing header gives an empty
// string, the same as an empty value.
std::string HeaderValue(const std::string& head, const std::string& name) {
  auto at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  // The 4 covers the line break before the name and the colon and space after it: for
  // "Sec-WebSocket-Version", 21 characters, the value starts 25 past the match.
  at += name.size() + 4;
  return head.substr(at, head.find("\r\n", at) - at);
}

TEST(ClientBindingTest, EachUpgradeHasAFreshKeyAndAWrongAcceptValueEndsTheLink) {
  WrongAcceptPeer peer;
  EventLog log;
  HttpClientWrapper wrapper(log.Handlers());
  for (int i = 1; i <= 2; ++i) {
    auto client = wrapper.CreateClient();
    ASSERT_TRUE(client->Start("127.0.0.1", peer.port()));
    client->SendUpgradeRequest("/");
    // Both clients share one log, so the second round waits for two errors in total; waiting for
    // one would be satisfied by the first client's.
    ASSERT_TRUE(log.WaitFor("error", i));
    EXPECT_FALSE(client->SendWSMessage("x"));
  }
  for (const auto& event : log.events()) EXPECT_NE(event, "upgrade");
  auto requests = peer.requests();
  // Fatal, because the lines below index both requests.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].starts_with("GET / HTTP/1.1\r\n")) << requests[0];
  std::string first = HeaderValue(requests[0], "Sec-WebSocket-Key");
  std::string second = HeaderValue(requests[1], "Sec-WebSocket-Key");
  EXPECT_EQ(first.size(), 24u) << requests[0];  // 16 bytes in Base64
  EXPECT_NE(first, second);
  EXPECT_EQ(HeaderValue(requests[0], "Sec-WebSocket-Version"), "13");
  // Frames travel uncompressed, so no compression is offered.
  EXPECT_EQ(HeaderValue(requests[0], "Sec-WebSocket-Extensions"), "");
}

}  // namespace
}  // namespace vz::net
