// The console on the offscreen platform, with its real request service on a free port, the test
// MariaDB server (tools/mariadb-local.sh) and real WebSocket clients. Waits of the start-up thread are
// written down instead of slept; the monitor's second is shortened.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QThread>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

#include "common/ini_file.h"
#include "common/testing/sms_service_stand_in.h"
#include "common/testing/temp_folder.h"
#include "common/testing/wait_for.h"
#include "platform/net/testing/port_holder.h"
#include "platform/net/websocket_client.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/testing/window_test_fixture.h"
#include "platform/ui/tree_view.h"
#include "server/console/autostart_entry.h"
#include "server/console/notice_popup_window.h"
#include "server/console/server_console_window.h"
#include "server/mysql/company_account_file.h"
#include "server/mysql/testing/test_database_server.h"
#include "server/provisioning/backup_archive.h"
#include "server/provisioning/managed_mariadb.h"
#include "server/provisioning/testing/backup.h"
#include "server/provisioning/testing/creation.h"
#include "server/request/output_log.h"
#include "server/request/testing/host_protocol.h"

namespace vz {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace ui;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Held on every address, as the console's listener binds.
struct PortHolder : testing_support::PortHolder {
  PortHolder() : testing_support::PortHolder(INADDR_ANY) {}
};

// A test writes settings with Set, fills the hook members if it needs them, then calls Start,
// which builds the host and the splash frame and waits for the console window. Start-up goes on in
// a thread after that, so tests that look at its results wait for StartupDone first. Boxes and
// modal windows are scripted on dialogs before the action that opens them.
class ConsoleTest : public WindowTest {
 protected:
  // The root login of the test server goes into the settings file because Start loads its settings
  // from there. The XDG configuration directory moves below the test's folder, so that what is
  // looked up through that variable stays out of the real user's configuration.
  void SetUp() override {
    const TestDatabaseServer server;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // later line can read the file.
    std::ofstream(SettingsFilePath(folder_))
        << "[odbc]\nname=root\npassword=" << server.RootSettings().password << "\n";
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  }

  // The order matters: the frame was built with a reference to the host, so the window goes first.
  // No event loop runs here, hence posted deletions are delivered by hand before the host is
  // released. Recording belongs to the whole process and would otherwise stay on for the next
  // test.
  void TearDown() override {
    // The guarded pointer is null when Start was not reached or the window is already deleted.
    if (frame_) frame_->Destroy();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host_.reset();
    ProcessOutputLog().SetRecording(false);
  }

  IniFile Settings() const { return IniFile(SettingsFilePath(folder_).string()); }
  // A failed assertion leaves this helper but not the calling test. Values that start-up depends
  // on must be set before Start.
  void Set(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(Settings().Write(section, key, value));
  }

  // Opens the frame and waits for the console and its start-up thread to have run.
  void Start(std::function<void(ServerSettings&)> change = {}, std::optional<std::uint16_t> port = 0,
             std::vector<std::string> arguments = {"-autorun"}) {
    // The change is applied after the file has been loaded, so it overrides the file in memory
    // while the file keeps its old value.
    ServerSettings settings = LoadOdbcSettings(Settings());
    if (change) change(settings);
    ConsoleHostOptions options;
    options.program_folder = folder_;
    // With port 0 the system picks a free port, which the tests learn from ListenPort. A test that
    // needs a clash passes the number of a port it holds itself.
    options.listener_port = port;
    options.prepare_database_server = prepare_database_server_;
    // Notes the length asked for and returns the length to wait instead: 20 ms for the monitor,
    // nothing for the others. A start-up wait of six seconds is thus recorded as 6000 and costs no
    // time. The lock is needed because the start-up thread and the monitor call this while the
    // test reads the list.
    options.pause_for = [this](std::chrono::milliseconds period) {
      std::lock_guard lock(mutex_);
      waits_.push_back(period.count());
      return period == kMonitorInterval ? std::chrono::milliseconds(20) : std::chrono::milliseconds(0);
    };
    // Lines are kept under the same lock as the waits, since they can arrive while the test is
    // searching them.
    options.say = [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      said_.push_back(line);
    };
    host_ = std::make_unique<ConsoleHost>(settings, options);
    ConsoleStartOptions start;
    start.arguments = std::move(arguments);
    // The exit code is noted instead of ending the process, which here is the test program itself.
    start.end_program = [this](int code) { ended_ = code; };
    // The hooks are handed over here, so a test has to fill messaging_ before it calls Start.
    start.messaging = messaging_;
    frame_ = new SplashWindow(*host_, start);
    frame_->Show();
    // The console does not exist yet when Show returns; events must be processed until it does. A
    // failure here leaves console_ null.
    ASSERT_TRUE(WaitUntil([this] { return frame_->console() != nullptr; }));
    console_ = frame_->console();
  }

