// The watch over the host's own MariaDB server, on a real server installed into a temporary folder on
// a free port: an unexpected end is logged and followed by a new start, failing starts are tried again
// after growing pauses and reported, and a stop the operator asks for is no unexpected end.
#include "server/provisioning/mariadb_supervisor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/testing/temp_folder.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/port_holder.h"
#include "server/request/output_log.h"

namespace vz {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::WaitFor;

// One installed server for the tests of this file; each test finds it running and leaves it so.
class MariadbSupervisorTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    program_ = new testing_support::TempFolder("supervisor");
    testing_support::PortHolder free_port;
    port_ = free_port.port();
  }
  static void TearDownTestSuite() {
    std::string error;
    // A server that hangs in its own shutdown must not outlive the test.
    if (!Server().Stop(error)) {
      if (const auto pid = Server().RunningPid()) kill(*pid, SIGKILL);
    }
    delete program_;
    program_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(FindMariadbProgram("mariadb-install-db").empty())
        << "the MariaDB server programs are not installed (tools/install-deps.sh)";
    std::string error;
    ManagedMariadb server = Server();
    if (!server.IsInstalled()) {
      ASSERT_TRUE(server.Install("root", error)) << error;
    }
    ASSERT_TRUE(server.Start(error)) << error;
  }
  void TearDown() override { supervisor_.reset(); }

  static ManagedMariadb Server() { return ManagedMariadb(program_->path(), port_); }

  void StartWatching(SupervisorOptions options = {}) {
    options.poll_interval = 50ms;
    options.log = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
    options.status_changed = [this](const std::string& status, bool running) {
      std::lock_guard lock(mutex_);
      statuses_.push_back(status + (running ? " +" : " -"));
    };
    supervisor_ = std::make_unique<MariadbSupervisor>(Server(), options);
    supervisor_->Watch();
    // The running server is watched from this call on: an end right after it counts.
    ASSERT_EQ(supervisor_->StatusText(), "运行中");
  }

  bool Said(const std::string& part, const std::vector<std::string>& where) {
    std::lock_guard lock(mutex_);
    for (const std::string& line : where) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  bool Logged(const std::string& part) { return Said(part, lines_); }
  std::string Lines() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : lines_) text += line + "\n";
    return text;
  }
  std::string Statuses() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : statuses_) text += line + "\n";
    return text;
  }

  static testing_support::TempFolder* program_;
  static unsigned port_;
  std::unique_ptr<MariadbSupervisor> supervisor_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<std::string> statuses_;
};
testing_support::TempFolder* MariadbSupervisorTest::program_ = nullptr;
unsigned MariadbSupervisorTest::port_ = 0;

TEST_F(MariadbSupervisorTest, AKilledServerIsLoggedWithItsEndAndStartedAgain) {
  StartWatching();
  const std::optional<pid_t> killed = Server().RunningPid();
  ASSERT_TRUE(killed);
  ASSERT_EQ(kill(*killed, SIGKILL), 0);

  ASSERT_TRUE(WaitFor([this] { return Logged("started again on port " + std::to_string(port_)); }, 120s))
      << Lines();
  EXPECT_TRUE(
      Logged("the server ended unexpectedly (pid " + std::to_string(*killed) + ", killed by signal 9"))
      << Lines();
  const std::optional<pid_t> now = Server().RunningPid();
  ASSERT_TRUE(now);
  EXPECT_NE(*now, *killed);
  EXPECT_TRUE(Server().Answers());
  EXPECT_TRUE(Said("意外退出，正在重新启动… -", statuses_)) << Statuses();
  EXPECT_EQ(supervisor_->StatusText(), "运行中（已重新启动）");
}

TEST_F(MariadbSupervisorTest, AStopTheOperatorAsksForIsNoUnexpectedEnd) {
  StartWatching();
  supervisor_->Pause();
  std::string error;
  ASSERT_TRUE(Server().Stop(error)) << error;
  // Nothing may come of it: the watch is given time in which a restart would show.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(Server().RunningPid());
  EXPECT_EQ(Lines(), "");
  ASSERT_TRUE(Server().Start(error)) << error;
}

TEST_F(MariadbSupervisorTest, AServerThatIgnoresTheShutdownIsKilledAfterTheWaitAndTheLogSaysSo) {
  const std::optional<pid_t> hung = Server().RunningPid();
  ASSERT_TRUE(hung);
  // A stopped process handles no SIGTERM, as a server hung in its shutdown.
  ASSERT_EQ(kill(*hung, SIGSTOP), 0);
  OutputLog& log = ProcessOutputLog();
  const bool was_recording = log.recording();
  log.SetRecording(true);
  std::string error;
  const bool stopped = Server().Stop(error, 2s);
  log.SetRecording(was_recording);
  if (!stopped) kill(*hung, SIGKILL);
  ASSERT_TRUE(stopped) << error;
  EXPECT_FALSE(Server().RunningPid());
  std::string lines;
  for (const std::string& line : log.Lines()) lines += line + "\n";
  EXPECT_NE(lines.find("MariaDB 服务器（进程 " + std::to_string(*hung) +
                       "）在 2 秒内没有停止，已强制结束（SIGKILL）"),
            std::string::npos)
      << lines;
  // The folder is free again: the next start recovers and answers.
  ASSERT_TRUE(Server().Start(error)) << error;
  EXPECT_TRUE(Server().Answers());
}

TEST_F(MariadbSupervisorTest, FailingStartsAreTriedAgainAfterGrowingPausesAndReported) {
  SupervisorOptions options;
  options.first_pause = 100ms;
  options.longest_pause = 400ms;
  options.failures_before_warning = 3;
  StartWatching(options);
  // Without its data folder the server cannot start until the folder is back.
  const fs::path data = Server().DataFolder();
  const fs::path away = data.string() + ".away";
  const std::optional<pid_t> killed = Server().RunningPid();
  ASSERT_TRUE(killed);
  fs::rename(data, away);
  ASSERT_EQ(kill(*killed, SIGKILL), 0);

  ASSERT_TRUE(
      WaitFor([this] { return Logged("the server keeps failing to start (3 tries in a row)"); }, 120s))
      << Lines();
  EXPECT_TRUE(Logged("starting the server again failed (try 1)")) << Lines();
  // The pauses double up to the longest one.
  ASSERT_TRUE(WaitFor([this] { return Said("0.4 s 后再试（第 5 次） -", statuses_); }, 120s)) << Statuses();
  EXPECT_TRUE(Said("0.1 s 后再试（第 2 次） -", statuses_)) << Statuses();
  EXPECT_TRUE(Said("0.2 s 后再试（第 3 次） -", statuses_)) << Statuses();
  EXPECT_TRUE(Said("0.4 s 后再试（第 4 次） -", statuses_)) << Statuses();
  EXPECT_FALSE(Server().RunningPid());

  fs::rename(away, data);
  ASSERT_TRUE(WaitFor([this] { return Logged("started again on port"); }, 120s)) << Lines();
  EXPECT_TRUE(Server().RunningPid());
}

}  // namespace
}  // namespace vz
