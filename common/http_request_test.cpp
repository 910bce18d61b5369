#include "common/http_request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace vz {
namespace {

using namespace std::chrono_literals;

// What the stand-in server saw of the last request.
struct SeenRequest {
  std::string method;
  std::string target;
  std::string head;  // the request line and the headers
  std::string body;
};

// A small HTTP server on 127.0.0.1 in a thread of its own: it answers every request with one fixed
// answer, or, when told to stay silent, reads the request and never answers.
class StandInServer {
 public:
  explicit StandInServer(std::string answer, bool silent = false)
      : answer_(std::move(answer)), silent_(silent) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 8);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~StandInServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  SeenRequest Seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  // Waits for the socket to become readable while the server is not being stopped.
  bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_) {
      if (poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }

  void Serve() {
    while (WaitReadable(listener_)) {
      const int conn = accept(listener_, nullptr, nullptr);
      if (conn < 0) continue;
      std::string data;
      if (ReadRequest(conn, data)) {
        if (silent_) {
          while (WaitReadable(conn)) {
            char buf[256];
            if (read(conn, buf, sizeof buf) <= 0) break;
          }
        } else {
          (void)!write(conn, answer_.data(), answer_.size());
        }
      }
      close(conn);
    }
  }

  bool ReadRequest(int conn, std::string& data) {
    char buf[4096];
    std::size_t head_end = std::string::npos;
    std::size_t need = 0;
    while (head_end == std::string::npos || data.size() < head_end + 4 + need) {
      if (!WaitReadable(conn)) return false;
      const ssize_t n = read(conn, buf, sizeof buf);
      if (n <= 0) return false;
      data.append(buf, static_cast<std::size_t>(n));
      if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
        const std::string lower = Lower(data.substr(0, head_end));
        const std::size_t at = lower.find("content-length:");
        if (at != std::string::npos) need = std::stoul(lower.substr(at + 15));
      }
    }
    SeenRequest seen;
    seen.head = data.substr(0, head_end);
    seen.method = seen.head.substr(0, seen.head.find(' '));
    const std::size_t target_at = seen.head.find(' ') + 1;
    seen.target = seen.head.substr(target_at, seen.head.find(' ', target_at) - target_at);
    seen.body = data.substr(head_end + 4, need);
    std::lock_guard lock(mutex_);
    seen_ = seen;
    return true;
  }

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::string answer_;
  bool silent_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  SeenRequest seen_;
  std::thread thread_;
};