  // Runs up to 10 ms of Qt events between two checks, so timers and calls queued for the UI thread
  // make progress while the test waits. A plain sleep would hold up the very work being waited
  // for.
  static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    return testing_support::WaitFor(done, limit,
                                    [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
  }

  // The start-up thread has armed the SMS timer: it has ended.
  bool StartupDone() const {
    return WaitUntil(
        [this] { return console_->Find<Timer>(QStringLiteral("时钟启动短信来电"))->Period() == 100; });
  }

  // Drops the monitor's waits, whose number depends on how long the test has run. From 1000, 6000,
  // 1000, 6000 it returns 6000, 6000. A start-up wait as long as the monitor's interval would be
  // dropped too. The result is a copy, so it can be compared without the lock.
  std::vector<long> StartupWaits() {
    std::lock_guard lock(mutex_);
    std::vector<long> waits;
    for (long wait : waits_) {
      if (wait != kMonitorInterval.count()) waits.push_back(wait);
    }
    return waits;
  }

  ListView& StatusList() const { return *console_->Find<ListView>(QStringLiteral("超级列表框1")); }
  // Column 1 holds the row's label or state and column 2, the default, its value.
  QString Row(int row, int column = 2) const { return StatusList().Text(row, column); }
  // The canvas carries its state as a tag: "0" without a listener, "1" with the listener but no
  // MariaDB, "2" with both.
  QString Badge() const { return Tag(console_->Find<Canvas>(QStringLiteral("画板2"))); }

  // Item rectangles are in coordinates of the list's viewport, so the click goes to the viewport
  // and not to the list.
  void ClickRow(int row) {
    ListView& list = StatusList();
    ClickAt(list.viewport(), list.visualItemRect(list.topLevelItem(row)).center());
  }

  // A picture relay peer: a real connection that the connection table lists without a login.
  std::unique_ptr<net::WebSocketClient> RelayPeer() {
    // The checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
    // The caller holds the client for as long as the connection should be counted.
    auto client = std::make_unique<net::WebSocketClient>();
    EXPECT_TRUE(client->Connect("127.0.0.1", host_->ListenPort()));
    std::string reply;
    EXPECT_TRUE(client->Request("sign=loginpic&0xfe=1", reply));
    EXPECT_EQ(reply, "ok");
    return client;
  }

  // Must stay above folder_, which is initialised from it. Being declared before the host as well,
  // the folder is destroyed after it.
  testing_support::TempFolder temp_{"console"};
  fs::path folder_ = temp_.path();
  std::unique_ptr<ConsoleHost> host_;
  QPointer<SplashWindow> frame_;
  // Not owned: it points into the frame and is valid only while the frame lives.
  ServerConsoleWindow* console_ = nullptr;
  std::optional<int> ended_;
  ConsoleMessagingHooks messaging_;
  // Guards waits_ and said_, which the host's hooks fill while the test reads them.
  std::mutex mutex_;
  std::vector<long> waits_;
  std::vector<std::string> said_;
  // The start-up brings the host's own MariaDB server up (installs it when the settings ask).
  bool prepare_database_server_ = false;
};

TEST_F(ConsoleTest, TheStatusListShowsTheMachineTheServerAndThePushSwitch) {
  Set("odbc", "信息推送", "真");
  Start();
  ASSERT_TRUE(StartupDone());
  EXPECT_EQ(Row(ServerConsoleWindow::kConnectionsRow, 1), QStringLiteral("已连接数"));
  EXPECT_EQ(Row(ServerConsoleWindow::kAddressesRow, 1), QStringLiteral("本地内网Ip"));
  EXPECT_TRUE(Row(ServerConsoleWindow::kAddressesRow).contains(QStringLiteral("127.0.0.1")));
  EXPECT_EQ(Row(ServerConsoleWindow::kMysqlRow, 1), QStringLiteral("Mysql状态"));
  EXPECT_TRUE(Row(ServerConsoleWindow::kMysqlRow).startsWith(QStringLiteral("已连接 (")))
      << Row(ServerConsoleWindow::kMysqlRow).toStdString();
  // No server of the host's own below this program folder.
  EXPECT_EQ(Row(ServerConsoleWindow::kServerFolderRow), QString());
  // Push was on in the file: it is on, and the file still says so.
  EXPECT_EQ(Row(ServerConsoleWindow::kPushRow, 1), QStringLiteral("信息推送中.."));
  EXPECT_EQ(host_->PushState(), "1");
  EXPECT_EQ(Settings().Read("odbc", "信息推送"), "真");
  // The badge is drawn some time after start-up has ended, so it is waited for, unlike the rows
  // above.
  EXPECT_TRUE(WaitUntil([this] { return Badge() == QStringLiteral("2"); }));
  EXPECT_EQ(StartupWaits(), std::vector<long>{});  // both at the first attempt: no wait

  // The item toggles. The row, the host's state and the settings file have to change together, or
  // the next start would bring back the old choice.
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("启用信息推送")));
  EXPECT_EQ(Row(ServerConsoleWindow::kPushRow, 1), QStringLiteral("已停止推送"));
  EXPECT_EQ(host_->PushState(), "0");
  EXPECT_EQ(Settings().Read("odbc", "信息推送"), "假");
  // An error of the push cycle is shown before it starts again; No leaves it stopped.
  host_->SetPushState("短信接口未配置");
  // The answer is queued first, because the box opens and is answered inside the menu call. A push
  // state that is neither "1" nor "0" is the text of an error, and it appears after the heading of
  // this question.
  dialogs.Message(kAnswerNo, QStringLiteral("信息推送有错误，详情：\r\n\r\n短信接口未配置"));
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("启用信息推送")));
  EXPECT_EQ(Settings().Read("odbc", "信息推送"), "假");
}

TEST_F(ConsoleTest, AnUnexpectedEndOfTheHostsServerIsLoggedAndTheConsoleConnectsAgain) {
  const unsigned port = testing_support::UnusedPort();
  prepare_database_server_ = true;
  Start([port](ServerSettings& settings) {
    settings.mysql_port = port;
    settings.install_mysql = true;
  });
  // The limit is 300 seconds because this start includes installing the server.
  ASSERT_TRUE(WaitUntil([this] { return Badge() == QStringLiteral("2"); }, 300s));
  // A second object on the same folder and port, used to find the process that the host started.
  const ManagedMariadb server(folder_, port);
  const std::optional<pid_t> killed = server.RunningPid();
  ASSERT_TRUE(killed);
  // SIGKILL cannot be caught, so the server gets no chance of an orderly shutdown, and the
  // expected log line names signal 9.
  ASSERT_EQ(kill(*killed, SIGKILL), 0);

  // Looks for a part of a line, since the lines carry more text than the test knows. The lock is
  // released after each search, so new lines can be added between two checks of the wait.
  const auto said = [this](const std::string& part) {
    std::lock_guard lock(mutex_);
    for (const std::string& line : said_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  };
  // Joins the lines for the failure message; it is evaluated when the assertion fails.
  const auto all_said = [this] {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const std::string& line : said_) text += line + "\n";
    return text;
  };
  ASSERT_TRUE(WaitUntil([&] { return said("MariaDB: started again on port " + std::to_string(port)); }, 120s))
      << all_said();
  EXPECT_TRUE(said("MariaDB: the server ended unexpectedly (pid " + std::to_string(*killed) +
                   ", killed by signal 9"));
  // The console's own connection, broken by the end, is opened again: it answers, and the badge and
  // the row "Mysql状态" show the server running.
  EXPECT_TRUE(WaitUntil([this] { return host_->console_connection().Query("select 1").has_value(); }, 60s));
  EXPECT_TRUE(WaitUntil([this] {
    return Badge() == QStringLiteral("2") &&
           Row(ServerConsoleWindow::kMysqlRow).startsWith(QStringLiteral("已连接 ("));
  }));
  std::string error;
  // A server that hangs in its own shutdown must not outlive the test.
  if (!host_->StopManagedServer(error)) {
    ADD_FAILURE() << error;
    if (const auto pid = server.RunningPid()) kill(*pid, SIGKILL);
  }
}

