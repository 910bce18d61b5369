// Shared by the messaging tests that drive the GSM modem: short waits, a port map that puts the
// simulated modem on COM1, a DELIVER PDU builder and polling with a deadline.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "server/messaging/modem/gsm_modem.h"
#include "server/messaging/modem/gsm_modem_simulator_test_support.h"

namespace vz::testing_support {

using namespace std::chrono_literals;

using modem_testing::FastModemTimings;

// COM1 is the simulator (COM2 another one when given); every other port a device that does not exist.
inline ModemPortMap SimulatorPorts(const modem_testing::ModemSimulator& first,
                                   const modem_testing::ModemSimulator* second = nullptr) {
  ModemPortMap map;
  for (std::string& path : map.paths) path = "/nonexistent/vidazuro-modem-port";
  map.paths[0] = first.port_path();
  if (second) map.paths[1] = second->port_path();
  return map;
}

// A DELIVER PDU from 13800138000, time stamp 2020-11-17 12:39:13, with UCS2 text (hex).
inline std::string DeliverUcs2Pdu(const std::string& ucs2) {
  char length[3];
  std::snprintf(length, sizeof length, "%02X", static_cast<unsigned>(ucs2.size() / 2));
  return "0891683108100005F0040B813108108300F0000802117121933123" + std::string(length) + ucs2;
}

// Polls until `done` holds; the limit only keeps a broken build from hanging.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

}  // namespace vz::testing_support
