// For tests of a lost reply: a TCP relay between desks and a host on loopback that, once armed, cuts
// the link as the host answers the next request of a kind (both sides closed, the reply dropped): the
// host has done the work and committed, the desk never hears of it, as when a switch restarts at that
// moment. It reads the desk's WebSocket frames (unmasking the start of each) to tell which request is
// which. Every new desk connection gets a relay of its own, so a desk that connects again passes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/testing/silent_listener.h"

namespace vz::testing_support {

class CuttingProxy {
 public:
  // `listen_port`: that loopback port (one given up a moment ago), else one the system picks.
  explicit CuttingProxy(std::uint16_t host_port, std::uint16_t listen_port = 0) : host_port_(host_port) {
    port_ = Listen(listen_port);
    if (port_ != 0) acceptor_ = std::thread([this] { Accept(); });
  }
  ~CuttingProxy() {
    stopping_ = true;
    {
      std::lock_guard lock(listen_mutex_);
      silent_.reset();
      if (listener_ >= 0) {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
      }
    }
    if (acceptor_.joinable()) acceptor_.join();
    std::lock_guard lock(mutex_);
    for (std::thread& relay : relays_) relay.join();
  }
  CuttingProxy(const CuttingProxy&) = delete;
  CuttingProxy& operator=(const CuttingProxy&) = delete;

  // 0 when the relay could not listen.
  std::uint16_t port() const { return port_; }
  // The reply to the next request whose text starts with `start` ("sign=begin") ends its link instead
  // of arriving.
  void CutReplyTo(std::string start) {
    std::lock_guard lock(arm_mutex_);
    armed_start_ = std::move(start);
    armed_action_ = nullptr;
    armed_drop_ = false;
    armed_ = true;
  }
  // The next request whose text starts with `start` never reaches the host: its link ends as it passes.
  void CutRequestTo(std::string start) {
    std::lock_guard lock(arm_mutex_);
    armed_start_ = std::move(start);
    armed_action_ = nullptr;
    armed_drop_ = true;
    armed_ = true;
  }
  // When the next request whose text starts with `start` passes, `act` runs first (the host frozen
  // with SIGSTOP as the save reaches it) and the request is passed on; the link is not cut.
  void ActOn(std::string start, std::function<void()> act) {
    std::lock_guard lock(arm_mutex_);
    armed_start_ = std::move(start);
    armed_action_ = std::move(act);
    armed_drop_ = false;
    armed_ = true;
  }
  // The reply to the next request whose text starts with `start` is cut, and from then on the relay's port
  // answers no connect (the host's machine gone from the network) until ComeBack.
  void CutReplyAndGoSilent(std::string start) {
    CutReplyTo(std::move(start));
    silent_after_cut_ = true;
  }
  // The relay takes connects on its port again.
  void ComeBack() {
    std::lock_guard lock(listen_mutex_);
    silent_.reset();
    if (listener_ < 0) Listen(port_);
  }
  // A connect to the silent port waits for its answer right now.
  bool ConnectWaiting() {
    std::lock_guard lock(listen_mutex_);
    return silent_ && silent_->ConnectWaiting();
  }
  // How many links were cut so far.
  int cuts() const { return cuts_; }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  // Listens on the loopback port (0: one the system picks); the port, or 0. listen_mutex_ held or no
  // acceptor yet.
  std::uint16_t Listen(std::uint16_t port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Its links share the mark, so that a test may listen on the port again once the relay is gone
    // while they linger.
    const int reuse = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = Loopback(port);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      if (listener_ >= 0) ::close(listener_);
      listener_ = -1;
      return 0;
    }
    return ntohs(address.sin_port);
  }

  // The port stops taking connects: its listener goes and a silent one holds the port.
  void GoSilent() {
    std::lock_guard lock(listen_mutex_);
    if (listener_ < 0) return;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    listener_ = -1;
    silent_ = std::make_unique<SilentListener>(port_);
  }

  void Accept() {
    while (!stopping_) {
      int desk = -1;
      {
        std::unique_lock lock(listen_mutex_);
        if (listener_ < 0) {
          lock.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          continue;
        }
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0) continue;
        desk = ::accept(listener_, nullptr, nullptr);
      }
      if (desk < 0) continue;
      const int host = ::socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in address = Loopback(host_port_);
      if (host < 0 || ::connect(host, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(desk);
        if (host >= 0) ::close(host);
        continue;
      }
      std::lock_guard lock(mutex_);
      relays_.emplace_back([this, desk, host] { Relay(desk, host); });
    }
  }