// The cycle reports its failed steps itself and never halts: every tick after a failure runs it again.
TEST_F(ConsoleTest, TheReminderTimerRunsTheCycleAtEveryTickWhilePushIsOn) {
  std::vector<std::string> states;  // the push state of each tick, on the UI thread
  // Set before Start, which passes the hooks on to the console.
  messaging_.reminder_timer = [&](std::string_view state) { states.emplace_back(state); };
  Set("odbc", "信息推送", "真");
  Start();
  // One tick would not show that the timer goes on after a cycle; the second one does. The period
  // checked at the end must still be one second.
  ASSERT_TRUE(WaitUntil([&] { return states.size() >= 2; }));
  EXPECT_EQ(states[0], "1");
  EXPECT_EQ(states[1], "1");
  EXPECT_EQ(host_->PushState(), "1");
  EXPECT_EQ(Row(ServerConsoleWindow::kPushRow, 1), QStringLiteral("信息推送中.."));
  EXPECT_EQ(console_->Find<Timer>(QStringLiteral("时钟1提醒"))->Period(), 1000);
}

TEST_F(ConsoleTest, WithMysqlDownEveryAttemptChecksAgainAndWaitsSixSeconds) {
  PortHolder closed;
  // Taking a port and letting it go yields a number on which nothing listens, so connecting to it
  // is refused at once instead of reaching some other server.
  closed.Release();
  Set("sz", "启动检测次数", "3");
  Start([&closed](ServerSettings& settings) { settings.mysql_port = closed.port(); });
  ASSERT_TRUE(StartupDone());
  // A wait follows each failed attempt, the last one included: 3 attempts give 3 waits, not 2.
  EXPECT_EQ(StartupWaits(), (std::vector<long>{6000, 6000, 6000}));
  EXPECT_EQ(Row(ServerConsoleWindow::kMysqlRow), QStringLiteral("未连接！"));
  // The listener does not depend on the database: it starts although every attempt to reach
  // MariaDB has failed.
  EXPECT_TRUE(host_->ListenerStarted());
  // The listener runs without MariaDB: the yellow state, drawn once.
  EXPECT_TRUE(WaitUntil([this] { return Badge() == QStringLiteral("1"); }));
}

TEST_F(ConsoleTest, APortInUseIsReportedAtEachAttempt) {
  PortHolder taken;
  // Two boxes, because without the setting start-up makes two attempts; the two waits checked
  // below come from the same number.
  dialogs.Message(kAnswerOk, QStringLiteral("$ http Server Start Fail --> "));
  dialogs.Message(kAnswerOk, QStringLiteral("$ http Server Start Fail --> "));
  Start({}, taken.port());
  ASSERT_TRUE(StartupDone());
  ASSERT_TRUE(WaitUntil([this] { return dialogs.Pending() == 0; }));
  EXPECT_EQ(StartupWaits(), (std::vector<long>{6000, 6000}));
  EXPECT_FALSE(host_->ListenerStarted());
  EXPECT_EQ(Badge(), QStringLiteral("0"));
  // A click on the grey badge starts one more attempt, which fails once more.
  dialogs.Message(kAnswerOk, QStringLiteral("$ http Server Start Fail --> "));
  auto* badge = console_->Find<Canvas>(QStringLiteral("画板2"));
  ClickAt(badge, QPoint(10, 10));
  // One click means one attempt: a single box, and the list of waits grows from 2 to 3. Both are
  // waited for because the attempt does not finish within the click.
  ASSERT_TRUE(WaitUntil([this] { return dialogs.Pending() == 0 && StartupWaits().size() == 3; }));
}

TEST_F(ConsoleTest, TheMonitorCountsRealConnectionsAndKeepsTheHighest) {
  // The stored highest count starts at 1, so that two connections exceed it and force a save.
  Set("sz", "在线数", "1");
  Start();
  ASSERT_TRUE(StartupDone());
  // Recording has to be on before the peers connect, or the line about the new highest count would
  // not be kept.
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("记录输出信息")));
  auto first = RelayPeer();
  auto second = RelayPeer();
  ASSERT_TRUE(WaitUntil([this] {
    return Row(ServerConsoleWindow::kConnectionsRow) == QStringLiteral(" 2  ,  http数量：2");
  })) << Row(ServerConsoleWindow::kConnectionsRow).toStdString();
  // The monitor draws the row before it saves the count and writes its line.
  EXPECT_TRUE(WaitUntil([this] { return Settings().Read("sz", "在线数") == "2"; }))
      << Settings().Read("sz", "在线数");
  EXPECT_TRUE(WaitUntil([] {
    const auto lines = ProcessOutputLog().Lines();
    return std::find(lines.begin(), lines.end(), "全局最大在线数：2/在线数：2") != lines.end();
  }));
  // The output list mirrors the recorded lines; a click on row 0 shows it.
  ClickRow(ServerConsoleWindow::kPushRow);
  auto* output = console_->Find<QListWidget>(QStringLiteral("列表框_输出"));
  EXPECT_TRUE(output->isVisible());
  // The list is filled from the recorded lines with a delay, so finding the line in the log does
  // not mean that it is shown yet.
  ASSERT_TRUE(WaitUntil([output] {
    return !output->findItems(QStringLiteral("全局最大在线数：2/在线数：2"), Qt::MatchExactly).isEmpty();
  }));
  second->Close();
  ASSERT_TRUE(WaitUntil(
      [this] { return Row(ServerConsoleWindow::kConnectionsRow).startsWith(QStringLiteral(" 1  ,")); }));
  // The current count fell to 1, but the stored value is a maximum and stays at 2.
  EXPECT_EQ(Settings().Read("sz", "在线数"), "2");
}

