// The built vidazuro-host on a fresh program folder, headless: it installs its own MariaDB server on
// the port of its settings, loads the company database, serves a client's login, and stops the server
// when it ends.
#include "server/console/host_start.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <vector>

#include "common/json_object.h"
#include "common/testing/temp_folder.h"
#include "platform/net/testing/port_holder.h"
#include "platform/net/websocket_client.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {
namespace fs = std::filesystem;

// The host as a child process whose standard output the test reads line by line.
class HostChild {
 public:
  HostChild(const fs::path& folder) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      // The test's own server must not be taken for the host's: the port comes from the settings.
      unsetenv("VIDAZURO_MYSQL_PORT");
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      execl(VZ_HOST_BINARY, VZ_HOST_BINARY, "--home", folder.c_str(), "--port", "0",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~HostChild() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // Reads output until a line matches; the text read so far lands in `seen`.
  bool WaitForLine(const std::regex& pattern, std::smatch& match, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      std::size_t end;
      while ((end = pending_.find('\n')) != std::string::npos) {
        line_ = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        seen += line_ + "\n";
        if (std::regex_search(line_, match, pattern)) return true;
      }
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 500) <= 0) continue;
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
    return false;
  }

  // SIGTERM, then the exit status (-1 when it did not end within the limit).
  int Stop(std::chrono::seconds limit) {
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(50 * 1000);
    }
    return -1;
  }

  std::string seen;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::string line_;
};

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
        << host.seen;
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
    EXPECT_EQ(shown, steps) << host.seen;
    ASSERT_TRUE(outcome.starts_with("started on port " + std::to_string(mysql_port))) << host.seen;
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
