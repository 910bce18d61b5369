// The built vidazuro-host on a fresh program folder, headless: it installs its own MariaDB server on
// the port of its settings, loads the company database, serves a client's login, and stops the server
// when it ends.
#include "server/console/host_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>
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

// The MariaDB processes that run with the folder's server configuration, whoever started them.
std::vector<pid_t> ServerProcessesOf(const ManagedMariadb& server) {
  const std::string option = "--defaults-file=" + server.ConfigFile().string();
  std::vector<pid_t> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string argument;
    bool ours = false;
    while (std::getline(in, argument, '\0')) ours = ours || argument == option;
    std::string state;
    std::ifstream stat(entry.path() / "stat");
    std::getline(stat, state);
    const std::size_t close = state.rfind(')');
    if (ours && close != std::string::npos && close + 2 < state.size() && state[close + 2] != 'Z')
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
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

// Two hosts on one program folder share its server. After it died and a host's watch started it
// again, the first host to end leaves it to the other, and the last one stops it: no server of the
// folder is left. A server started by hand with the folder's configuration is none of theirs and stays.
TEST(HostStartTest, TheLastOfTwoHostsOnAFolderStopsTheServerTheyStartedAndNoOther) {
  using std::chrono::seconds;
  const testing_support::TempFolder program("two_hosts");
  const fs::path& folder = program.path();
  const unsigned mysql_port = testing_support::UnusedPort();
  std::ofstream(folder / "sys_gsgl.ini")
      << "[odbc]\ndatabase=wx\n[host]\ninstall_mysql=真\nmysql_port=" << mysql_port << "\n";
  ManagedMariadb server(folder, mysql_port);
  // Whatever fails, no server of the folder outlives the test.
  struct KillLeftovers {
    const ManagedMariadb& server;
    ~KillLeftovers() {
      for (pid_t left : ServerProcessesOf(server)) ::kill(left, SIGKILL);
    }
  } kill_leftovers{server};
  const std::string port = std::to_string(mysql_port);
  std::smatch match;
  {
    HostChild first(folder);
    ASSERT_TRUE(first.WaitForLine(std::regex("^MariaDB: started on port " + port), match, seconds(300)))
        << first.Output();
    HostChild second(folder);
    ASSERT_TRUE(second.WaitForLine(std::regex("^MariaDB: the host's server runs on port " + port), match,
                                   seconds(60)))
        << second.Output();
    // The host's watch begins right after that line: given a moment, both watch the server.
    std::this_thread::sleep_for(seconds(1));

    const std::optional<pid_t> killed = server.RunningPid();
    ASSERT_TRUE(killed);
    ASSERT_EQ(::kill(*killed, SIGKILL), 0);
    ASSERT_TRUE(testing_support::WaitFor(
        [&] {
          const std::optional<pid_t> now = server.RunningPid();
          return now && *now != *killed && server.Answers();
        },
        seconds(120)))
        << first.Output() << second.Output();
    // Both watches saw the end; whichever started the server again, one server runs.
    ASSERT_TRUE(first.WaitFor(std::regex("ended unexpectedly"), match, seconds(30))) << first.Output();
    ASSERT_TRUE(second.WaitFor(std::regex("ended unexpectedly"), match, seconds(30))) << second.Output();
    const pid_t restarted = *server.RunningPid();

    EXPECT_EQ(first.Stop(seconds(90)), 0);
    // The other host still uses the server: it is left running, and no watch had to start it again.
    std::this_thread::sleep_for(seconds(2));
    EXPECT_EQ(server.RunningPid(), std::optional<pid_t>(restarted)) << second.Output();
    EXPECT_EQ(second.Stop(seconds(90)), 0);
    EXPECT_EQ(server.RunningPid(), std::nullopt);
    EXPECT_EQ(ServerProcessesOf(server), std::vector<pid_t>{}) << first.Output() << second.Output();
  }

  // Started by hand, not by a host: a host that finds it running leaves it running at its end.
  const fs::path mariadbd = FindMariadbProgram("mariadbd");
  ASSERT_FALSE(mariadbd.empty());
  const pid_t by_hand = fork();
  if (by_hand == 0) {
    setsid();
    const int null = ::open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    const std::string option = "--defaults-file=" + server.ConfigFile().string();
    if (geteuid() == 0)
      execl(mariadbd.c_str(), mariadbd.c_str(), option.c_str(), "--user=root", static_cast<char*>(nullptr));
    else
      execl(mariadbd.c_str(), mariadbd.c_str(), option.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(by_hand, 0);
  ASSERT_TRUE(testing_support::WaitFor([&] { return server.RunningPid() == by_hand && server.Answers(); },
                                       seconds(120)));
  {
    HostChild host(folder);
    EXPECT_TRUE(
        host.WaitForLine(std::regex("^MariaDB: the host's server runs on port " + port), match, seconds(60)))
        << host.Output();
    EXPECT_EQ(host.Stop(seconds(90)), 0);
  }
  EXPECT_EQ(server.RunningPid(), std::optional<pid_t>(by_hand));
  std::string error;
  EXPECT_TRUE(server.Stop(error)) << error;
  if (server.RunningPid()) ::kill(by_hand, SIGKILL);
  waitpid(by_hand, nullptr, 0);
}

}  // namespace
}  // namespace vz