TEST_F(ConsoleTest, ClosingWithClientsConnectedAsksAndNoOnlyHides) {
  Start();
  ASSERT_TRUE(StartupDone());
  auto client = RelayPeer();
  const QString question = QStringLiteral("您还有客户端连接着服务器");
  // The three answers differ: No hides the window and keeps serving, Cancel leaves the console
  // running, and Yes ends it and stops the listener.
  dialogs.Message(kAnswerNo, question);
  ASSERT_TRUE(Click(console_, QStringLiteral("超级按钮关闭")));
  EXPECT_FALSE(frame_->isVisible());
  std::string reply;
  EXPECT_TRUE(client->Request("sign=register&0xfe=1", reply));  // the listener keeps serving
  dialogs.Message(kAnswerCancel, question);
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("托盘右键"), QStringLiteral("退出服务器管理")));
  EXPECT_FALSE(frame_->IsFinished());
  dialogs.Message(kAnswerYes, question);
  ASSERT_TRUE(Click(console_, QStringLiteral("超级按钮关闭")));
  EXPECT_TRUE(frame_->IsFinished());
  EXPECT_FALSE(host_->ListenerStarted());
  // An orderly end leaves this key empty; it reads "1" while a console that has been shown is
  // running, as the autostart test checks.
  EXPECT_EQ(Settings().Read("sz", "runas"), "");
}

TEST_F(ConsoleTest, ClosingWithoutClientsAsksOnce) {
  Start();
  ASSERT_TRUE(StartupDone());
  // With no client connected the question is a different one, so a wrong count of connections
  // would fail here through the unexpected text.
  dialogs.Message(kAnswerNo, QStringLiteral("您确定要退出吗？"));
  ASSERT_TRUE(Click(console_, QStringLiteral("超级按钮关闭")));
  EXPECT_FALSE(frame_->IsFinished());
  EXPECT_TRUE(host_->ListenerStarted());
}

TEST_F(ConsoleTest, TheOnlineWindowListsTheConnectionTable) {
  Start();
  ASSERT_TRUE(StartupDone());
  // The handler runs while the modal window is open, inside the click below. It has to close the
  // window, or that click would not return.
  dialogs.ModalWindow(QStringLiteral("显示在线信息"), [](Window& window) {
    // The heading counts as a row: 1 row means no connection, and the two peers below give 3 rows
    // and a label that says 2.
    auto* grid = window.Find<Grid>(QStringLiteral("高级表格1"));
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(TextOf(&window, QStringLiteral("标签1")), QStringLiteral("在线人数：0"));
    window.Close();
  });
  ClickRow(ServerConsoleWindow::kConnectionsRow);

  auto first = RelayPeer();
  auto second = RelayPeer();
  dialogs.ModalWindow(QStringLiteral("显示在线信息"), [](Window& window) {
    auto* grid = window.Find<Grid>(QStringLiteral("高级表格1"));
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Text(0, 6), QStringLiteral("刷新时间"));
    EXPECT_EQ(grid->Text(2, 0), QStringLiteral("2"));
    EXPECT_EQ(grid->Text(1, 1), QString());  // nothing fills the address of a record
    EXPECT_EQ(grid->Text(1, 3), QString());
    EXPECT_EQ(grid->Text(1, 4), QString());
    EXPECT_EQ(grid->Text(1, 5), QStringLiteral("远程图片接入"));
    EXPECT_EQ(TextOf(&window, QStringLiteral("标签1")), QStringLiteral("在线人数：2"));
    // The age counts from the login and grows with each refresh.
    const long before = grid->Text(1, 6).toLong();
    QThread::msleep(30);
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮刷新")));
    EXPECT_GE(grid->Text(1, 6).toLong(), before + 30);
    window.Close();
  });
  ClickRow(ServerConsoleWindow::kConnectionsRow);
}

