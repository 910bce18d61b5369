// The built vidazuro-host on a fresh program folder, headless: it installs its own MariaDB server on
// the port of its settings, loads the company database, serves a client's login, and stops the server
// when it ends.
#include "server/console/host_start.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <vector>

#include "common/ini_file.h"
#include "common/json_object.h"
#include "common/testing/temp_folder.h"
#include "platform/net/testing/port_holder.h"
#include "platform/net/websocket_client.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/request/testing/host_child.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {
namespace fs = std::filesystem;

using testing_support::HostChild;

// Nothing listens on the loopback port and it can be bound.
bool PortIsUnused(unsigned port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

TEST(HostStartTest, AFreshProgramFolderGetsItsServerAndAClientLogsIn) {
  const testing_support::TempFolder program("host_start");
  const fs::path& folder = program.path();
  const unsigned mysql_port = testing_support::UnusedPort();
  std::ofstream(folder / "sys_gsgl.ini")
      << "[odbc]\ndatabase=wx\n[host]\ninstall_mysql=真\nmysql_port=" << mysql_port << "\n";
  {
    HostChild host(folder);
    std::smatch match;
    ASSERT_TRUE(host.WaitForLine(std::regex("listening on port (\\d+)"), match, std::chrono::seconds(30)))
        << host.Output();
    const auto listener = static_cast<std::uint16_t>(std::stoi(match[1]));
    const std::vector<std::string> steps = {"开始安装服务器文件...", "运行服务器...", "开始安装数据库...",
                                            "完成"};
    std::vector<std::string> shown;
    std::string outcome;
    while (outcome.empty() &&
           host.WaitForLine(std::regex("^MariaDB: (.*)$"), match, std::chrono::seconds(240))) {
      if (std::find(steps.begin(), steps.end(), match[1].str()) != steps.end()) {
        shown.push_back(match[1]);
      } else {
        outcome = match[1];
      }
    }
    EXPECT_EQ(shown, steps) << host.Output();
    ASSERT_TRUE(outcome.starts_with("started on port " + std::to_string(mysql_port))) << host.Output();
    const ManagedMariadb server(folder, mysql_port);
    EXPECT_TRUE(server.RunningPid());

    net::WebSocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener)) << client.LastError();
    std::string reply;
    ASSERT_TRUE(client.Request(testing_support::LoginRequest("wx", "000", "bad"), reply));
    EXPECT_EQ(reply, R"({"code":"300","message":"您输入的工号或密码错误！","data":[]})");
    ASSERT_TRUE(client.Request(testing_support::LoginRequest("wx", "000", "946"), reply));
    JsonObject answer;
    InitJsonObject(answer);
    answer.Parse(reply);
    EXPECT_EQ(answer.GetValue("code"), "200") << reply;
    EXPECT_EQ(answer.GetValue("data[0].database"), "wx") << reply;
    EXPECT_EQ(answer.GetValue("data[0].BH"), "000") << reply;
    client.Close();

    // The host stops the server it started.
    EXPECT_EQ(host.Stop(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(server.RunningPid());
    EXPECT_FALSE(server.Answers());
  }
}

TEST(HostStartTest, AnotherMariadbOnThePortLeavesItAloneAndTheHostsOwnServerTakesAFreePort) {
  // A MariaDB of the test's own plays the server that a machine runs already on the port. Its port
  // lies below the range the system hands out for port 0, with the port above it free, so that no
  // other test running beside this one takes the port the host moves to before its server binds it.
  const testing_support::TempFolder other_folder("other_server");
  unsigned held = 0;
  for (unsigned port = 20000; port < 30000 && held == 0; port += 2)
    if (PortIsUnused(port) && PortIsUnused(port + 1)) held = port;
  ASSERT_NE(held, 0u);
  ManagedMariadb other(other_folder.path(), held);
  std::string error;
  ASSERT_TRUE(other.Install("other-root", error)) << error;
  const testing_support::TempFolder program("host_beside");
  const fs::path& folder = program.path();
  std::ofstream(folder / "sys_gsgl.ini")
      << "[odbc]\ndatabase=wx\n[host]\ninstall_mysql=真\nmysql_port=" << held << "\n";
  {
    HostChild host(folder);
    std::smatch match;
    ASSERT_TRUE(host.WaitForLine(std::regex("another server holds port " + std::to_string(held) +
                                            "; the host's own server takes port (\\d+)"),
                                 match, std::chrono::seconds(30)))
        << host.Output();
    const unsigned own = static_cast<unsigned>(std::stoul(match[1]));
    ASSERT_TRUE(host.WaitForLine(std::regex("listening on port (\\d+)"), match, std::chrono::seconds(30)))
        << host.Output();
    const auto listener = static_cast<std::uint16_t>(std::stoi(match[1]));
    ASSERT_TRUE(host.WaitForLine(std::regex("^MariaDB: started on port " + std::to_string(own)), match,
                                 std::chrono::seconds(240)))
        << host.Output();
    EXPECT_EQ(IniFile((folder / "sys_gsgl.ini").string()).Read("host", "mysql_port"), std::to_string(own));

    net::WebSocketClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener)) << client.LastError();
    std::string reply;
    ASSERT_TRUE(client.Request(testing_support::LoginRequest("wx", "000", "946"), reply));
    JsonObject answer;
    InitJsonObject(answer);
    answer.Parse(reply);
    EXPECT_EQ(answer.GetValue("code"), "200") << reply;
    EXPECT_EQ(answer.GetValue("data[0].BH"), "000") << reply;
    client.Close();
    EXPECT_EQ(host.Stop(std::chrono::seconds(60)), 0);
    EXPECT_FALSE(ManagedMariadb(folder, own).RunningPid());
  }
  // The other server was left running.
  EXPECT_TRUE(other.Answers());
  EXPECT_TRUE(other.Stop(error)) << error;
  if (const auto pid = other.RunningPid()) ::kill(*pid, SIGKILL);
}

TEST(HostStartTest, OnlyARealScreenShowsTheConsole) {
  struct Case {
    const char* display;
    const char* platform;
    bool console;
  };
  const Case cases[] = {{":0", nullptr, true},     {":0", "xcb", true},           {":0", "offscreen", false},
                        {nullptr, nullptr, false}, {nullptr, "offscreen", false}, {"", nullptr, false}};
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto display = keep("DISPLAY"), wayland = keep("WAYLAND_DISPLAY"), platform = keep("QT_QPA_PLATFORM");
  const auto put = [](const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    put("DISPLAY", c.display);
    put("QT_QPA_PLATFORM", c.platform);
    EXPECT_EQ(HasDisplay(), c.console)
        << (c.display ? c.display : "-") << " " << (c.platform ? c.platform : "-");
  }
  put("DISPLAY", display ? display->c_str() : nullptr);
  put("WAYLAND_DISPLAY", wayland ? wayland->c_str() : nullptr);
  put("QT_QPA_PLATFORM", platform ? platform->c_str() : nullptr);
}

}  // namespace
}  // namespace vz
