// Protocol tests: the built vidazuro-host runs in a temporary program folder on a free port, and the
// tests speak to it over real sockets, as raw HTTP or through the WebSocket client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "common/text.h"
#include "platform/net/websocket_client.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using net::Opcode;
using net::WebSocketClient;
using testing_support::HostProcess;

constexpr std::size_t kRequestCap = 65536;  // the cap the test host is given

// A plain TCP connection for the HTTP side of the handshake.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() { close(fd_); }
  bool connected() const { return connected_; }
  void Send(std::string_view bytes) { (void)!write(fd_, bytes.data(), bytes.size()); }
  // Reads until the peer closes, the head of an HTTP answer is complete or 5 s pass.
  std::string ReadAnswer(bool* closed = nullptr) {
    std::string data;
    pollfd p{fd_, POLLIN, 0};
    if (closed) *closed = false;
    while (data.find("\r\n\r\n") == std::string::npos && poll(&p, 1, 5000) > 0) {
      char c[1024];
      ssize_t n = read(fd_, c, sizeof c);
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      data.append(c, static_cast<std::size_t>(n));
    }
    return data;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Runs the host to its end with the given program folder and port; answers its exit status and
// what it wrote to standard error.
std::pair<int, std::string> RunHostToEnd(const std::filesystem::path& folder, std::uint16_t port) {
  int err[2];
  if (pipe(err) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    close(err[0]);
    close(err[1]);
    std::string port_text = std::to_string(port);
    execl(VZ_HOST_BINARY, VZ_HOST_BINARY, "--home", folder.c_str(), "--port", port_text.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string text;
  pollfd p{err[0], POLLIN, 0};
  char c[512];
  ssize_t n;
  while (poll(&p, 1, 10000) > 0 && (n = read(err[0], c, sizeof c)) > 0)
    text.append(c, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::string Refusal(std::string_view request) {
  return R"({"code":"400","message":"此功能开发中。)" + std::string(request) + "\"}";
}

const std::regex kHeartBeatReply(R"(\{"code":"200","message":"\d{4}-\d\d-\d\d \d\d:\d\d"\})");

class HostProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<HostProcess>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name(),
        "[odbc]\nname=root\n[host]\nmax_request_bytes=" + std::to_string(kRequestCap) + "\n");
    ASSERT_NE(host_->port(), 0) << "the host did not start";
  }
  // Every test ends with a clean stop; under a sanitizer a leak or a race shows here.
  void TearDown() override { EXPECT_EQ(host_->Stop(), 0); }
  std::unique_ptr<WebSocketClient> Connect() { return testing_support::ConnectTo(host_->port()); }
  static std::string Ask(WebSocketClient& client, std::string_view request) {
    return testing_support::Ask(client, request, 10s);
  }
  // The host still serves a new connection.
  void ExpectServing() {
    auto client = Connect();
    EXPECT_EQ(Ask(*client, "sign=register&0xfe=1"), R"({"code":"300","message":"","data":[]})");
  }
  std::unique_ptr<HostProcess> host_;
};

TEST_F(HostProtocolTest, HandshakeAnswersTheRfc6455AcceptValue) {
  RawConnection raw(host_->port());
  ASSERT_TRUE(raw.connected());
  raw.Send(
      "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  std::string answer = raw.ReadAnswer();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 101 ")) << answer;
  EXPECT_NE(answer.find("\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos)
      << answer;
  EXPECT_NE(answer.find("\r\nUpgrade: WebSocket\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\r\nConnection: Upgrade\r\n"), std::string::npos) << answer;
}

TEST_F(HostProtocolTest, RequestsWithoutAUsableUpgradeAreDroppedWithoutAnswer) {
  const std::string_view requests[] = {
      "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: "
      "13\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n",
      "not http at all\r\n\r\n",
  };
  for (auto request : requests) {
    RawConnection raw(host_->port());
    ASSERT_TRUE(raw.connected());
    raw.Send(request);
    bool closed = false;
    EXPECT_EQ(raw.ReadAnswer(&closed), "") << request;
    EXPECT_TRUE(closed) << request;
  }
  ExpectServing();
}

TEST_F(HostProtocolTest, ConnectGetsConnectionEstablished) {
  RawConnection raw(host_->port());
  ASSERT_TRUE(raw.connected());
  raw.Send("CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n");
  EXPECT_EQ(raw.ReadAnswer(), "HTTP/1.1 200 Connection Established\r\n\r\n");
}

TEST_F(HostProtocolTest, ARequestSplitOverMessagesGetsAnEmptyAnswerForEachUnfinishedPart) {
  auto client = Connect();
  EXPECT_EQ(Ask(*client, "sign=Heart"), "");
  EXPECT_EQ(Ask(*client, "Beat&0xfe=1 "), "");  // a trailing blank: still unfinished
  EXPECT_EQ(Ask(*client, "&sign=x&0xfe=1"), Refusal("sign=HeartBeat&0xfe=1 &sign=x&0xfe=1"));
  EXPECT_EQ(Ask(*client, ""), "");  // an empty message with nothing buffered
  std::string reply;
  ASSERT_TRUE(client->Send("sign=diskspace", Opcode::kBinary));
  Opcode opcode{};
  ASSERT_TRUE(client->Receive(reply, 10s, &opcode));
  EXPECT_EQ(reply, "");
  EXPECT_EQ(opcode, Opcode::kText);
  EXPECT_TRUE(std::regex_match(Ask(*client, "&0xfe=1"), std::regex(R"(\d+)")));
}

TEST_F(HostProtocolTest, VerbsAreServedOnlyInTheirStateAndUnknownOnesAre400) {
  auto client = Connect();
  for (std::string_view request :
       {"sign=HeartBeat&0xfe=1", "sign=select&sql=select 1&0xfe=1", "sign=Select&0xfe=1",
        "sign=uploadpic&img=&database=wx&0xfe=1", "sign&sql=1&0xfe=1"}) {
    EXPECT_EQ(Ask(*client, request), Refusal(request));
  }
  EXPECT_EQ(Ask(*client, "sign=register&mobile=138&0xfe=1"), R"({"code":"300","message":"","data":[]})");
  std::string space = Ask(*client, "sign=diskspace&0xfe=1");
  EXPECT_TRUE(std::regex_match(space, std::regex(R"(\d+)"))) << space;

  // The picture relay's login stands in for a login: the connection is logged in from then on.
  EXPECT_EQ(Ask(*client, "sign=loginpic&0xfe=1"), "ok");
  EXPECT_TRUE(std::regex_match(Ask(*client, "sign=HeartBeat&0xfe=1"), kHeartBeatReply));
  for (std::string_view request : {"sign=loginpic&0xfe=1", "sign=register&0xfe=1", "sign=diskspace&0xfe=1",
                                   "sign=login&db=wx&0xfe=1", "sign=select&sql=select 1&0xfe=1"}) {
    EXPECT_EQ(Ask(*client, request), Refusal(request));
  }
  // A bill verb reaches its handler, which has no database connection on a relay peer's login.
  EXPECT_TRUE(Ask(*client, "sign=billsave&sql={}&0xfe=1")
                  .starts_with(R"({"code":"300","message":"没有连接到Mysql数据库！")"));
  EXPECT_EQ(Ask(*client, "sign=tuisong&dep=1&0xfe=1"), R"({"code":"200","message":""})");
  // Another connection is not logged in by it.
  auto other = Connect();
  EXPECT_EQ(Ask(*other, "sign=HeartBeat&0xfe=1"), Refusal("sign=HeartBeat&0xfe=1"));
}

TEST_F(HostProtocolTest, FailedRepliesAreRecordedInTheErrorLog) {
  auto client = Connect();
  Ask(*client, "sign=nosuchverb&tag=it's&0xfe=1");
  Ask(*client, "sign=register&0xfe=1");
  Ask(*client, "sign=diskspace&0xfe=1");  // a bare number: nothing logged
  const std::string time = R"(\d{4}年\d{1,2}月\d{1,2}日(\d{1,2}时(\d{1,2}分(\d{1,2}秒)?)?)?)";
  std::regex expected("\r\n" + time + "\r\n此功能开发中。sign=nosuchverb&tag=its&0xfe=1\r\n" + "\r\n" + time +
                      "\r\n\r\n");
  EXPECT_TRUE(std::regex_match(host_->ErrorLog(), expected)) << host_->ErrorLog();
}

TEST_F(HostProtocolTest, TextThatIsNotUtf8ClosesTheConnectionWith1007) {
  for (Opcode opcode : {Opcode::kText, Opcode::kBinary}) {
    auto client = Connect();
    ASSERT_TRUE(client->Send("sign=HeartBeat&x=\xff\xfe&0xfe=1", opcode));
    std::string reply;
    EXPECT_FALSE(client->Receive(reply));
    EXPECT_EQ(client->PeerCloseCode(), 1007);
  }
  ExpectServing();
}

// The cap of a logged-in link (a relay peer's here); before its login a link has a smaller one of its own.
TEST_F(HostProtocolTest, ARequestLargerThanTheCapClosesTheConnectionWith1009) {
  const auto logged_in = [this] {
    auto client = Connect();
    EXPECT_EQ(Ask(*client, "sign=loginpic&0xfe=1"), "ok");
    return client;
  };
  {
    auto client = logged_in();
    EXPECT_EQ(Ask(*client, std::string(kRequestCap / 2, 'a')), "");
    ASSERT_TRUE(client->Send(std::string(kRequestCap / 2 + 1, 'b')));
    std::string reply;
    EXPECT_FALSE(client->Receive(reply));
    EXPECT_EQ(client->PeerCloseCode(), 1009);
  }
  {
    auto client = logged_in();
    ASSERT_TRUE(client->Send(std::string(kRequestCap + 1, 'c')));
    std::string reply;
    EXPECT_FALSE(client->Receive(reply));
    EXPECT_EQ(client->PeerCloseCode(), 1009);
  }
  // A request of exactly the cap is still served.
  auto client = logged_in();
  std::string request = "sign=HeartBeat&pad=" + std::string(kRequestCap - 26, 'p') + "&0xfe=1";
  ASSERT_EQ(request.size(), kRequestCap);
  EXPECT_TRUE(std::regex_match(Ask(*client, request), kHeartBeatReply));
}

// A flood of links that never log in, silent or mid-request, from one address: beyond the address's cap
// each newcomer takes the place of the address's oldest, so every one is served; the logged-in link is
// served throughout, and new links are let in once the flood has gone.
TEST_F(HostProtocolTest, ConnectionsThatCloseMidRequestOrFloodInLeaveTheOthersServed) {
  constexpr int kPerAddress = 32;  // the default of `unlogged_links_per_address`
  auto steady = Connect();
  EXPECT_EQ(Ask(*steady, "sign=loginpic&0xfe=1"), "ok");
  std::vector<std::unique_ptr<RawConnection>> silent;
  std::vector<std::unique_ptr<WebSocketClient>> partial;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 100; ++i) silent.push_back(std::make_unique<RawConnection>(host_->port()));
    int served = 0;
    for (int i = 0; i < 100; ++i) {
      auto client = std::make_unique<WebSocketClient>();
      std::string reply;
      if (client->Connect("127.0.0.1", host_->port()) && client->Request("sign=Heart", reply, 10s)) {
        EXPECT_EQ(reply, "");
        ++served;
      }
      partial.push_back(std::move(client));
    }
    EXPECT_EQ(served, 100);
    // The address's newest links hold its places; the older ones gave way.
    std::string reply;
    EXPECT_FALSE(partial[partial.size() - kPerAddress - 1]->Receive(reply, 5s));
    EXPECT_TRUE(partial[partial.size() - kPerAddress]->Request("sign=Heart", reply, 10s));
    for (std::size_t i = 0; i < partial.size(); ++i) {
      if (i % 2)
        partial[i]->Abort();
      else
        partial[i]->Close();
    }
    silent.clear();
    partial.clear();
    EXPECT_TRUE(std::regex_match(Ask(*steady, "sign=HeartBeat&0xfe=1"), kHeartBeatReply));
    // The host lets the closed ones go as it sees them close: within moments there is room again.
    bool room = false;
    for (int attempt = 0; attempt < 100 && !room; ++attempt) {
      WebSocketClient client;
      std::string reply;
      room = client.Connect("127.0.0.1", host_->port()) && client.Request("sign=register&0xfe=1", reply);
      if (!room) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(room);
  }
  ExpectServing();
}

// A link that has not logged in within `login_seconds` is ended; logged-in links stay, and so does the
// login's own wait: the time counts from the link's start, a login that comes in time is served.
TEST(HostLoginTime, ALinkNotLoggedInWithinItsTimeIsEnded) {
  HostProcess host("HostLoginTime", "[odbc]\nname=root\n[host]\nlogin_seconds=1\ndead_link_seconds=60\n");
  ASSERT_NE(host.port(), 0);
  auto bare = testing_support::ConnectTo(host.port());
  auto relay = testing_support::ConnectTo(host.port());
  EXPECT_EQ(testing_support::Ask(*relay, "sign=loginpic&0xfe=1"), "ok");
  std::string reply;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(bare->Receive(reply, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(std::regex_match(testing_support::Ask(*relay, "sign=HeartBeat&0xfe=1"), kHeartBeatReply));
  EXPECT_EQ(host.Stop(), 0);
}

TEST_F(HostProtocolTest, SigtermClosesEveryConnectionAndEndsTheHostCleanly) {
  auto relay = Connect();
  EXPECT_EQ(Ask(*relay, "sign=loginpic&0xfe=1"), "ok");
  auto unfinished = Connect();
  EXPECT_EQ(Ask(*unfinished, "sign=Heart"), "");
  auto idle = Connect();
  EXPECT_EQ(host_->Stop(), 0);
  std::string reply;
  for (auto* client : {relay.get(), unfinished.get(), idle.get()}) EXPECT_FALSE(client->Receive(reply, 5s));
  EXPECT_FALSE(WebSocketClient().Connect("127.0.0.1", host_->port(), "/", 2s));
}

TEST_F(HostProtocolTest, TheHostDoesNotStartWithoutItsSettingsFileOrOnAPortInUse) {
  auto empty = host_->folder() / "empty";
  std::filesystem::create_directories(empty);
  auto [status, text] = RunHostToEnd(empty, 0);
  EXPECT_EQ(status, 1);
  EXPECT_NE(text.find("配置文件丢失，启动失败！"), std::string::npos) << text;
  std::tie(status, text) = RunHostToEnd(host_->folder(), host_->port());
  EXPECT_EQ(status, 1);
  EXPECT_NE(text.find("listener did not start"), std::string::npos) << text;
  ExpectServing();
}

}  // namespace
}  // namespace vz