TEST_F(ConsoleTest, TheSettingsWindowWritesItsKeys) {
  Start();
  ASSERT_TRUE(StartupDone());
  // Start-up left this timer at 100. Setting it to 0 makes the later check for 100 prove that the
  // settings window started it again.
  console_->Find<Timer>(QStringLiteral("时钟启动短信来电"))->SetPeriod(0);
  const fs::path backups = folder_ / "backups";
  dialogs.ModalWindow(QStringLiteral("设置"), [&](Window& window) {
    EXPECT_EQ(TextOf(&window, QStringLiteral("组合框1")), QStringLiteral("2"));
    ASSERT_TRUE(Type(&window, QStringLiteral("日期框1"), QStringLiteral("08:15:40")));
    ASSERT_TRUE(Type(&window, QStringLiteral("编辑框路径"), Q(backups.string())));
    ASSERT_TRUE(Choose(&window, QStringLiteral("组合框1"), QStringLiteral("3")));
    window.Find<QCheckBox>(QStringLiteral("选择框最小化"))->setChecked(true);
    window.Find<QCheckBox>(QStringLiteral("选择框自动运行"))->setChecked(true);
    window.Find<QCheckBox>(QStringLiteral("选择框启动短信设备"))->setChecked(true);
    // Queued inside the handler because the question comes up during the click on OK, while the
    // settings window is still open.
    dialogs.Message(kAnswerYes, QStringLiteral("目录不存在，是否创建？"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("基本设置")));
  const IniFile settings = Settings();
  // The file keeps the time to the minute: 08:15:40 is stored as today's date and 08:15.
  EXPECT_EQ(settings.Read("sz", "bf_time"),
            QDate::currentDate().toString("yyyy-MM-dd").toStdString() + " 08:15");
  EXPECT_EQ(console_->NextBackupTime().time(), QTime(8, 15, 40));  // the seconds stay until the next start
  EXPECT_EQ(settings.Read("sz", "bf_path"), backups.string());
  EXPECT_TRUE(fs::is_directory(backups));
  EXPECT_EQ(settings.Read("sz", "bf_minform"), "真");
  EXPECT_EQ(settings.Read("sz", "启动检测次数"), "3");
  EXPECT_EQ(settings.Read("短信", "起用短信"), "真");
  EXPECT_EQ(console_->Find<Timer>(QStringLiteral("时钟启动短信来电"))->Period(), 100);
  ASSERT_TRUE(AutostartEntryExists());
  std::ifstream entry(AutostartEntryPath());
  const std::string text((std::istreambuf_iterator<char>(entry)), {});
  // The entry must name this program folder, so that a start at login finds the same settings, and
  // carry the argument that marks such a start.
  EXPECT_NE(text.find("--home " + folder_.string() + " -autorun\n"), std::string::npos) << text;
  struct stat st {};
  stat(SettingsFilePath(folder_).c_str(), &st);
  // The file holds the database password, so only its owner may read or write it. The mask strips
  // the file type from the mode and leaves the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder two levels deep cannot be made: nothing is saved and the window stays open.
  dialogs.ModalWindow(QStringLiteral("设置"), [&](Window& window) {
    // The box shows whether the entry exists, which the first pass created; unchecking it must
    // remove the entry, but not before an OK that succeeds.
    EXPECT_TRUE(window.Find<QCheckBox>(QStringLiteral("选择框自动运行"))->isChecked());
    window.Find<QCheckBox>(QStringLiteral("选择框自动运行"))->setChecked(false);
    ASSERT_TRUE(Type(&window, QStringLiteral("编辑框路径"), Q((folder_ / "a" / "b").string())));
    dialogs.Message(kAnswerYes, QStringLiteral("目录不存在，是否创建？"));
    dialogs.Message(kAnswerOk, QStringLiteral("目录创建失败！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
    EXPECT_FALSE(window.IsFinished());
    // An empty folder and midnight are saved without a question; midnight switches the backup off.
    ASSERT_TRUE(Type(&window, QStringLiteral("编辑框路径"), QString()));
    ASSERT_TRUE(Type(&window, QStringLiteral("日期框1"), QStringLiteral("00:00:00")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("基本设置")));
  EXPECT_EQ(Settings().Read("sz", "bf_path"), "");
  EXPECT_TRUE(Settings().Read("sz", "bf_time").ends_with(" 00:00"));
  EXPECT_FALSE(AutostartEntryExists());
}

TEST_F(ConsoleTest, ASecondConsoleOnTheSameFolderEnds) {
  Start();
  ASSERT_TRUE(StartupDone());
  ConsoleHostOptions options;
  options.program_folder = folder_;
  options.listener_port = 0;
  options.prepare_database_server = false;
  // Both the host and the variable for the exit code live on this test's stack, so the second
  // window is destroyed, with its posted deletion delivered, before the test body ends.
  ConsoleHost second_host(LoadOdbcSettings(Settings()), options);
  std::optional<int> ended;
  ConsoleStartOptions start;
  start.arguments = {"-autorun"};
  start.end_program = [&ended](int code) { ended = code; };
  dialogs.Message(kAnswerOk, QStringLiteral("服务器管理配置已运行！"));
  auto* second = new SplashWindow(second_host, start);
  second->Show();
  ASSERT_TRUE(WaitUntil([&ended] { return ended.has_value(); }));
  // The second start ends with code 1 and without opening a listener, since the first console
  // already holds this folder.
  EXPECT_EQ(*ended, 1);
  EXPECT_FALSE(second_host.ListenerStarted());
  second->Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The first console runs on, and its settings were left alone.
  EXPECT_TRUE(host_->ListenerStarted());
}

TEST_F(ConsoleTest, StartedFromTheAutostartEntryItStaysInTheTray) {
  // This setting works together with the argument that Start passes by default: the console runs,
  // but its window stays hidden.
  Set("sz", "bf_minform", "真");
  Start();
  ASSERT_TRUE(StartupDone());
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(Settings().Read("sz", "runas"), "");  // no restart until it is first shown
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("托盘右键"), QStringLiteral("显示本窗口")));
  EXPECT_TRUE(frame_->isVisible());
  ASSERT_TRUE(WaitUntil([this] { return Settings().Read("sz", "runas") == "1"; }));
}

TEST_F(ConsoleTest, TheAccountListShowsNoPasswordHashes) {
  Start();
  ASSERT_TRUE(StartupDone());
  dialogs.ModalWindow(QStringLiteral("Mysql管理"), [](Window& window) {
    window.Find<QTabWidget>(QStringLiteral("选择夹1"))->setCurrentIndex(2);
    auto* accounts = window.Find<ListView>(QStringLiteral("超级列表框2"));
    ASSERT_GT(accounts->ItemCount(), 0);
    bool root_found = false;
    for (int row = 0; row < accounts->ItemCount(); ++row) {
      const QString shown = accounts->Text(row, 3);
      // A fixed mask gives away neither the hash nor its length; an account without a password
      // shows an empty cell.
      EXPECT_TRUE(shown.isEmpty() || shown == QStringLiteral("******")) << shown.toStdString();
      // Keeps the loop from passing on a list with nothing to mask. One match is enough, as root
      // can be listed once for each host it may log in from.
      root_found = root_found ||
                   (accounts->Text(row, 2) == QStringLiteral("root") && shown == QStringLiteral("******"));
    }
    EXPECT_TRUE(root_found);
    window.Find<QTabWidget>(QStringLiteral("选择夹1"))->setCurrentIndex(3);
    auto* processes = window.Find<ListView>(QStringLiteral("超级列表框1"));
    ASSERT_GE(processes->ItemCount(), 2);  // the console's own connection, and the total
    // The last row is the total, so its index equals the number of processes above it: with 3 rows
    // the total is row 2 and reads "2".
    const int total = processes->ItemCount() - 1;
    EXPECT_EQ(processes->Text(total, 1), QStringLiteral("合计："));
    EXPECT_EQ(processes->Text(total, 2), QString::number(total));
    window.Close();
  });
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("服务器登录设置")));
}

TEST_F(ConsoleTest, TheTestConnectionUsesTheStoredLoginAndOkTakesTheBoxes) {
  Start();
  ASSERT_TRUE(StartupDone());
  // Kept because the OK below overwrites it in the file with the wrong one.
  const std::string password = Settings().Read("odbc", "password");
  dialogs.ModalWindow(QStringLiteral("Mysql管理"), [this](Window& window) {
    // Changed boxes are not what the test connection uses.
    ASSERT_TRUE(Type(&window, QStringLiteral("登录密码编辑框"), QStringLiteral("wrong")));
    window.Find<QCheckBox>(QStringLiteral("选择框1"))->setChecked(false);
    const bool running = window.Find<QPushButton>(QStringLiteral("超级按钮测试连接"))->isEnabled();
    EXPECT_FALSE(running);  // no server of the host's own runs here
    window.Find<QPushButton>(QStringLiteral("超级按钮测试连接"))->setEnabled(true);
    // Success is the proof here: the password box already says "wrong", so the connection can only
    // have used the stored login.
    dialogs.Message(kAnswerOk, QStringLiteral("连接成功！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("超级按钮测试连接")));
    ASSERT_TRUE(Type(&window, QStringLiteral("数据库编辑框"), QStringLiteral("shop_two")));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮确定")));
  });
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("sz"), QStringLiteral("服务器登录设置")));
  EXPECT_EQ(Settings().Read("odbc", "password"), "wrong");
  EXPECT_EQ(Settings().Read("odbc", "database"), "shop_two");
  EXPECT_EQ(host_->Settings().mysql_password, "wrong");
  // The console's connection was opened again with the new login, which the server refuses.
  EXPECT_EQ(Row(ServerConsoleWindow::kMysqlRow), QStringLiteral("未连接！"));
  ASSERT_TRUE(Settings().Write("odbc", "password", password));
}

TEST_F(ConsoleTest, DeletingTheCompanyDatabaseDropsOnlyAPlainName) {
  TestDatabaseServer server;
  MysqlConnection root;
  ASSERT_TRUE(server.ConnectRoot(root)) << server.problem();
  const std::string database = TestDatabaseServer::UniqueName("drop");
  ASSERT_TRUE(root.Execute("create database " + database));
  Set("odbc", "database", database);
  Start();
  ASSERT_TRUE(StartupDone());
  dialogs.Message(kAnswerYes, Q("请确认要删除数据库 [" + database + "] 吗？"));
  dialogs.Message(kAnswerOk, QStringLiteral("数据库已删除！"));
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("数据库其他操作"), QStringLiteral("删除数据库")));
  // Asked over the test's own connection, because the console closes its connection once its
  // database is gone.
  auto left =
      root.Query("select count(*) from information_schema.SCHEMATA where SCHEMA_NAME='" + database + "'");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->rows[0][0], "0");
  EXPECT_FALSE(host_->console_connection().connected());

  // This name would end the statement and start a second one if it were put into SQL as it stands.
  // The question still appears, and the refusal comes after Yes.
  host_->SetMysqlLogin("root", server.RootSettings().password, "mysql; drop database x");
  // The drop above closed the console's connection; it is opened again so that the refusal is due
  // to the name and not to a missing connection.
  console_->CheckMySqlConnection(std::string());
  dialogs.Message(kAnswerYes, QStringLiteral("请确认要删除数据库"));
  dialogs.Message(kAnswerOk, QStringLiteral("数据库删除出错！"));
  ASSERT_TRUE(TriggerMenuItem(console_, QStringLiteral("数据库其他操作"), QStringLiteral("删除数据库")));
}