std::string Answer(std::string status_line, std::string headers, std::string body) {
  return "HTTP/1.1 " + status_line + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

TEST(HttpRequestTest, FormPostSendsBodyAndHeaderAndReadsAnswer) {
  StandInServer server(Answer("200 OK", "Content-Type: text/plain\r\nX-Balance: 42\r\n", "{\"code\":0}"));
  HttpRequest request;
  request.Open("POST", "http://" + server.Address() + "/sms/send", false);
  request.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  request.Send("mobile=13800000000&content=%E4%BD%A0%E5%A5%BD");

  const SeenRequest seen = server.Seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/sms/send");
  EXPECT_NE(seen.head.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  EXPECT_EQ(seen.body, "mobile=13800000000&content=%E4%BD%A0%E5%A5%BD");
  EXPECT_EQ(request.GetStatus(), 200);
  EXPECT_EQ(request.GetResponseText(), "{\"code\":0}");
  EXPECT_EQ(request.GetResponseBody(), "{\"code\":0}");
  EXPECT_EQ(request.GetResponseHeader("x-balance"), "42");
  EXPECT_EQ(request.GetResponseHeader("X-Missing"), "");
  std::string streamed;
  request.GetResponseStream() >> streamed;
  EXPECT_EQ(streamed, "{\"code\":0}");
}

TEST(HttpRequestTest, StatusOtherThan200IsReportedWithItsBody) {
  StandInServer server(Answer("503 Service Unavailable", "", "busy"));
  HttpRequest request;
  request.Open("GET", "http://" + server.Address() + "/");
  request.Send();
  EXPECT_EQ(request.GetStatus(), 503);
  EXPECT_EQ(request.GetResponseText(), "busy");
}

TEST(HttpRequestTest, UrlWithoutSchemeGoesToHttpAndDefaultMethodIsGet) {
  StandInServer server(Answer("200 OK", "", "ok"));
  HttpRequest request;
  request.Open(server.Address() + "/balance?user=a");
  request.Send();
  EXPECT_EQ(request.GetStatus(), 200);
  EXPECT_EQ(server.Seen().method, "GET");
  EXPECT_EQ(server.Seen().target, "/balance?user=a");
}

TEST(HttpRequestTest, SchemeInCapitalsIsUsedUnchanged) {
  StandInServer server(Answer("200 OK", "", "ok"));
  HttpRequest request;
  request.Open("GET", "HTTP://" + server.Address() + "/x");
  request.Send();
  EXPECT_EQ(request.GetStatus(), 200);
  EXPECT_EQ(request.GetResponseText(), "ok");
}

TEST(HttpRequestTest, GbkAnswerReadsBackAsUtf8TextButBodyKeepsItsBytes) {
  const std::string gbk_body = "\xB3\xC9\xB9\xA6";  // 成功 in GBK
  StandInServer server(Answer("200 OK", "Content-Type: text/html; charset=GBK\r\n", gbk_body));
  HttpRequest request;
  request.Open("GET", "http://" + server.Address() + "/");
  request.Send();
  EXPECT_EQ(request.GetResponseText(), "成功");
  EXPECT_EQ(request.GetResponseBody(), gbk_body);
}

TEST(HttpRequestTest, SilentServerIsEndedByTheTotalTimeout) {
  StandInServer server("", /*silent=*/true);
  HttpRequest request;
  request.SetTimeouts(1000ms, 300ms);
  request.Open("POST", "http://" + server.Address() + "/");
  request.Send("a=1");
  EXPECT_EQ(request.GetStatus(), 0);
  EXPECT_EQ(request.GetResponseText(), "");
  EXPECT_EQ(request.GetResponseBody(), "");
}

TEST(HttpRequestTest, RefusedConnectionGivesEmptyResults) {
  // A bound socket that does not listen refuses every connection to its port.
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(holder, reinterpret_cast<sockaddr*>(&addr), &len);

  HttpRequest request;
  request.Open("POST", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  request.Send("a=1");
  EXPECT_EQ(request.GetStatus(), 0);
  EXPECT_EQ(request.GetResponseText(), "");
  close(holder);
}

TEST(HttpRequestTest, FailedSendClearsThePreviousAnswer) {
  StandInServer server(Answer("200 OK", "X-A: 1\r\n", "first"));
  HttpRequest request;
  request.Open("GET", "http://" + server.Address() + "/");
  request.Send();
  ASSERT_EQ(request.GetStatus(), 200);

  StandInServer silent("", /*silent=*/true);
  request.SetTimeouts(1000ms, 200ms);
  request.Open("GET", "http://" + silent.Address() + "/");
  request.Send();
  EXPECT_EQ(request.GetStatus(), 0);
  EXPECT_EQ(request.GetResponseText(), "");
  EXPECT_EQ(request.GetResponseHeader("X-A"), "");
}

TEST(HttpRequestTest, SendBeforeOpenHasNoEffect) {
  HttpRequest request;
  request.SetRequestHeader("Content-Type", "text/plain");
  request.Send("a=1");
  EXPECT_EQ(request.GetStatus(), 0);
  EXPECT_EQ(request.GetResponseText(), "");
}

TEST(HttpRequestTest, CopySharesTheRequestObject) {
  StandInServer server(Answer("201 Created", "", "shared"));
  HttpRequest request;
  HttpRequest copy = request;
  request.Open("POST", "http://" + server.Address() + "/");
  copy.Send("x=1");  // the copy sends what the original opened
  EXPECT_EQ(request.GetStatus(), 201);
  EXPECT_EQ(request.GetResponseText(), "shared");
  EXPECT_EQ(server.Seen().body, "x=1");
}

}  // namespace
}  // namespace vz
