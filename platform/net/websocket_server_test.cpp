#include "platform/net/websocket_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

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
      // "admit" admits its link, as a login does.
      if (body == "admit") server_.Admit(id);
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

// A peer opening links it never logs in on holds a thread for each: such links are capped, over all
// peers and per address, and ended after their time; a link admitted is left alone.
TEST(WebSocketServer, LinksNotAdmittedAreCappedAndEndedAfterTheirTime) {
  struct Case {
    std::size_t max_unadmitted, per_address;
  } const cases[] = {{3, 0}, {0, 3}, {3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.max_unadmitted) + "/" + std::to_string(c.per_address));
    Recorder rec;
    ServerOptions options;
    options.max_unadmitted = c.max_unadmitted;
    options.max_unadmitted_per_address = c.per_address;
    options.admission_timeout = 1500ms;
    const auto port = rec.Start(options);
    std::vector<std::unique_ptr<WebSocketClient>> bare;
    for (int i = 0; i < 3; ++i) {
      bare.push_back(std::make_unique<WebSocketClient>());
      ASSERT_TRUE(bare.back()->Connect("127.0.0.1", port)) << bare.back()->LastError();
    }
    EXPECT_EQ(rec.server().GetUnadmittedCount(), 3u);
    WebSocketClient refused;
    EXPECT_FALSE(refused.Connect("127.0.0.1", port));
    EXPECT_EQ(rec.server().GetRefusedCount(), 1u);
    EXPECT_EQ(rec.server().GetConnectionCount(), 3u);  // the refused one never became a connection
    // One admitted frees its place for a new link, and stays past the time.
    std::string reply;
    ASSERT_TRUE(bare.front()->Request("admit", reply));
    EXPECT_EQ(rec.server().GetUnadmittedCount(), 2u);
    WebSocketClient later;
    ASSERT_TRUE(later.Connect("127.0.0.1", port)) << later.LastError();
    ASSERT_TRUE(rec.WaitForCloses(3));  // the two bare ones and `later`, after their 1.5 s
    EXPECT_EQ(rec.last_close().operation, CloseInfo::kReceive);
    EXPECT_FALSE(later.Receive(reply, 5s));
    EXPECT_EQ(rec.server().GetUnadmittedCount(), 0u);
    ASSERT_TRUE(bare.front()->Request("still", reply)) << bare.front()->LastError();
    EXPECT_EQ(reply, "llits");
  }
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
