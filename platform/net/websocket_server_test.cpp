#include "platform/net/websocket_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/testing/stranger_link.h"
#include "platform/net/websocket_client.h"

namespace vz::net {
namespace {

using namespace std::chrono_literals;

// A server whose callbacks record what happened; by default it accepts every WebSocket upgrade and
// answers each message with its payload reversed.
class Recorder {
 public:
  Recorder() : server_(MakeCallbacks()) {}

  std::atomic<bool> refuse_bodies{false};
  std::atomic<bool> drop_upgrades{false};
  std::atomic<bool> accept_tunnels{false};

  // Lets the message callbacks held by a message "hold" return.
  void ReleaseHolds() {
    std::lock_guard lock(mutex_);
    holds_released_ = true;
    changed_.notify_all();
  }
  // Waits until `count` message callbacks are held.
  bool WaitForHeld(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return held_ >= count; });
  }

  WebSocketServer& server() { return server_; }
  std::uint16_t Start(std::size_t max_message = 1 << 20,
                      std::chrono::milliseconds idle_timeout = ServerOptions().idle_timeout) {
    ServerOptions options;
    options.max_message_bytes = max_message;
    options.idle_timeout = idle_timeout;
    return Start(options);
  }
  std::uint16_t Start(ServerOptions options) {
    options.address = "127.0.0.1";
    options.worker_threads = 4;
    EXPECT_TRUE(server_.Start(options)) << server_.GetLastErrorDesc();
    return server_.ListenPort();
  }
  // Waits until `count` connections have been reported closed.
  bool WaitForCloses(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return closes_.size() >= count; });
  }
  std::map<ConnectionId, int> closes() {
    std::lock_guard lock(mutex_);
    return closes_;
  }
  CloseInfo last_close() {
    std::lock_guard lock(mutex_);
    return last_close_;
  }
  int shutdowns() const { return shutdowns_; }
  ConnectionId last_id() const { return last_id_; }

 private:
  ServerCallbacks MakeCallbacks() {
    ServerCallbacks cb;
    cb.on_upgrade = [this](ConnectionId id, const UpgradeRequest& req) {
      last_id_ = id;
      if (accept_tunnels && req.type == UpgradeType::kHttpTunnel) return UpgradeAnswer::kTunnelEstablished;
      if (drop_upgrades || req.type != UpgradeType::kWebSocket) return UpgradeAnswer::kDrop;
      return UpgradeAnswer::kAcceptWebSocket;
    };
    cb.on_message_body = [this](ConnectionId id, std::string_view data) {
      if (refuse_bodies) return false;
      std::lock_guard lock(mutex_);
      bodies_[id].append(data);
      return true;
    };
    cb.on_message_complete = [this](ConnectionId id, const MessageState&) {
      std::string body;
      {
        std::lock_guard lock(mutex_);
        body.swap(bodies_[id]);
      }
      // "admit" admits its link, as a login does; "hold" keeps its callback running (a request being
      // served) until the holds are released.
      if (body == "admit") server_.Admit(id);
      if (body == "hold") {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait_for(lock, 10s, [&] { return holds_released_; });
      }
      server_.SendWSMessage(id, std::string(body.rbegin(), body.rend()));
    };
    cb.on_close = [this](ConnectionId id, const CloseInfo& info) {
      std::lock_guard lock(mutex_);
      closes_[id] += 1;
      last_close_ = info;
      changed_.notify_all();
    };
    cb.on_shutdown = [this] { ++shutdowns_; };
    return cb;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<ConnectionId, std::string> bodies_;
  std::map<ConnectionId, int> closes_;
  CloseInfo last_close_;
  std::atomic<int> shutdowns_{0};
  int held_ = 0;
  bool holds_released_ = false;
  std::atomic<ConnectionId> last_id_{0};
  WebSocketServer server_;  // last: stopped before the members its callbacks use go away
};

TEST(WebSocketServer, AnswersEachMessageAndReportsTheCloseOnce) {
  Recorder rec;
  auto port = rec.Start();
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port)) << client.LastError();
  std::string reply;
  ASSERT_TRUE(client.Request("abc", reply));
  EXPECT_EQ(reply, "cba");
  ASSERT_TRUE(client.Request("", reply));  // an empty message still gets its answer
  EXPECT_EQ(reply, "");
  EXPECT_EQ(rec.server().GetConnectionCount(), 1u);
  EXPECT_EQ(rec.server().GetRemoteAddress(rec.last_id()), "127.0.0.1");
  client.Close();
  ASSERT_TRUE(rec.WaitForCloses(1));
  EXPECT_EQ(rec.closes().at(rec.last_id()), 1);
  // The close is reported just before the connection is forgotten.
  for (int i = 0; i < 500 && rec.server().GetConnectionCount() != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rec.server().GetConnectionCount(), 0u);
}

