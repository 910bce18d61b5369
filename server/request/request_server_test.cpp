#include "server/request/request_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "common/testing/temp_folder.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/mysql_connection.h"
#include "server/request/reply.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// The listener in this process, so that the tests can look into its tables.
class RequestServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetErrorLogFolder(folder_);
    ServerSettings settings;
    settings.max_request_bytes = 1 << 16;
    context_ = std::make_unique<RequestContext>(settings, folder_);
    server_ = std::make_unique<RequestServer>(*context_);
    ASSERT_TRUE(server_->Start(0));
  }
  void TearDown() override {
    server_.reset();
    SetErrorLogFolder({});
  }
  std::unique_ptr<net::WebSocketClient> Connect() {
    auto client = std::make_unique<net::WebSocketClient>();
    EXPECT_TRUE(client->Connect("127.0.0.1", server_->ListenPort()));
    return client;
  }
  // Waits until the listener holds no connection.
  bool AllClosed() {
    for (int i = 0; i < 500 && server_->network().GetConnectionCount() > 0; ++i)
      std::this_thread::sleep_for(10ms);
    return server_->network().GetConnectionCount() == 0;
  }
  testing_support::TempFolder temp_{"server"};
  std::filesystem::path folder_ = temp_.path();
  std::unique_ptr<RequestContext> context_;
  std::unique_ptr<RequestServer> server_;
};

TEST_F(RequestServerTest, ClosedConnectionsLeaveNoRecordAndNoUnfinishedRequest) {
  std::vector<std::unique_ptr<net::WebSocketClient>> clients;
  std::string reply;
  for (int i = 0; i < 60; ++i) {
    clients.push_back(Connect());
    auto& client = *clients.back();
    switch (i % 4) {
      case 0:  // logged in as a relay peer
        ASSERT_TRUE(client.Request("sign=loginpic&0xfe=1", reply));
        break;
      case 1:  // half a request
        ASSERT_TRUE(client.Request("sign=loginpic", reply));
        break;
      case 2:  // a request over the cap; the host may close before the whole frame is written
        (void)client.Send(std::string(70000, 'x'));
        break;
      default:  // logged in with half of the next request buffered
        ASSERT_TRUE(client.Request("sign=loginpic&0xfe=1", reply));
        ASSERT_TRUE(client.Request("sign=Heart", reply));
    }
  }
  EXPECT_EQ(context_->connections.Count(), 30u);
  EXPECT_EQ(context_->message_buffers.Count(), 30u);
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (i % 3 == 0)
      clients[i]->Abort();
    else
      clients[i]->Close();
  }
  ASSERT_TRUE(AllClosed());
  EXPECT_EQ(context_->connections.Count(), 0u);
  EXPECT_EQ(context_->message_buffers.Count(), 0u);
}

TEST_F(RequestServerTest, ClosingALoggedInConnectionReleasesItsMysqlConnection) {
  auto client = Connect();
  std::string reply;
  ASSERT_TRUE(client->Request("sign=diskspace&0xfe=1", reply));
  auto ids = server_->network().GetAllConnectionIDs();
  ASSERT_EQ(ids.size(), 1u);
  std::atomic<int> closed{0};
  ConnectionRecord record;
  record.connection_id = ids.front();
  record.mysql = std::shared_ptr<MysqlConnection>(new MysqlConnection, [&closed](MysqlConnection* m) {
    delete m;
    ++closed;
  });
  context_->connections.Append(std::move(record));
  ASSERT_TRUE(client->Request("sign=HeartBeat&0xfe=1", reply));
  EXPECT_NE(reply.find("\"200\""), std::string::npos);
  client->Close();
  ASSERT_TRUE(AllClosed());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(context_->connections.Count(), 0u);
}

TEST_F(RequestServerTest, StopReleasesEveryRecord) {
  std::vector<std::unique_ptr<net::WebSocketClient>> clients;
  std::string reply;
  for (int i = 0; i < 10; ++i) {
    clients.push_back(Connect());
    ASSERT_TRUE(clients.back()->Request("sign=loginpic&0xfe=1", reply));
  }
  ASSERT_TRUE(clients.back()->Request("sign=Heart", reply));
  server_->Stop();
  EXPECT_EQ(context_->connections.Count(), 0u);
  EXPECT_EQ(context_->message_buffers.Count(), 0u);
}

}  // namespace
}  // namespace vz
