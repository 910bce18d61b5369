// For tests only: an HTTP server on a loopback port that answers every request the same scripted way:
// a body with its length, a body without one (chunked), an error status, or half a body (with or
// without its length) that then stalls until the server is destroyed.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace vz::testing_support {

class LoopbackHttpServer {
 public:
  enum class Answer { kSized, kChunked, kNotFound, kTrickle, kTrickleUnsized };

  LoopbackHttpServer(Answer answer, std::string body) : answer_(answer), body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackHttpServer() {
    done_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable()) thread_.join();
  }

  std::uint16_t port() const { return port_; }
  std::string Url(const std::string& path = "/setup.bin") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void Serve() {
    while (!done_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
      }
      Respond(client);
      ::close(client);
    }
  }
  void Send(int client, const std::string& bytes) { (void)::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void Respond(int client) {
    switch (answer_) {
      case Answer::kSized:
        Send(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                         "\r\nConnection: close\r\n\r\n" + body_);
        break;
      case Answer::kChunked: {
        char size[32];
        std::snprintf(size, sizeof size, "%zx", body_.size());
        Send(client, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                         std::string(size) + "\r\n" + body_ + "\r\n0\r\n\r\n");
        break;
      }
      case Answer::kNotFound:
        Send(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        break;
      case Answer::kTrickle:
      case Answer::kTrickleUnsized:
        // Half of a 200,000-byte body (or a body of no told size), then nothing until the end.
        Send(client, answer_ == Answer::kTrickle
                         ? "HTTP/1.1 200 OK\r\nContent-Length: 200000\r\nConnection: close\r\n\r\n"
                         : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        for (int sent = 0; !done_; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
          if (sent < 100000) Send(client, std::string(2000, 'x'));
          sent += 2000;
        }
        break;
    }
  }

  Answer answer_;
  std::string body_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace vz::testing_support