TEST(WebSocketServer, SendsFromAnotherThreadAndDisconnectsOnRequest) {
  Recorder rec;
  auto port = rec.Start();
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  auto id = rec.last_id();
  std::uintptr_t extra = 1;
  ASSERT_TRUE(rec.server().SetConnectionExtra(id, 7));
  ASSERT_TRUE(rec.server().GetConnectionExtra(id, extra));
  EXPECT_EQ(extra, 7u);
  std::thread pusher([&] { EXPECT_TRUE(rec.server().SendWSMessage(id, "notice")); });
  pusher.join();
  std::string message;
  ASSERT_TRUE(client.Receive(message));
  EXPECT_EQ(message, "notice");
  ASSERT_TRUE(rec.server().Disconnect(id, true));
  EXPECT_FALSE(client.Receive(message, 5s));
  ASSERT_TRUE(rec.WaitForCloses(1));
  EXPECT_FALSE(rec.server().SendWSMessage(id, "late"));
}

TEST(WebSocketServer, ClosesWithTooBigWhenABodyIsRefusedOrAMessageExceedsTheLimit) {
  Recorder rec;
  auto port = rec.Start(/*max_message=*/1000);
  {
    WebSocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send(std::string(1001, 'x')));
    std::string reply;
    EXPECT_FALSE(client.Receive(reply));
    EXPECT_EQ(client.PeerCloseCode(), 1009);
  }
  rec.refuse_bodies = true;
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  ASSERT_TRUE(client.Send("small"));
  std::string reply;
  EXPECT_FALSE(client.Receive(reply));
  EXPECT_EQ(client.PeerCloseCode(), 1009);
  EXPECT_TRUE(rec.WaitForCloses(2));
}

TEST(WebSocketServer, AMessageInManyFramesArrivesWhole) {
  Recorder rec;
  auto port = rec.Start();
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  std::string message;
  for (int i = 0; i < 30000; ++i) message += static_cast<char>('a' + i % 26);
  std::string reply;
  ASSERT_TRUE(client.Request(message, reply));  // the client sends it in frames of a few kilobytes
  EXPECT_EQ(reply, std::string(message.rbegin(), message.rend()));
  ASSERT_TRUE(client.Request("next", reply));
  EXPECT_EQ(reply, "txen");
}

TEST(WebSocketServer, AConnectionWaitingLongerThanTheIdleTimeOutIsEnded) {
  Recorder rec;
  auto port = rec.Start(1 << 20, 200ms);
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  std::string reply;
  ASSERT_TRUE(client.Request("abc", reply));
  ASSERT_TRUE(rec.WaitForCloses(1));
  EXPECT_EQ(rec.last_close().operation, CloseInfo::kReceive);
  EXPECT_NE(rec.last_close().error_code, 0);
  EXPECT_FALSE(client.Receive(reply, 5s));
}

TEST(WebSocketServer, APeerThatAnswersPingsOutlastsTheIdleTimeOut) {
  Recorder rec;
  auto port = rec.Start(1 << 20, 1s);
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  const ConnectionId id = rec.last_id();
  // Three idle time-outs of silence from the host's side, while the client waits and answers pings.
  std::thread pusher([&] {
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(rec.server().SendWSMessage(id, "still here"));
  });
  std::string message;
  EXPECT_TRUE(client.Receive(message, 10s)) << client.LastError();
  pusher.join();
  EXPECT_EQ(message, "still here");
  EXPECT_TRUE(rec.closes().empty());
}

TEST(WebSocketServer, DroppedUpgradeEndsTheConnectionWithoutAnswer) {
  Recorder rec;
  rec.drop_upgrades = true;
  auto port = rec.Start();
  WebSocketClient client;
  EXPECT_FALSE(client.Connect("127.0.0.1", port));
  EXPECT_TRUE(rec.WaitForCloses(1));
}

TEST(WebSocketServer, StopEndsEveryConnectionShutsDownOnceAndCanStartAgain) {
  Recorder rec;
  auto port = rec.Start();
  std::vector<std::unique_ptr<WebSocketClient>> clients;
  for (int i = 0; i < 20; ++i) {
    clients.push_back(std::make_unique<WebSocketClient>());
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1", port));
  }
  rec.server().Stop();
  EXPECT_EQ(rec.closes().size(), 20u);
  EXPECT_EQ(rec.shutdowns(), 1);
  EXPECT_FALSE(rec.server().HasStarted());
  std::string reply;
  EXPECT_FALSE(clients.front()->Receive(reply, 5s));
  rec.server().Stop();  // a second stop changes nothing
  EXPECT_EQ(rec.shutdowns(), 1);

  // The same server object starts again and serves.
  auto again = rec.Start();
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", again)) << client.LastError();
  ASSERT_TRUE(client.Request("xy", reply));
  EXPECT_EQ(reply, "yx");
}

