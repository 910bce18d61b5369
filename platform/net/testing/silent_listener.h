// A port whose connects are never answered: its listening socket's queue is full, so the machine drops
// further connects' first packets, as a host machine that is switched off or cut from the network does.
// A connect to it waits for its own time-out.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/net/testing/port_holder.h"

namespace vz::testing_support {

class SilentListener {
 public:
  // `port`: that loopback port (one a relay has just given up), else one the system picks.
  explicit SilentListener(std::uint16_t port = 0) : holder_(INADDR_LOOPBACK, 0, port) {
    // With no room asked for, the queue holds one connection: this one fills it.
    filler_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(holder_.port());
    filled_ = connect(filler_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~SilentListener() {
    if (filler_ >= 0) close(filler_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // False when the queue could not be filled (the port would answer).
  bool ready() const { return filled_; }
  std::uint16_t port() const { return holder_.port(); }

  // Whether a connect from this machine to the port is waiting for its answer right now (the kernel's
  // table of TCP sockets, state SYN_SENT).
  bool ConnectWaiting() const {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // titles
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "%04X", unsigned(port()));
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      if (remote.size() > 5 && remote.substr(remote.size() - 4) == wanted && state == "02") return true;
    }
    return false;
  }

 private:
  PortHolder holder_;
  int filler_ = -1;
  bool filled_ = false;
};

}  // namespace vz::testing_support