TEST_F(ConsoleTest, NoticesSlideInNewestFirst) {
  Start();
  auto* popup = frame_->findChild<NoticePopupWindow*>();
  ASSERT_NE(popup, nullptr);
  QueueNotice(QStringLiteral("第一条"));
  QueueNotice(QStringLiteral("备份已停止"));  // replaces the one not shown yet
  // Ticks are fired by hand, so the slide does not depend on real time.
  ASSERT_TRUE(FireTimer(popup, QStringLiteral("时钟弹出")));
  // Each notice is followed by a space. A later one is put in front, which gives "又一条 备份已停止 "
  // further down.
  EXPECT_EQ(popup->ShownText(), QStringLiteral("备份已停止 "));
  EXPECT_TRUE(popup->isVisible());
  // The bound of 2000 ticks ends the loop even if the popup never comes to rest; the check after
  // it then fails.
  for (int tick = 0; tick < 2000 && popup->Sliding(); ++tick)
    ASSERT_TRUE(FireTimer(popup, QStringLiteral("时钟弹出")));
  EXPECT_FALSE(popup->Sliding());
  const int top = popup->y();
  EXPECT_LE(top, popup->TargetTop());
  QueueNotice(QStringLiteral("又一条"));
  ASSERT_TRUE(FireTimer(popup, QStringLiteral("时钟弹出")));
  ASSERT_TRUE(FireTimer(popup, QStringLiteral("时钟弹出")));
  EXPECT_EQ(popup->ShownText(), QStringLiteral("又一条 备份已停止 "));
  EXPECT_EQ(popup->y(), top);  // already in place: it stays
  ASSERT_TRUE(Click(popup, QStringLiteral("按钮关闭")));
  EXPECT_EQ(popup->ShownText(), QString());
  // Screen coordinates grow downwards, so a larger value means that the popup has moved down from
  // its place.
  EXPECT_GT(popup->y(), top);
}