using testing_support::StrangerLink;

// Waits until the server counts `count` links not admitted: a link connected is counted once accepted.
bool WaitForUnadmitted(WebSocketServer& server, std::size_t count) {
  for (int i = 0; i < 500; ++i) {
    if (server.GetUnadmittedCount() == count) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A bound on links never logged in never shuts a newcomer out: at the address's cap the address's
// oldest gives way, at the overall cap the oldest of the address holding the most, in the /24 holding
// the most; the others stay.
TEST(WebSocketServer, ANewcomerAtACapTakesThePlaceOfTheAddressHoldingTheMost) {
  struct Case {
    const char* what;
    std::vector<std::string> links;  // in the order they come
    std::string newcomer;
    std::size_t gives_way;  // which of `links`
  } const cases[] = {
      {"the address's own cap", {"127.0.0.2", "127.0.0.3", "127.0.0.2", "127.0.0.2"}, "127.0.0.2", 0},
      {"the overall cap: the address holding the most, not the oldest link",
       {"127.0.0.3", "127.0.0.2", "127.0.0.2", "127.0.0.4", "127.0.0.2"},
       "127.0.0.5",
       1},
      {"the overall cap: the /24 holding the most",
       {"127.0.2.2", "127.0.1.2", "127.0.1.3", "127.0.1.4", "127.0.2.3"},
       "127.0.3.2",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder rec;
    ServerOptions options;
    options.max_unadmitted = 5;
    options.max_unadmitted_per_address = 3;
    options.admission_timeout = 20s;
    const auto port = rec.Start(options);
    std::vector<std::unique_ptr<StrangerLink>> links;
    for (const std::string& source : c.links) {
      links.push_back(std::make_unique<StrangerLink>(source, port));
      ASSERT_TRUE(links.back()->connected()) << source;
      ASSERT_TRUE(WaitForUnadmitted(rec.server(), links.size()));
    }
    StrangerLink newcomer(c.newcomer, port);
    EXPECT_TRUE(newcomer.Upgrade());
    EXPECT_TRUE(links[c.gives_way]->WaitForEnd(5s));
    for (std::size_t i = 0; i < links.size(); ++i) {
      if (i != c.gives_way) EXPECT_FALSE(links[i]->Ended()) << "link " << i << " from " << c.links[i];
    }
    EXPECT_EQ(rec.server().GetGivenWayCount(), 1u);
    EXPECT_EQ(rec.server().GetRefusedCount(), 0u);
    EXPECT_EQ(rec.server().GetUnadmittedCount(), c.links.size());
  }
}

// A link whose request is being served never gives way, nor does a steady peer's to another address: a
// newcomer that finds only such links at a cap is answered 503 and closed. A newcomer of the steady
// peer's own address takes its oldest link's place, and once a request has been served, its link gives
// way again.
TEST(WebSocketServer, LinksBeingServedOrSteadyNeverGiveWayAndANewcomerIsThenAnswered503) {
  Recorder rec;
  ServerOptions options;
  options.max_unadmitted = 4;
  options.max_unadmitted_per_address = 2;
  options.steady_addresses = {"127.0.0.3"};
  options.admission_timeout = 20s;
  const auto port = rec.Start(options);
  std::vector<std::unique_ptr<StrangerLink>> links;
  for (const char* source : {"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"}) {
    links.push_back(std::make_unique<StrangerLink>(source, port));
    ASSERT_TRUE(links.back()->Upgrade()) << source;
  }
  ASSERT_TRUE(links[0]->SendFrame(0x1, "hold") && links[1]->SendFrame(0x1, "hold"));
  ASSERT_TRUE(rec.WaitForHeld(2));
  for (const char* source : {"127.0.0.2", "127.0.0.4"}) {
    StrangerLink refused(source, port);
    EXPECT_TRUE(refused.ReadHead().starts_with("HTTP/1.1 503 Service Unavailable")) << source;
    EXPECT_TRUE(refused.WaitForEnd(5s)) << source;
  }
  EXPECT_EQ(rec.server().GetRefusedCount(), 2u);
  EXPECT_EQ(rec.server().GetConnectionCount(), 4u);  // the refused ones never became connections
  for (auto& link : links) EXPECT_FALSE(link->Ended());
  StrangerLink steady_newcomer("127.0.0.3", port);
  EXPECT_TRUE(steady_newcomer.Upgrade());
  EXPECT_TRUE(links[2]->WaitForEnd(5s));
  EXPECT_FALSE(links[3]->Ended());
  // Served, a link may give way again.
  rec.ReleaseHolds();
  std::uint8_t opcode = 0;
  std::string reply;
  ASSERT_TRUE(links[0]->ReadFrame(opcode, reply));
  EXPECT_EQ(reply, "dloh");
  StrangerLink newcomer("127.0.0.2", port);
  EXPECT_TRUE(newcomer.Upgrade());
  EXPECT_TRUE(links[0]->WaitForEnd(5s));
}

// Every link not admitted is ended at its time, whatever its state: a bare connection, a request half
// sent, a tunnel answered 200 (silent, or sending on), a WebSocket. A link admitted in time stays.
TEST(WebSocketServer, ALinkNotAdmittedIsEndedAtItsTimeInEveryState) {
  Recorder rec;
  rec.accept_tunnels = true;
  ServerOptions options;
  options.admission_timeout = 1s;
  const auto port = rec.Start(options);
  struct State {
    const char* what;
    std::function<bool(StrangerLink&)> enter;
    std::string keeps_sending;  // bytes sent again and again: a tunnel's are dropped, a WebSocket's answered
  } const states[] = {
      {"bare", [](StrangerLink&) { return true; }, ""},
      {"half a request", [](StrangerLink& link) { return link.Send("GET / HTTP/1.1\r\nHost: x\r\n"); }, ""},
      {"a silent tunnel", [](StrangerLink& link) { return link.OpenTunnel(); }, ""},
      {"a tunnel sending on", [](StrangerLink& link) { return link.OpenTunnel(); }, "x"},
      {"a WebSocket", [](StrangerLink& link) { return link.Upgrade(); }, ""},
      {"a WebSocket sending on", [](StrangerLink& link) { return link.Upgrade(); },
       "\x81\x81\x01\x02\x03\x04\x60"},  // "a", masked
  };
  std::vector<std::unique_ptr<StrangerLink>> links;
  const auto start = std::chrono::steady_clock::now();
  for (const State& state : states) {
    links.push_back(std::make_unique<StrangerLink>("127.0.0.2", port));
    ASSERT_TRUE(state.enter(*links.back())) << state.what;
  }
  WebSocketClient admitted;
  ASSERT_TRUE(admitted.Connect("127.0.0.1", port));
  std::string reply;
  ASSERT_TRUE(admitted.Request("admit", reply));
  std::vector<bool> ended(std::size(states), false);
  for (int round = 0; round < 50 && std::find(ended.begin(), ended.end(), false) != ended.end(); ++round) {
    std::this_thread::sleep_for(100ms);
    for (std::size_t i = 0; i < std::size(states); ++i) {
      if (ended[i]) continue;
      if (!states[i].keeps_sending.empty()) (void)links[i]->Send(states[i].keeps_sending);
      ended[i] = links[i]->Ended();
      if (ended[i]) {
        EXPECT_GE(std::chrono::steady_clock::now() - start, 900ms) << states[i].what;
      }
    }
  }
  for (std::size_t i = 0; i < std::size(states); ++i) EXPECT_TRUE(ended[i]) << states[i].what;
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_EQ(rec.server().GetUnadmittedCount(), 0u);
  ASSERT_TRUE(admitted.Request("still", reply)) << admitted.LastError();
  EXPECT_EQ(reply, "llits");
}

// Before its admission a link may send only a few frames that carry nothing (pings, pongs, empty
// messages): past them it is closed with 1008. An admitted link pings as often as it likes.
TEST(WebSocketServer, ALinkNotAdmittedMaySendOnlyAFewEmptyFrames) {
  Recorder rec;
  ServerOptions options;
  options.unadmitted_empty_frames = 4;
  const auto port = rec.Start(options);
  StrangerLink stranger("127.0.0.2", port);
  ASSERT_TRUE(stranger.Upgrade());
  for (std::uint8_t opcode : {0x9, 0x1, 0xA, 0x9, 0x9}) ASSERT_TRUE(stranger.SendFrame(opcode));
  std::vector<std::uint8_t> answers;
  std::uint8_t opcode = 0;
  std::string payload;
  while (stranger.ReadFrame(opcode, payload) && opcode != 0x8) answers.push_back(opcode);
  EXPECT_EQ(answers, (std::vector<std::uint8_t>{0xA, 0x1, 0xA}));  // two pongs and the empty answer
  ASSERT_EQ(opcode, 0x8);
  ASSERT_EQ(payload.size(), 2u);
  EXPECT_EQ(static_cast<std::uint8_t>(payload[0]) << 8 | static_cast<std::uint8_t>(payload[1]), 1008);
  EXPECT_TRUE(stranger.WaitForEnd(5s));

  StrangerLink desk("127.0.0.2", port);
  ASSERT_TRUE(desk.Upgrade());
  ASSERT_TRUE(desk.SendFrame(0x1, "admit"));
  ASSERT_TRUE(desk.ReadFrame(opcode, payload));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(desk.SendFrame(0x9));
  ASSERT_TRUE(desk.SendFrame(0x1, "abc"));
  int pongs = 0;
  while (desk.ReadFrame(opcode, payload) && opcode == 0xA) ++pongs;
  EXPECT_EQ(pongs, 40);
  EXPECT_EQ(payload, "cba");
}

TEST(WebSocketServer, ALinkNotAdmittedMaySendOnlyALittle) {
  Recorder rec;
  ServerOptions options;
  options.unadmitted_message_bytes = 100;
  const auto port = rec.Start(options);
  {
    // Over all its messages, not only in one.
    WebSocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    std::string reply;
    ASSERT_TRUE(client.Request(std::string(60, 'x'), reply));
    ASSERT_TRUE(client.Send(std::string(60, 'x')));
    EXPECT_FALSE(client.Receive(reply));
    EXPECT_EQ(client.PeerCloseCode(), 1009);
  }
  {
    WebSocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", port));
    ASSERT_TRUE(client.Send(std::string(5000, 'x')));
    std::string reply;
    EXPECT_FALSE(client.Receive(reply));
    EXPECT_EQ(client.PeerCloseCode(), 1009);
  }
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", port));
  std::string reply;
  ASSERT_TRUE(client.Request("admit", reply));
  ASSERT_TRUE(client.Request(std::string(50000, 'y'), reply)) << client.LastError();
  EXPECT_EQ(reply.size(), 50000u);
}

// With a room callback, each frame is asked for before its payload is read. A message refused room in
// its middle is dropped with what came of it, the dropped callback answers in place of the message's,
// and the link goes on: its next message is served whole.
TEST(WebSocketServer, AMessageRefusedRoomIsDroppedAndTheLinkGoesOn) {
  constexpr std::size_t kRoom = 20000;
  std::mutex mutex;
  std::map<ConnectionId, std::size_t> asked;  // for the message on its way
  std::size_t most_asked = 0;
  std::map<ConnectionId, std::string> bodies;
  WebSocketServer* server = nullptr;
  ServerCallbacks cb;
  cb.on_upgrade = [](ConnectionId, const UpgradeRequest&) { return UpgradeAnswer::kAcceptWebSocket; };
  cb.on_message_room = [&](ConnectionId id, std::size_t bytes) {
    std::lock_guard lock(mutex);
    if (asked[id] + bytes > kRoom) return false;
    asked[id] += bytes;
    most_asked = std::max(most_asked, asked[id]);
    return true;
  };
  cb.on_message_dropped = [&](ConnectionId id) {
    {
      std::lock_guard lock(mutex);
      asked[id] = 0;
      bodies[id].clear();
    }
    server->SendWSMessage(id, "dropped");
  };
  cb.on_message_body = [&](ConnectionId id, std::string_view data) {
    std::lock_guard lock(mutex);
    bodies[id].append(data);
    return true;
  };
  cb.on_message_complete = [&](ConnectionId id, const MessageState&) {
    std::string body;
    {
      std::lock_guard lock(mutex);
      body.swap(bodies[id]);
      asked[id] = 0;
    }
    server->SendWSMessage(id, "got " + std::to_string(body.size()));
  };
  WebSocketServer own(std::move(cb));
  server = &own;
  ServerOptions options;
  options.address = "127.0.0.1";
  ASSERT_TRUE(own.Start(options));
  WebSocketClient client;
  ASSERT_TRUE(client.Connect("127.0.0.1", own.ListenPort()));
  std::string reply;
  ASSERT_TRUE(client.Request(std::string(kRoom, 'a'), reply));  // in frames of a few kilobytes
  EXPECT_EQ(reply, "got 20000");
  ASSERT_TRUE(client.Request(std::string(3 * kRoom, 'b'), reply));
  EXPECT_EQ(reply, "dropped");
  ASSERT_TRUE(client.Request("small", reply));
  EXPECT_EQ(reply, "got 5");
  EXPECT_LE(most_asked, kRoom);
  own.Stop();
}

}  // namespace
}  // namespace vz::net
