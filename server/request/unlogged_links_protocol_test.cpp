// Links that never log in, against the built host: however many a stranger opens and renews, in
// whatever state (bare, a CONNECT tunnel, a WebSocket silent or sending wrong logins), from a handful
// of addresses, desks still log in and a relay peer still downloads its backups.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/json_object.h"
#include "platform/net/testing/stranger_link.h"
#include "platform/net/websocket_client.h"
#include "server/mysql/company_account_file.h"
#include "server/provisioning/testing/company_database.h"
#include "server/request/testing/host_process.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::HostProcess;
using testing_support::LoginRequest;
using testing_support::Parsed;
using testing_support::StrangerLink;

constexpr auto kLoginTime = 2s;  // the test host's `login_seconds`
constexpr int kAddresses = 8;
constexpr int kPerAddress = 32;  // `unlogged_links_per_address`; 8 × 32 = `unlogged_links`

// A stranger's link in one of the states a link not logged in may stay in; kWrongLogins sends a wrong
// login every 5 s (once in its time).
enum class Kind { kBare, kTunnel, kWebSocket, kWrongLogins };

struct Stranger {
  std::unique_ptr<StrangerLink> link;
  Clock::time_point opened;
  Clock::time_point next_send;  // of a wrong login, for kWrongLogins
};

std::string SourceOf(int slot) {
  return "127.0.0." + std::to_string(2 + slot % kAddresses);
}

// One desk's login from `source`, as the desk sends it: true when it was let in within a second.
::testing::AssertionResult LogsInWithinASecond(const std::string& source, std::uint16_t port,
                                               const std::string& database) {
  const auto start = Clock::now();
  StrangerLink desk(source, port);
  if (!desk.Upgrade()) return ::testing::AssertionFailure() << "no upgrade from " << source;
  if (!desk.SendFrame(0x1, LoginRequest(database)))
    return ::testing::AssertionFailure() << "login not sent from " << source;
  std::uint8_t opcode = 0;
  std::string reply;
  if (!desk.ReadFrame(opcode, reply, 5s)) return ::testing::AssertionFailure() << "no reply to " << source;
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  if (Parsed(reply).GetValue("code") != "200")
    return ::testing::AssertionFailure() << source << " refused: " << reply;
  if (took >= 1s) return ::testing::AssertionFailure() << source << " took " << took.count() << " ms";
  return ::testing::AssertionSuccess();
}

// 256 links not logged in from 8 addresses, held at the caps and renewed as the host ends them: a
// desk logging in from a fresh address and from a flooding one is answered within a second
// throughout, a relay peer's backup downloads go on over one link past any stranger's time, and every
// stranger's link is ended by its time (or sooner, giving way to a newcomer).
TEST(UnloggedLinks, StrangersHoldingEveryPlaceShutNoDeskOrRelayOut) {
  testing_support::TestCompanyDatabase company("unlogged", true);
  ASSERT_EQ(company.problem(), "");
  HostProcess host("UnloggedLinks",
                   "[odbc]\nname=root\n[host]\nlogin_seconds=" + std::to_string(kLoginTime.count()) +
                       "\nrelay_peers=127.0.0.1\ndead_link_seconds=60\n");
  ASSERT_NE(host.port(), 0);
  std::filesystem::copy_file(company.accounts(), host.folder() / std::string(kCompanyAccountFileName));
  const std::uint16_t port = host.port();
  const std::string wrong_login = LoginRequest(company.name(), "000", "wrong");

  std::vector<Stranger> strangers(kAddresses * kPerAddress);
  std::atomic<bool> flooding{true};
  std::vector<std::string> outlived;  // links that stayed past their time: kind and how long
  int ended = 0;
  const auto open = [&](int slot) {
    Stranger& s = strangers[slot];
    s.link = std::make_unique<StrangerLink>(SourceOf(slot), port);
    s.opened = Clock::now();
    s.next_send = s.opened;
    switch (static_cast<Kind>(slot / kAddresses % 4)) {
      case Kind::kBare:
        break;
      case Kind::kTunnel:
        (void)s.link->OpenTunnel();
        break;
      case Kind::kWebSocket:
      case Kind::kWrongLogins:
        (void)s.link->Upgrade();
        break;
    }
  };
  // Looks at every link: an ended one is checked for its time and opened again while the flood lasts.
  const auto tend = [&] {
    for (int slot = 0; slot < static_cast<int>(strangers.size()); ++slot) {
      Stranger& s = strangers[slot];
      if (!s.link) continue;
      const auto now = Clock::now();
      if (static_cast<Kind>(slot / kAddresses % 4) == Kind::kWrongLogins && now >= s.next_send) {
        (void)s.link->SendFrame(0x1, wrong_login);
        s.next_send = now + 5s;
      }
      if (!s.link->Ended()) {
        // Not ended within its time and a moment's slack: it outlives its time.
        if (now - s.opened > kLoginTime + 1s) {
          outlived.push_back(
              "kind " + std::to_string(slot / kAddresses % 4) + " after " +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - s.opened).count()) +
              " ms");
          s.link.reset();
        }
        continue;
      }
      ++ended;
      s.link.reset();
      if (flooding) open(slot);
    }
  };
  std::thread flood([&] {
    for (int slot = 0; slot < static_cast<int>(strangers.size()); ++slot) open(slot);
    while (flooding) {
      tend();
      std::this_thread::sleep_for(20ms);
    }
    // The flood stops renewing; what it holds ends by its time.
    const auto until = Clock::now() + kLoginTime + 2s;
    while (Clock::now() < until && std::any_of(strangers.begin(), strangers.end(),
                                               [](const Stranger& s) { return s.link != nullptr; })) {
      tend();
      std::this_thread::sleep_for(20ms);
    }
  });

  std::atomic<int> downloads{0};
  std::atomic<bool> relay_failed{false};
  std::thread relay([&] {
    std::this_thread::sleep_for(500ms);  // into the flood
    net::WebSocketClient peer;           // from 127.0.0.1, a relay peer
    if (!peer.Connect("127.0.0.1", port)) {
      relay_failed = true;
      return;
    }
    while (flooding && !relay_failed) {
      std::string reply;
      if (!peer.Request("sign=downback&datebase=" + company.name() + "&type=back&0xfe=1", reply, 20s) ||
          Parsed(reply).GetValue("code") != "200") {
        relay_failed = true;
        return;
      }
      ++downloads;
    }
  });

  std::this_thread::sleep_for(1s);  // every place taken
  const auto flood_end = Clock::now() + 3 * kLoginTime;
  int logins = 0;
  for (int i = 0; Clock::now() < flood_end; ++i) {
    const std::string source = i % 2 ? "127.0.0.10" : SourceOf(i);
    EXPECT_TRUE(LogsInWithinASecond(source, port, company.name()));
    ++logins;
    std::this_thread::sleep_for(200ms);
  }
  flooding = false;
  relay.join();
  flood.join();

  EXPECT_GE(logins, 10);
  EXPECT_FALSE(relay_failed) << "the relay's downloads were cut";
  EXPECT_GE(downloads, 2);
  EXPECT_TRUE(outlived.empty()) << outlived.size() << " links outlived their time, the first of "
                                << outlived.front();
  // Renewed over three of their times, the strangers' links were ended again and again.
  EXPECT_GE(ended, 2 * kAddresses * kPerAddress);
  EXPECT_EQ(host.Stop(), 0);
}

}  // namespace
}  // namespace vz