TEST(AutostartEntryTest, TheExecLineQuotesWhatTheFormatReserves) {
  // Two layers of escaping apply. Inside the quotes a dollar sign or backslash gets a backslash
  // before it, and the file format then doubles each backslash. So the dollar sign ends up behind
  // two backslashes and a single backslash becomes four. A percent sign is doubled because it
  // starts a field code. Paths without reserved characters stay unquoted, as the second case
  // shows.
  const std::string text = AutostartEntryText("/opt/repair shop/vidazuro-host", "/srv/a$b\\c 100%");
  EXPECT_NE(
      text.find(
          "\nExec=\"/opt/repair shop/vidazuro-host\" --home \"/srv/a\\\\$b\\\\\\\\c 100%%\" -autorun\n"),
      std::string::npos)
      << text;
  EXPECT_NE(AutostartEntryText("/usr/bin/vidazuro-host", "/srv/host")
                .find("\nExec=/usr/bin/vidazuro-host --home /srv/host -autorun\n"),
            std::string::npos);
}

// Success gives 2, failure and an empty text give 0, and a text that reports a start in progress
// gives 1.
TEST(StatusTextTest, DeviceTextsMapToStates) {
  EXPECT_EQ(StatusTextToState("启动成功"), 2);
  EXPECT_EQ(StatusTextToState("启动失败"), 0);
  EXPECT_EQ(StatusTextToState(""), 0);
  EXPECT_EQ(StatusTextToState("正在启动COM3"), 1);
}

TEST(NextBackupTimeTest, OnlyTheClockTimeOfTheStoredTimeCounts) {
  const QDate today(2024, 3, 5);
  // The stored date is dropped and today's is used: 2021-12-11 02:30 read on 2024-03-05 gives
  // 2024-03-05 02:30. An empty or unreadable text falls back to midnight, the time that stands for
  // no backup.
  EXPECT_EQ(NextBackupTimeFrom("2021-12-11 02:30", today), QDateTime(today, QTime(2, 30, 0)));
  EXPECT_EQ(NextBackupTimeFrom("", today), QDateTime(today, QTime(0, 0, 0)));
  EXPECT_EQ(NextBackupTimeFrom("tomorrow", today), QDateTime(today, QTime(0, 0, 0)));
}

// The new database's account is settled as the host's start settles accounts: its connection cap holds
// from its creation on, and a login past it is told so.
TEST_F(ConsoleTest, TheCreateDatabaseWindowCreatesARegisteredCompanysDatabase) {
  TestDatabaseServer server;
  MysqlConnection root;
  ASSERT_TRUE(server.ConnectRoot(root)) << server.problem();
  const std::string company = TestDatabaseServer::UniqueName("co");
  const std::string database = "rire_" + company;
  // Declared after root, so it is destroyed first and still has a connection for dropping the
  // database.
  testing_support::DropAtExit drop(root, database);
  // The register has a fixed name and may be there already on the test server. This decides how
  // many boxes are expected and whether the test removes it at the end.
  const bool had_register = testing_support::DatabaseExists(root, "useradmin");
  Start([](ServerSettings& settings) { settings.company_connections = 2; });
  ASSERT_TRUE(StartupDone());

  // (Both menu items are hidden, so they are run directly.) The register is made once; made again,
  // the server's own refusal is shown.
  const std::size_t shown_before = dialogs.ShownBoxes().size();
  if (had_register) dialogs.Message(kAnswerOk);
  console_->OnCreateRegisterDatabaseMenu();
  ASSERT_TRUE(testing_support::DatabaseExists(root, "useradmin"));
  dialogs.Message(kAnswerOk);
  console_->OnCreateRegisterDatabaseMenu();
  // If the register existed, both calls are refused and show 2 boxes. Otherwise the first call
  // creates it silently and the second alone shows one.
  ASSERT_EQ(dialogs.ShownBoxes().size(), shown_before + (had_register ? 2 : 1));
  const QString refusal = dialogs.ShownBoxes().back().text;
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("创建数据库失败！")) && refusal.contains("database exists"))
      << refusal.toStdString();
  ASSERT_TRUE(
      root.Execute("insert into useradmin.usercompany set companyid='" + company + "', mobile='13800000000'"))
      << root.error();

  dialogs.ModalWindow(QStringLiteral("创建数据库"), [&](Window& window) {
    // An account registered with another number is refused, and the window stays for another try.
    ASSERT_TRUE(Type(&window, QStringLiteral("编辑框帐号"), Q(company)));
    ASSERT_TRUE(Type(&window, QStringLiteral("编辑框手机号"), QStringLiteral("13900000000")));
    dialogs.Message(kAnswerOk, QStringLiteral("企业帐号不存在！"));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮1")));
    // The registered number ends the same way but starts with 138, so the account is known and
    // only the pair does not match.
    EXPECT_FALSE(window.IsFinished());
    EXPECT_TRUE(window.Find<QLabel>(QStringLiteral("透明标签1"))->isHidden());
    // An empty name makes "rire_" + the account; success closes the window.
    ASSERT_TRUE(Type(&window, QStringLiteral("编辑框手机号"), QStringLiteral("13800000000")));
    dialogs.Message(kAnswerOk, Q("创建成功_" + database));
    ASSERT_TRUE(Click(&window, QStringLiteral("按钮1")));
    EXPECT_TRUE(window.IsFinished());
  });
  // The hidden item itself opens the window.
  QAction* item = nullptr;
  for (QAction* action : console_->findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("创建数据库")) item = action;
  }
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isVisible());
  item->trigger();
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(testing_support::Count(
                root, "select count(*) from information_schema.TABLES where TABLE_SCHEMA='" + database + "'"),
            57);  // the schema's 56 and the host's save keys
  EXPECT_TRUE(testing_support::AccountExists(root, database));
  // The cap is read from the server's own account table, which shows that MariaDB enforces it and
  // not just the host.
  EXPECT_EQ(testing_support::Count(root, "select max_user_connections from mysql.user where User='" +
                                             CompanyAccountName(database) + "'"),
            2);

  // A desk logged in holds one link, a straight link of the company the other: the next login is
  // refused for the cap.
  const auto account =
      CompanyAccountFile((folder_ / std::string(kCompanyAccountFileName)).string()).Find(database);
  ASSERT_TRUE(account);
  // Must stay alive until the refused login below, since it holds the first of the two links.
  const auto desk =
      testing_support::LoggedIn(host_->ListenPort(), testing_support::LoginRequest(database), 60s);
  MysqlSettings as_company = server.RootSettings(database);
  as_company.user = account->user;
  as_company.password = account->password;
  MysqlConnection peer;
  ASSERT_TRUE(peer.Connect(as_company)) << peer.error();
  auto late = testing_support::ConnectTo(host_->ListenPort());
  // With a cap of 2, the desk and the direct connection use it up, so the third login gets this
  // text, which names the database, the number and the setting to change.
  EXPECT_EQ(testing_support::Parsed(testing_support::Ask(*late, testing_support::LoginRequest(database)))
                .GetValue("message"),
            "数据库 " + database +
                " 的连接数已达上限（2 个），请稍后再登录；上限可由管理员在 sys_gsgl.ini 的 [host] "
                "company_connections 调整");

  (void)root.Execute("delete from useradmin.usercompany where companyid='" + company + "'");
  // The register is dropped only when this test created it; one that was there before loses just
  // the row added above.
  if (!had_register) (void)root.Execute("drop database if exists useradmin");
}

