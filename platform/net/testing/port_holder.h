// A listening TCP socket on a port the system picks, for tests that need a port that is taken (while
// held) or one that is known to be closed (once released).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace vz::testing_support {

class PortHolder {
 public:
  // `address` in host order: INADDR_LOOPBACK, or INADDR_ANY to take the port on every address.
  // `port`: that port (a relay's just closed, whose links may still linger) rather than one the system
  // picks.
  explicit PortHolder(std::uint32_t address = INADDR_LOOPBACK, int backlog = 1, std::uint16_t port = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(address);
    bound.sin_port = htons(port);
    const int reuse = 1;
    if (port != 0) setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof bound);
    listen(fd_, backlog);
    socklen_t length = sizeof bound;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
  }
  ~PortHolder() { Release(); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;

  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A loopback port on which nothing listens: taken from the system, then released.
inline std::uint16_t UnusedPort() {
  return PortHolder().port();
}

}  // namespace vz::testing_support
