// For the tests that speak to a host over WebSocket as the desk does: the login request, connecting,
// asking and logging in, each reporting a failure to the running test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/json_object.h"
#include "platform/net/websocket_client.h"

namespace vz::testing_support {

// The login request exactly as the desktop client writes it (the default administrator by default).
inline std::string LoginRequest(std::string_view database, std::string_view code = "000",
                                std::string_view password = "946", std::string_view type = "pc",
                                std::string_view company_id = "") {
  return "sign=login&companyid=" + std::string(company_id) + "&type=" + std::string(type) +
         "&db=" + std::string(database) + "&sql=select * from ygsj  where  BH = '" + std::string(code) +
         "' and  MM = '" + std::string(password) +
         "' and  CZY = '真' and XS <>'真'&updatedate=2020-05-18&0xfe=1";
}

inline JsonObject Parsed(const std::string& reply) {
  JsonObject json;
  json.Parse(reply);
  return json;
}

inline std::unique_ptr<net::WebSocketClient> ConnectTo(std::uint16_t port) {
  auto client = std::make_unique<net::WebSocketClient>();
  EXPECT_TRUE(client->Connect("127.0.0.1", port)) << client->LastError();
  return client;
}

// The reply to one request; empty (and the test failed) when none came in time.
inline std::string Ask(net::WebSocketClient& client, std::string_view request,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  std::string reply;
  EXPECT_TRUE(client.Request(request, reply, timeout)) << request << ": " << client.LastError();
  return reply;
}

// A client that sent `login` and was let in.
inline std::unique_ptr<net::WebSocketClient> LoggedIn(
    std::uint16_t port, const std::string& login,
    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  auto client = ConnectTo(port);
  const std::string reply = Ask(*client, login, timeout);
  EXPECT_EQ(Parsed(reply).GetValue("code"), "200") << reply;
  return client;
}

}  // namespace vz::testing_support