TEST_F(ConsoleTest, TheTestCodeButtonSendsTheCodeTextToTheTestNumber) {
  testing_support::SmsServiceStandIn service;
  // The answers are given out in order: code 0 for the first click, and for the second a code 1
  // whose message is appended to the failure text in the box.
  service.Answer("/SmsService/Send", {R"({"Code":0,"Message":"OK"})", R"({"Code":1,"Message":"签名错误"})"});
  Set("sms", "service_a_host", service.BaseUrl());
  Set("sms", "code_signature_id", "654321");
  Set("sms", "test_mobile", "13800000009");
  Start();
  ASSERT_TRUE(StartupDone());
  // The console's layout gives the button no place, so it is clicked where it hides.
  auto* button = console_->Find<QPushButton>(QStringLiteral("按钮3"));
  ASSERT_NE(button, nullptr);
  dialogs.Message(kAnswerOk, QStringLiteral("成功")).Message(kAnswerOk, QStringLiteral("失败签名错误"));
  button->click();
  button->click();
  // Checked straight after the clicks: each one returns after its request has been answered and
  // its box closed.
  EXPECT_EQ(dialogs.Pending(), 0);
  const auto seen = service.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(testing_support::FormValue(seen[0].body, "mobile"), "13800000009");
  EXPECT_EQ(testing_support::FormValue(seen[0].body, "SignId"), "654321");
  EXPECT_EQ(testing_support::FormValue(seen[0].body, "Content"), "您的验证码是 12345，有效期10分钟。");
}

TEST_F(ConsoleTest, TheRestoreCommandLoadsAnArchiveIntoTheDatabaseNamed) {
  TestDatabaseServer server;
  MysqlConnection root;
  ASSERT_TRUE(server.ConnectRoot(root)) << server.problem();
  const std::string source = TestDatabaseServer::UniqueName("restore_from");
  const std::string target = TestDatabaseServer::UniqueName("restore_to");
  testing_support::DropAtExit drop_source(root, source), drop_target(root, target);
  std::string error;
  ASSERT_TRUE(testing_support::MakeSmallDatabase(root, source, 51, "2.30", error)) << error;
  // Source and target start out alike, so the changed value below is what tells a restored target
  // from an untouched one.
  ASSERT_TRUE(testing_support::MakeSmallDatabase(root, target, 51, "2.30", error)) << error;
  // The SQL text contains a backslash and a t, which MariaDB stores as a real tab. Such a
  // character has to survive the way through the archive, where a careless text format could take
  // it for a separator.
  ASSERT_TRUE(root.Execute("update " + source + ".t2 set MC = 'tab\\there'"));
  MysqlConnection from;
  ASSERT_TRUE(server.ConnectRoot(from, source));
  testing_support::ExportFolder exports(server);
  const fs::path archive = folder_ / "backup" / "a.qvk";
  fs::create_directories(archive.parent_path());
  ASSERT_EQ(WriteBackupArchive(from, archive.string(), source, exports.path()), "");
  const auto restored = [&] {
    auto value = root.Query("select MC from " + target + ".t2");
    return value && !value->rows.empty() ? value->rows[0][0].value_or("NULL") : "<none>";
  };
  Start();
  ASSERT_TRUE(StartupDone());

  // (The menu item is hidden, so it is run directly.) A cancelled file choice ends the command
  // without a message; a name that is no plain name is refused before anything is emptied.
  dialogs.Input(Q(target), QStringLiteral("输入需要恢复数据的数据库名称")).OpenFile(std::nullopt);
  console_->OnRestoreMenu();
  dialogs.Input(Q(target + "; drop table t3")).OpenFile(Q(archive.string()));
  dialogs.Message(kAnswerOk, QStringLiteral("连接Mysql失败！"));
  console_->OnRestoreMenu();
  // The target's original value proves that neither the cancelled nor the refused command has
  // emptied the table.
  EXPECT_EQ(restored(), "行2");

  dialogs.Input(Q(target)).OpenFile(Q(archive.string()));
  dialogs.Message(kAnswerOk, QStringLiteral("恢复成功"));
  console_->OnRestoreMenu();
  EXPECT_EQ(restored(), "tab\there");
}

}  // namespace
}  // namespace vz