  // Reads the desk's side of one link: the upgrade request, then masked frames. Each frame's payload
  // start is unmasked to see whether it begins the armed request.
  class DeskFrames {
   public:
    // Takes the next bytes; true when they complete the start of a frame that begins with `start`.
    bool Take(std::string_view bytes, const std::string& start) {
      buffer_.append(bytes);
      bool found = false;
      for (;;) {
        if (!upgraded_) {
          const std::size_t end = buffer_.find("\r\n\r\n");
          if (end == std::string::npos) return found;
          buffer_.erase(0, end + 4);
          upgraded_ = true;
        }
        if (skip_ > 0) {
          const std::size_t skipped = std::min<std::size_t>(skip_, buffer_.size());
          buffer_.erase(0, skipped);
          skip_ -= skipped;
          if (skip_ > 0) return found;
        }
        if (buffer_.size() < 2) return found;
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
        std::size_t header = 2;
        std::uint64_t length = byte(1) & 0x7f;
        if (length == 126) header += 2;
        if (length == 127) header += 8;
        const bool masked = (byte(1) & 0x80) != 0;
        if (masked) header += 4;
        if (buffer_.size() < header) return found;
        if (length >= 126) {
          length = 0;
          for (std::size_t i = 2; i < header - (masked ? 4 : 0); ++i) length = (length << 8) | byte(i);
        }
        const std::size_t wanted = std::min<std::uint64_t>(length, start.size());
        if (buffer_.size() < header + wanted) return found;
        if ((byte(0) & 0x0f) == 0x1 && wanted == start.size() && !start.empty()) {
          std::string text = buffer_.substr(header, wanted);
          for (std::size_t i = 0; masked && i < text.size(); ++i) text[i] ^= buffer_[header - 4 + i % 4];
          found = found || text == start;
        }
        buffer_.erase(0, header);
        skip_ = length;
      }
    }

   private:
    std::string buffer_;
    bool upgraded_ = false;
    std::uint64_t skip_ = 0;
  };

  // Passes bytes both ways until a side closes, the proxy stops, or an armed cut takes the reply.
  void Relay(int desk, int host) {
    char buffer[65536];
    DeskFrames frames;
    bool cut_reply = false;
    while (!stopping_) {
      pollfd ends[2] = {{desk, POLLIN, 0}, {host, POLLIN, 0}};
      if (::poll(ends, 2, 100) <= 0) continue;
      if (ends[1].revents != 0) {
        const ssize_t got = ::recv(host, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        if (cut_reply) {
          ++cuts_;
          if (silent_after_cut_.exchange(false)) GoSilent();
          break;
        }
        if (!SendAll(desk, buffer, got)) break;
      }
      if (ends[0].revents != 0) {
        const ssize_t got = ::recv(desk, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        if (armed_) {
          std::string start;
          std::function<void()> act;
          bool drop = false;
          {
            std::lock_guard lock(arm_mutex_);
            start = armed_start_;
            act = armed_action_;
            drop = armed_drop_;
          }
          if (frames.Take(std::string_view(buffer, static_cast<std::size_t>(got)), start) && armed_.exchange(false)) {
            if (drop) {
              ++cuts_;
              break;
            }
            if (act) {
              act();
            } else {
              cut_reply = true;
            }
          }
        } else {
          frames.Take(std::string_view(buffer, static_cast<std::size_t>(got)), {});
        }
        if (!SendAll(host, buffer, got)) break;
      }
    }
    ::shutdown(desk, SHUT_RDWR);
    ::shutdown(host, SHUT_RDWR);
    ::close(desk);
    ::close(host);
  }

  static bool SendAll(int socket, const char* bytes, ssize_t size) {
    while (size > 0) {
      const ssize_t sent = ::send(socket, bytes, static_cast<std::size_t>(size), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes += sent;
      size -= sent;
    }
    return true;
  }

  const std::uint16_t host_port_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> armed_ = false;
  std::atomic<int> cuts_ = 0;
  std::mutex mutex_;
  std::mutex arm_mutex_;
  std::string armed_start_;
  std::function<void()> armed_action_;
  bool armed_drop_ = false;
  std::atomic<bool> silent_after_cut_ = false;
  std::mutex listen_mutex_;
  std::unique_ptr<SilentListener> silent_;
  std::thread acceptor_;
  std::vector<std::thread> relays_;
};

}  // namespace vz::testing_support
