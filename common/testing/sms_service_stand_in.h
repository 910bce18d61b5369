// For tests: a loopback stand-in of the outside cloud SMS services. It listens on 127.0.0.1 in a
// thread of its own, answers each request by its path with the next of the answers given for that
// path (the last one repeats), and keeps every request it saw.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vz::testing_support {

struct SeenSmsRequest {
  std::string method;
  std::string path;
  std::string head;
  std::string body;
};

// The value of a form field with its percent escapes decoded ("+" stays "+"); empty when absent.
inline std::string FormValue(std::string_view body, std::string_view name) {
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
      std::string value;
      std::string_view raw = pair.substr(eq + 1);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
          value.push_back(static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16)));
          i += 2;
        } else {
          value.push_back(raw[i]);
        }
      }
      return value;
    }
    start = end + 1;
  }
  return {};
}

class SmsServiceStandIn {
 public:
  SmsServiceStandIn() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmsServiceStandIn() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  SmsServiceStandIn(const SmsServiceStandIn&) = delete;
  SmsServiceStandIn& operator=(const SmsServiceStandIn&) = delete;

  // The base address with its scheme, as the host settings of the services take it.
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The bodies answered on a path, one per request; the last repeats. A body that begins with
  // "HTTP/" is sent as the whole answer.
  void Answer(const std::string& path, std::vector<std::string> bodies) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(bodies);
  }

  std::vector<SeenSmsRequest> Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<SeenSmsRequest> SeenOn(std::string_view path) const {
    std::vector<SeenSmsRequest> out;
    for (auto& request : Seen()) {
      if (request.path == path) out.push_back(request);
    }
    return out;
  }

 private:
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
      SeenSmsRequest request;
      if (Read(conn, request)) {
        std::string answer = AnswerFor(request.path);
        (void)!write(conn, answer.data(), answer.size());
      }
      close(conn);
    }
  }

  std::string AnswerFor(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::string body;
    auto it = answers_.find(path);
    if (it != answers_.end() && !it->second.empty()) {
      std::size_t& used = used_[path];
      body = it->second[std::min(used, it->second.size() - 1)];
      ++used;
    }
    if (body.starts_with("HTTP/")) return body;
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  bool Read(int conn, SeenSmsRequest& request) {
    std::string data;
    char buf[4096];
    std::size_t head_end = std::string::npos;
    std::size_t need = 0;
    while (head_end == std::string::npos || data.size() < head_end + 4 + need) {
      if (!WaitReadable(conn)) return false;
      const ssize_t n = read(conn, buf, sizeof buf);
      if (n <= 0) return false;
      data.append(buf, static_cast<std::size_t>(n));
      if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
        std::string lower = data.substr(0, head_end);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t at = lower.find("content-length:");
        if (at != std::string::npos) need = std::stoul(lower.substr(at + 15));
        if (lower.find("expect: 100-continue") != std::string::npos) {
          static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
          (void)!write(conn, kContinue.data(), kContinue.size());
        }
      }
    }
    request.head = data.substr(0, head_end);
    request.method = request.head.substr(0, request.head.find(' '));
    const std::size_t target_at = request.head.find(' ') + 1;
    request.path = request.head.substr(target_at, request.head.find(' ', target_at) - target_at);
    request.body = data.substr(head_end + 4, need);
    std::lock_guard lock(mutex_);
    seen_.push_back(request);
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> answers_;
  std::map<std::string, std::size_t> used_;
  std::vector<SeenSmsRequest> seen_;
  std::thread thread_;
};

}  // namespace vz::testing_support
